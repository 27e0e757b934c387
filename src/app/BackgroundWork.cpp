#include "app/BackgroundWork.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "app/ExceptionGuard.h"

namespace {
// Threads of their own: the work never waits behind a dialog's previews in
// Qt's shared pool.
QThreadPool& workers() {
    static QThreadPool pool;
    return pool;
}
}  // namespace

void runOffInterfaceThread(std::function<void()> work, const std::function<void()>& tick) {
    std::exception_ptr error;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer ticks;
    if (tick) {
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&tick] { runGuarded(tick); });
        ticks.start(kBackgroundTickMs);
    }
    watcher.setFuture(QtConcurrent::run(&workers(), [&error, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeSocketNotifiers);
    // The loop also ends when the program is asked to quit: the work still ends first.
    watcher.waitForFinished();
    ticks.stop();
    if (error) std::rethrow_exception(error);
}
