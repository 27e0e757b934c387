/*
 * Keeps the calling thread in a nested event loop while a pool thread does the work, and returns
 * only once that thread has finished with the caller's references. The two sides meet in
 * `progress`, which a timer here polls, and in an exception slot read after the work has ended.
 */
#include "acquire/BackgroundWork.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "acquire/Scanner.h"
#include "app/ExceptionGuard.h"

void runInBackground(QWidget* parent, const QString& label, ScanProgress& progress,
                     const std::function<void()>& cancel, std::function<void()> work) {
    std::exception_ptr error;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);

    QProgressDialog window(label, QStringLiteral("Cancel"), 0, 0, parent);
    window.setWindowModality(Qt::WindowModal);
    // Reaching 100 percent would otherwise reset and hide the window while the work still runs.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(1000);  // shows itself after a second
    window.setValue(0);
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&] {
        runGuarded([&] {
            // The exchange lets only the first press call `cancel`.
            if (!progress.cancelled.exchange(true)) cancel();
        });
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        const int percent = progress.percent;
        if (percent < 0) return;  // size not known yet: the bar stays busy
        window.setMaximum(100);
        window.setValue(percent);
    });
    tick.start(100);

    watcher.setFuture(QtConcurrent::run([&error, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeSocketNotifiers);
    // Past this wait the worker no longer touches `error`, so it is read without a lock.
    watcher.waitForFinished();
    tick.stop();
    if (error) std::rethrow_exception(error);
}
