#include "app/BackgroundWork.h"

#include <QCoreApplication>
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
    bool ended = false;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, [&ended] { ended = true; });
    QTimer ticks;
    if (tick) {
        QObject::connect(&ticks, &QTimer::timeout, [&tick] { runGuarded(tick); });
        ticks.start(kBackgroundTickMs);
    }
    watcher.setFuture(QtConcurrent::run(&workers(), [&error, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    // Events are taken here rather than in a QEventLoop: once the program has
    // been asked to quit, every QEventLoop returns at once, and waiting on the
    // future would then run work not yet started on this thread, with no
    // repaint, progress or Cancel. The watcher's notice wakes the wait.
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeSocketNotifiers);
    ticks.stop();
    if (error) std::rethrow_exception(error);
}
