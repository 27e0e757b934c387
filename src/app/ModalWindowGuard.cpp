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

// Back as it was before (maximised, say), whether still minimised or already
// brought back by the window manager: it is minimised without its maximised
// state (see minimiseProgramWith).
void restoreState(QWidget* window, Qt::WindowStates before) {
    if (window && (window->windowState() & ~Qt::WindowActive) != (before & ~Qt::WindowActive))
        window->setWindowState(before);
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
    if (minimisedModal_) {
        if (bringsProgramBack(*watched, *event))
            QTimer::singleShot(0, this, [this] { restoreProgram(); });
        return false;
    }
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->isModal() || !window->isMinimized()) return false;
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

bool ModalWindowGuard::bringsProgramBack(const QObject& watched, const QEvent& event) {
    switch (event.type()) {
        case QEvent::Hide:
            // The modal window closed while minimised: nothing else would bring
            // the rest back.
            return &watched == minimisedModal_ && !event.spontaneous();
        case QEvent::WindowStateChange:
            if (watched.isWidgetType()) {
                // The program's own restoring of one of them.
                const auto& window = static_cast<const QWidget&>(watched);
                return !event.spontaneous() && !window.isMinimized() &&
                       minimisedWindowOf(window) != nullptr;
            }
            [[fallthrough]];
        case QEvent::Expose:
            return watched.isWindowType() && event.spontaneous() &&
                   shownAgain(static_cast<const QWindow&>(watched), event);
        default:
            return false;
    }
}

bool ModalWindowGuard::shownAgain(const QWindow& handle, const QEvent& event) {
    MinimisedWindow* const minimised = minimisedWindowOf(handle);
    if (!minimised) return false;
    // A state change carries the window system's report; the window's state at
    // an exposure may still be only what the program asked for.
    if (handle.windowStates() & Qt::WindowMinimized) {
        minimised->minimisedOnScreen |= event.type() == QEvent::WindowStateChange;
        return false;
    }
    // Back however the window manager brought it: activated, mapped or its
    // state changed, all end with the window shown and not minimised.
    return minimised->minimisedOnScreen && handle.isExposed();
}

ModalWindowGuard::MinimisedWindow* ModalWindowGuard::minimisedWindowOf(
    const QObject& windowOrHandle) {
    const auto member = std::find_if(
        minimisedWindows_.begin(), minimisedWindows_.end(),
        [&windowOrHandle](const MinimisedWindow& minimised) {
            return minimised.window && (minimised.window == &windowOrHandle ||
                                        minimised.window->windowHandle() == &windowOrHandle);
        });
    return member == minimisedWindows_.end() ? nullptr : &*member;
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
    // Minimised alone, not maximised and minimised: for that Qt asks the window
    // manager to maximise the window again too, which some (IceWM) take as
    // bringing it back. It is maximised again as it comes back.
    QTimer::singleShot(0, this, [this] {
        if (!minimisedModal_) return;
        for (const MinimisedWindow& minimised : minimisedWindows_)
            if (minimised.window && !minimised.window->isMinimized())
                minimised.window->setWindowState(Qt::WindowMinimized);
    });
}

void ModalWindowGuard::restoreProgram() {
    // Taken first: the state changes made here are no request to answer.
    const QPointer<QWidget> modal = std::exchange(minimisedModal_, nullptr);
    const std::vector<MinimisedWindow> minimised = std::exchange(minimisedWindows_, {});
    for (const MinimisedWindow& window : minimised)
        if (window.window != modal) restoreState(window.window, window.before);
    // Last, so that it comes on top.
    if (!modal || !modal->isVisible()) return;
    restoreState(modal, minimised.front().before);
    modal->raise();
    modal->activateWindow();
}
