#pragma once

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QString>
#include <functional>

class ParameterStore;
class QPushButton;

// The body shared by the camera and scan windows: a modal window of the main
// window, destroyed when it closes, that answers its command through the main
// window's ModalResult (0 until it ends with a picture) and the parameter store.
// Esc and the close box, where the window has one, count as Cancel.
class AcquireDialog : public QDialog {
    Q_OBJECT
public:
    bool designVisible() const { return false; }  // shown modally by the command

    // Sets ModalResult to 0 and closes.
    void reject() override;

protected:
    AcquireDialog();

    // Sets ModalResult to 1 and closes.
    void acceptWithResult();

    // A design bevel button that runs `pressed` (guarded) when pressed.
    QPushButton* createButton(const QString& name, const QString& caption, QColor background,
                              const QRect& place, std::function<void()> pressed);

    // The main window's base title and parameter store.
    static QString hostTitle();
    static ParameterStore& parameterStore();
};
