#pragma once

#include <QApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include "support/Deadlines.h"

// The work the interface thread waits on, found through the watcher of its
// future (runOffInterfaceThread) as it first hears of it: a test can hold the
// interface thread until the work has ended, so that the wait has not seen
// the end yet, as on a busy machine.
class WaitedWork : public QObject {
public:
    WaitedWork() { qApp->installEventFilter(this); }
    ~WaitedWork() override { qApp->removeEventFilter(this); }

    // Whether the work has ended within the deadline, events left waiting meanwhile.
    bool awaitEnd() const {
        return fixtures::becomesTrue(
            [this] { return watcher_ && watcher_->future().isFinished(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FutureCallOut && !watcher_)
            watcher_ = dynamic_cast<QFutureWatcher<void>*>(watched);
        return false;
    }

private:
    QPointer<QFutureWatcher<void>> watcher_;
};
