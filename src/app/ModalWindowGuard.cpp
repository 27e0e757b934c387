#include "app/ModalWindowGuard.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

void unminimise(QWidget* window) {
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

// Back as it was before (maximised, say): an X window manager's reports while
// minimising may have made Qt forget it.
void unminimise(QWidget* window, Qt::WindowStates before) {
    if (window && window->isMinimized()) window->setWindowState(before);
}

// A window of ours on screen that goes with the program: not a menu, tooltip or
// splash, which come and go by themselves.
bool isShownProgramWindow(const QWidget& widget) {
    if (!widget.isWindow() || !widget.isVisible()) return false;
    switch (widget.windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ModalWindowGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::WindowStateChange && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow()) return false;
    if (minimisedModal_) {
        if (bringsProgramBack(*window, *event))
            QTimer::singleShot(0, this, [this] { restoreProgram(); });
        return false;
    }
    if (type != QEvent::WindowStateChange || !window->isModal() || !window->isMinimized())
        return false;
    if (window->windowFlags() & Qt::WindowMinimizeButtonHint) {
        minimiseProgramWith(*window, event->spontaneous());
        return false;
    }
    // No minimise box: back at once, after the change has been handled (the
    // dialog may react to it first).
    QTimer::singleShot(0, window, [dialog = QPointer<QWidget>(window)] {
        if (!dialog) return;
        if (QWidget* parent = dialog->parentWidget()) unminimise(parent->window());
        unminimise(dialog);
        dialog->activateWindow();
    });
    return false;
}

bool ModalWindowGuard::bringsProgramBack(const QWidget& window, const QEvent& event) {
    // The modal window closed while minimised: nothing else would bring the rest back.
    if (event.type() == QEvent::Hide) return &window == minimisedModal_ && !event.spontaneous();
    const auto minimised =
        std::find_if(minimisedWindows_.begin(), minimisedWindows_.end(),
                     [&window](const MinimisedWindow& member) { return member.window == &window; });
    if (minimised == minimisedWindows_.end()) return false;
    if (window.isMinimized()) {
        minimised->minimisedOnScreen |= event.spontaneous();
        return false;
    }
    // The program's own restoring is meant; the window system's only once it
    // has shown the window minimised.
    return minimised->minimisedOnScreen || !event.spontaneous();
}

void ModalWindowGuard::minimiseProgramWith(QWidget& modal, bool minimisedOnScreen) {
    minimisedModal_ = &modal;
    minimisedWindows_ = {{&modal, modal.windowState() & ~Qt::WindowMinimized, minimisedOnScreen}};
    // Its main window even when a window manager has minimised it already (some
    // minimise a dialog's owner with it), so that it comes back with the rest;
    // another window minimised before stays as it is.
    const QWidget* owner = modal.parentWidget() ? modal.parentWidget()->window() : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &modal || !isShownProgramWindow(*window)) continue;
        if (window == owner || !window->isMinimized())
            minimisedWindows_.push_back(
                {window, window->windowState() & ~Qt::WindowMinimized, window->isMinimized()});
    }
    // After the change has been handled, as the window manager's own minimising.
    QTimer::singleShot(0, this, [this] {
        if (!minimisedModal_) return;
        for (const MinimisedWindow& minimised : minimisedWindows_)
            if (minimised.window && !minimised.window->isMinimized())
                minimised.window->showMinimized();
    });
}

void ModalWindowGuard::restoreProgram() {
    // Taken first: the state changes made here are no request to answer.
    const QPointer<QWidget> modal = std::exchange(minimisedModal_, nullptr);
    const std::vector<MinimisedWindow> minimised = std::exchange(minimisedWindows_, {});
    for (const MinimisedWindow& window : minimised)
        if (window.window != modal) unminimise(window.window, window.before);
    // Last, so that it comes on top.
    if (!modal || !modal->isVisible()) return;
    unminimise(modal, minimised.front().before);
    modal->raise();
    modal->activateWindow();
}
