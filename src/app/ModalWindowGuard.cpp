#include "app/ModalWindowGuard.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
void unminimise(QWidget* window) {
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}
}  // namespace

bool ModalWindowGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !window->isModal() || !window->isMinimized()) return false;
    // After the change has been handled: the dialog may react to it first.
    QTimer::singleShot(0, window, [dialog = QPointer<QWidget>(window)] {
        if (!dialog) return;
        if (QWidget* parent = dialog->parentWidget()) unminimise(parent->window());
        unminimise(dialog);
        dialog->activateWindow();
    });
    return false;
}
