#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

// Minimising while a modal window is up, on the application as an event filter.
//
// A modal window with a minimise box (Encrypt a Message, Camera Capture, the
// Barcode Generator) minimises the whole program with it: the main window and
// every other window of ours. When any of them is brought back, all come back
// together, the modal window on top and active.
//
// A modal dialog without a minimise box that a window manager minimises anyway
// would leave nothing on screen that takes input: it comes back at once, with
// its main window.
class ModalWindowGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct MinimisedWindow;

    void minimiseProgramWith(QWidget& modal, bool minimisedOnScreen);
    void restoreProgram();
    // Whether `event` on `watched` (a window of ours, or its window-system
    // window) asks for the program back.
    bool bringsProgramBack(const QObject& watched, const QEvent& event);
    // Whether what the window system says of `handle` shows its window back on
    // screen.
    bool shownAgain(const QWindow& handle, const QEvent& event);
    MinimisedWindow* minimisedWindowOf(const QObject& windowOrHandle);

    // A window minimised with the program. The window system's own reports are
    // watched on its window-system window (QWindow): the widget hears of a
    // report only when it changes what the widget believes, and a window the
    // program has minimised itself already believes it is minimised.
    struct MinimisedWindow {
        QPointer<QWidget> window;
        Qt::WindowStates before;  // to come back to
        // Until the window system has said it is minimised, what it says of the
        // window (an X window manager may first report a window it is
        // minimising as not minimised) is no sign that it came back.
        bool minimisedOnScreen = false;
    };

    // The modal window minimised with the program, and the windows minimised
    // with it, the modal one first; empty while nothing is minimised so.
    QPointer<QWidget> minimisedModal_;
    std::vector<MinimisedWindow> minimisedWindows_;
};
