/*
 * Tells DefaultInstance that a window has closed; one window may report several times, through
 * finished, its close event and its destruction.
 */
#include "app/DefaultInstance.h"

namespace default_instance_detail {

CloseWatcher::CloseWatcher(QWidget* window, std::function<void()> onClosed)
    : QObject(window), onClosed_(std::move(onClosed)) {
    window->installEventFilter(this);
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        QObject::connect(dialog, &QDialog::finished, this, [this] { onClosed_(); });
    }
    // Emitted before QObject deletes its children, so this watcher, a child of the window, still
    // exists to report.
    QObject::connect(window, &QObject::destroyed, this, [this] { onClosed_(); });
}

bool CloseWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        // Our windows never refuse to close; mark after the window handled it.
        auto* w = static_cast<QWidget*>(watched);
        if (w->testAttribute(Qt::WA_DeleteOnClose)) onClosed_();
    }
    return false;
}

}  // namespace default_instance_detail
