#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "imaging/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;
class ViewerHost;

// How far the main window's background work has come, and whether the user
// asked it to stop. The work's thread writes, the window reads: both cheap,
// neither blocks.
class WorkProgress final : public imaging::Progress {
public:
    void beginStep(int step, int steps) override;
    // The step begun and the number of steps; {0, 0} while the work has told none.
    std::pair<int, int> step() const;

    void requestStop() { stop_ = true; }
    bool stopRequested() const { return stop_; }
    // For code that watches the flag itself (a child program to end).
    const std::atomic<bool>& stopFlag() const { return stop_; }

private:
    std::atomic<std::uint64_t> stepAndSteps_{0};
    std::atomic<bool> stop_{false};
};

// The main window's work in progress. While a piece of work runs off the
// interface thread, every window of the program stays alive (repaints, moves,
// resizes) but takes no input: no command, menu choice, shortcut, drop or
// canvas gesture, nothing but this strip's Cancel. A window that closing
// destroys, closed meanwhile, stays until the work has ended (code waiting on
// the work may still use it) and closes then; a close of the main window stops
// work that can stop. After a moment the strip shows, over the status row, what
// runs (the command's caption and its step: "Despeckle 2 of 4"), a bar (busy
// while the work tells no steps) and, for work that can stop early, a Cancel
// button; at once, when the main window waits to close on work that cannot stop.
class WorkingStatus : public QWidget {
    Q_OBJECT
public:
    explicit WorkingStatus(QWidget* parent);

    // True while run() is running work.
    bool isRunning() const { return running_; }
    // What the next piece of work is called (the menu item chosen); empty for none.
    void setCaption(const QString& caption) { caption_ = caption; }

    // Runs `work` off the interface thread as said above and returns when it
    // has ended; an exception it throws is thrown again here. With `cancellable`,
    // Cancel asks it to stop (WorkProgress::stopRequested); the work then ends as
    // soon as it can. Work started while other work runs runs at once, here.
    // The windows closed meanwhile close as the work ends, before this returns:
    // the code after the wait asks whether its window is still open
    // (DefaultInstance::existing, stillOpen) and does nothing more if not. Qt
    // destroys a closed window only once that code has returned to the event loop.
    // A close of the main window stops work that can stop at once, as Cancel
    // does: the program is ending and takes no result.
    // Returns whether the work was asked to stop: Cancel wins however late it
    // came, also after the work's end, before this thread had seen it end.
    bool run(const std::function<void(WorkProgress&)>& work, bool cancellable = false);

    // Another window's Cancel for the work (a scan's progress window): input
    // reaches `button` as it reaches this strip's Cancel, and a close of the main
    // window stops the work through `stop` (called here), as that Cancel does.
    struct OwnCancel {
        const QWidget* button = nullptr;
        std::function<void()> stop;
    };
    // Runs `work` as run() above, stopped through its own window's Cancel.
    bool run(const std::function<void(WorkProgress&)>& work, OwnCancel cancel);

    // The words the strip adds while the main window waits for work that
    // cannot stop.
    static const QString& closingNotice();

    QLabel* lblProgress() const { return lblProgress_; }
    QProgressBar* barProgress() const { return barProgress_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // The strip shows once work has run this long.
    static constexpr int kShowAfterMs = 300;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool runWork(const std::function<void(WorkProgress&)>& work, bool cancelShown,
                 OwnCancel ownCancel);
    void showProgress();
    void holdClose(QWidget& window);
    void stopWork();
    void closeHeldWindows();

    QLabel* lblProgress_ = nullptr;
    QProgressBar* barProgress_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QString caption_;
    bool running_ = false;
    WorkProgress* progress_ = nullptr;  // the running work's, while it runs
    QElapsedTimer clock_;
    std::vector<QPointer<QWidget>> heldCloses_;  // closed while the work runs
    bool closingWindow_ = false;                 // the main window is one of them
    bool canStop_ = false;                       // the running work stops when asked
    // The running work's own Cancel: its button is compared only, never used;
    // both are forgotten when the work ends.
    OwnCancel ownCancel_;
};

// After a wait: whether the main window is still open. Once it has been closed
// the program is ending: the work's result is not taken and nothing more is shown.
bool stillOpen(const ViewerHost& host);

// What `work(progress)` returns, the work run by `status` as run() runs it; with
// `cancellable`, nothing once the work was asked to stop. That answer is run()'s,
// taken once the wait is over: a Cancel that came after the work had ended, before
// this thread had seen it end, still leaves the result untaken.
template <class Work>
auto runUnlessCancelled(WorkingStatus& status, Work&& work, bool cancellable) {
    using Result = std::invoke_result_t<Work&, WorkProgress&>;
    std::optional<Result> result;
    const bool stopped =
        status.run([&](WorkProgress& progress) { result.emplace(work(progress)); }, cancellable);
    if (stopped) result.reset();
    return result;
}

// What `work(progress)` returns, the work run by `status` as run() runs it, without
// Cancel: nothing can ask it to stop, so there is always a result.
template <class Work>
auto runWhileWorking(WorkingStatus& status, Work&& work) {
    return std::move(*runUnlessCancelled(status, std::forward<Work>(work), false));
}
