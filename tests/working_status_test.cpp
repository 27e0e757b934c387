// Long work off the interface thread: the window goes on while a command works,
// shows its progress, refuses all other input and stops work that can stop.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/BackgroundWork.h"
#include "app/DocumentState.h"
#include "app/WorkingStatus.h"
#include "barcodes/winBarcode.h"
#include "canvas/CustomCanvas.h"
#include "commands/CommandFrame.h"
#include "imaging/ChildProgram.h"
#include "support/LoopTurns.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"
#include "support/WaitedWork.h"

// A slow operation with steps, as the frame meets one: its parameters stored,
// its progress told step by step. It turns the picture over. Each step lasts
// until the test has seen it (two minutes at most), so that what a test looks
// at while the work runs is there however busy the machine.
namespace slow {
struct Steps {
    int count = 4;
};
std::atomic<int> seen{0};  // the last step the test has seen
QImage apply(const QImage& current, const Steps& steps, imaging::Progress* progress) {
    QElapsedTimer clock;
    clock.start();
    for (int step = 1; step <= steps.count; ++step) {
        progress->beginStep(step, steps.count);
        while (seen < step && clock.elapsed() < 120'000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (seen < step) ADD_FAILURE() << "step " << step << " was not seen within two minutes";
    }
    return current.mirrored(true, true);
}
}  // namespace slow

namespace {

constexpr int kSteps = 4;

// Four steps, each as long as the test needs to see it.
ImageCommand slowCommand() {
    return operationCommand<slow::Steps>();
}

class WorkingStatusTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        slow::seen = 0;
        placePicture(fixtures::pattern(64, 48));
        window->ShowTakenInPicture();
        original = window->picture();
    }
    WorkingStatus& status() { return *window->workingStatus(); }

    QImage original;
};

}  // namespace

// The interface thread goes on while a command works: the strip shows each
// step as the work comes to it, the work going on only once the step was seen.
TEST_F(WorkingStatusTest, TheWindowGoesOnAndShowsTheStepsWhileACommandWorks) {
    static const QRegularExpression stepText(QStringLiteral("^Despeckle ([1-4]) of 4$"));
    QStringList shown;
    status().setCaption(QStringLiteral("Despeckle"));
    LoopTurns turns([&] {
        const QString text = status().lblProgress()->text();
        if (!status().isVisible() || (!shown.isEmpty() && shown.last() == text)) return;
        shown << text;
        EXPECT_FALSE(status().btnCancel()->isVisible());  // this work cannot stop early
        EXPECT_TRUE(window->lblWorking()->isVisible());
        const QRegularExpressionMatch step = stepText.match(text);
        if (!step.hasMatch()) return;
        EXPECT_EQ(status().barProgress()->maximum(), kSteps);
        slow::seen = step.captured(1).toInt();
    });
    runImageCommand(*window, slowCommand());

    // Before the work has told its first step the strip names the command alone.
    if (shown.value(0) == QLatin1String("Despeckle")) shown.removeFirst();
    EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(),
              "Despeckle 1 of 4, Despeckle 2 of 4, Despeckle 3 of 4, Despeckle 4 of 4");
    EXPECT_EQ(window->picture(), original.mirrored(true, true));
    EXPECT_EQ(window->undoPicture(), original);
    EXPECT_FALSE(status().isVisible());
    EXPECT_FALSE(status().isRunning());
    EXPECT_FALSE(window->lblWorking()->isVisible());
}

// While a command works nothing else reaches the document: not another command,
// nor a menu choice or shortcut, a drop or a canvas gesture.
TEST_F(WorkingStatusTest, NothingElseIsTakenWhileACommandWorks) {
    placeUndoPicture(fixtures::pattern(10, 10));  // Undo would bring this back
    window->popMouseAction()->setCurrentIndex(CustomCanvas::Select);
    CustomCanvas* canvas = window->Canvas1();
    struct Attempt {
        const char* what;
        std::function<void()> attempt;
    };
    const Attempt attempts[] = {
        {"another command",
         [&] { EXPECT_FALSE(window->chooseMenuItem(QStringLiteral("ImageNegative"))); }},
        {"a menu choice", [&] { window->menuEntry(QStringLiteral("ImageNegative"))->trigger(); }},
        {"a shortcut",
         [&] {
             QShortcutEvent ctrlZ(QKeySequence(QStringLiteral("Ctrl+Z")), 0);
             QApplication::sendEvent(window->menuEntry(QStringLiteral("EditUndo")), &ctrlZ);
         }},
        {"a drop",
         [&] {
             QMimeData data;
             data.setImageData(fixtures::pattern(8, 8));
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                   Qt::NoModifier);
             QApplication::sendEvent(canvas, &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
             QApplication::sendEvent(canvas, &drop);
         }},
        {"a selection dragged on the canvas",
         [&] {
             for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, QPointF(5, 5)},
                                     std::pair{QEvent::MouseMove, QPointF(40, 30)},
                                     std::pair{QEvent::MouseButtonRelease, QPointF(40, 30)}}) {
                 QMouseEvent event(
                     type, at, canvas->mapToGlobal(at), Qt::LeftButton,
                     type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                     Qt::NoModifier);
                 QApplication::sendEvent(canvas, &event);
             }
             EXPECT_FALSE(doc().mSelectedRect);
         }},
    };
    bool tried = false;
    LoopTurns turns([&] {
        if (tried || !status().isRunning()) return;
        tried = true;
        for (const Attempt& a : attempts) {
            a.attempt();
            EXPECT_EQ(window->picture(), original) << a.what;
        }
        slow::seen = kSteps;
    });
    runImageCommand(*window, slowCommand());
    ASSERT_TRUE(tried);
    EXPECT_EQ(window->picture(), original.mirrored(true, true));
    EXPECT_EQ(window->undoPicture(), original);
    EXPECT_TRUE(ui->messages.isEmpty());
    // Once the work has ended, the window takes commands again.
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("EditUndo")));
    EXPECT_EQ(window->picture(), original);
}

// Cancel shows for work that can stop early, asks it to stop, and a child
// program that work runs (the barcode reader) ends at once.
TEST_F(WorkingStatusTest, CancelStopsWorkAndItsChildProgram) {
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    imaging::ChildOutcome outcome;
    bool pressed = false;
    LoopTurns turns([&] {
        if (pressed || !status().btnCancel()->isVisible()) return;
        pressed = true;
        status().btnCancel()->click();
    });
    status().run(
        [&](WorkProgress& progress) {
            const imaging::PrivateFolder folder;
            imaging::ChildLimits limits;
            limits.timeLimitMs = 60'000;
            limits.stop = &progress.stopFlag();
            outcome = imaging::runChildProgram(sleep, {QStringLiteral("60")}, folder, limits);
        },
        true);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_FALSE(status().isVisible());
}

// Read Barcodes cancelled: no reader window, no message, nothing left on;
// also when Cancel comes once the search has ended, before the interface
// thread has seen it end.
TEST_F(WorkingStatusTest, ReadBarcodesCancelledOpensNoReader) {
    for (const bool searchEnded : {false, true}) {
        SCOPED_TRACE(searchEnded ? "Cancel after the search's end" : "Cancel during the search");
        // A reader left open (by a test before, in the same process) would only
        // come forward, without a search.
        DefaultInstance<winBarcode>::destroy();
        const WaitedWork search;
        bool pressed = false;
        LoopTurns turns([&] {
            if (pressed || !status().isRunning()) return;
            pressed = true;
            if (searchEnded) {
                ASSERT_TRUE(search.awaitEnd()) << "the search did not end";
            }
            status().btnCancel()->click();
        });
        EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("ImageInfoReadBarcodes")));
        EXPECT_TRUE(pressed);
        EXPECT_EQ(DefaultInstance<winBarcode>::existing(), nullptr);
        EXPECT_TRUE(ui->messages.isEmpty());
        EXPECT_FALSE(window->lblWorking()->isVisible());
        EXPECT_FALSE(status().isRunning());
    }
}

// The main window closed while a command works stays, saying so, until the work
// has ended, and closes then; the result is not taken (the program is ending).
TEST_F(WorkingStatusTest, TheMainWindowClosedDuringACommandClosesWhenItEnds) {
    placeUndoPicture(fixtures::pattern(10, 10));
    const QImage undoBefore = window->undoPicture();
    status().setCaption(QStringLiteral("Despeckle"));
    bool closed = false;
    LoopTurns turns([&] {
        if (closed || !status().isRunning()) return;
        closed = true;
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(existingViewerHost(), window);
        // Shown at once, not after the usual moment.
        EXPECT_TRUE(status().isVisible());
        EXPECT_TRUE(status().lblProgress()->text().startsWith(QStringLiteral("Despeckle")));
        EXPECT_TRUE(status().lblProgress()->text().endsWith(WorkingStatus::closingNotice()));
        slow::seen = kSteps;
    });
    runImageCommand(*window, slowCommand());
    ASSERT_TRUE(closed);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(existingViewerHost(), nullptr);
    EXPECT_EQ(window->picture(), original);
    EXPECT_EQ(window->undoPicture(), undoBefore);
    EXPECT_TRUE(ui->messages.isEmpty());
}

namespace {

// Work that runs until it is asked to stop, two minutes at most; `stopped`
// says whether it was asked.
std::function<void(WorkProgress&)> untilStopped(bool& stopped) {
    return [&stopped](WorkProgress& progress) {
        QElapsedTimer clock;
        clock.start();
        while (!progress.stopRequested() && clock.elapsed() < 120'000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopped = progress.stopRequested();
    };
}

}  // namespace

// A window that its close destroys (Read Barcodes, Decrypt), closed while work
// runs, waits for it; Cancel then closes it as soon as the work has stopped.
TEST_F(WorkingStatusTest, CancelClosesAWindowThatWaitsToClose) {
    auto* reader = new QDialog(window);
    reader->setAttribute(Qt::WA_DeleteOnClose);
    reader->show();
    bool cancelled = false;
    LoopTurns turns([&] {
        if (cancelled || !status().isRunning()) return;
        cancelled = true;
        EXPECT_FALSE(reader->close());
        EXPECT_TRUE(reader->isVisible());
        status().btnCancel()->click();
    });
    bool stopped = false;
    status().run(untilStopped(stopped), true);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(reader->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// A close of the main window stops work that can stop at once, whichever
// Cancel it has (the strip's, or its own window's, as a scan's): the program is
// ending and takes no result. The window closes as soon as the work has
// returned, with no notice to wait for.
TEST_F(WorkingStatusTest, TheMainWindowClosedDuringWorkThatCanStopStopsItAtOnce) {
    for (const bool ownCancel : {false, true}) {
        SCOPED_TRACE(ownCancel ? "its own Cancel" : "the strip's Cancel");
        DefaultInstance<winImageViewer>::destroy();
        window = &DefaultInstance<winImageViewer>::get();
        QPushButton ownButton;
        int ownStops = 0;
        bool closed = false;
        LoopTurns turns([&] {
            if (closed || !status().isRunning()) return;
            closed = true;
            EXPECT_FALSE(window->close());
            EXPECT_FALSE(status().lblProgress()->text().endsWith(WorkingStatus::closingNotice()));
        });
        bool stopped = false;
        if (ownCancel)
            status().run(untilStopped(stopped),
                         WorkingStatus::OwnCancel{&ownButton, [&] { ++ownStops; }});
        else
            status().run(untilStopped(stopped), true);
        ASSERT_TRUE(closed);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(ownStops, ownCancel ? 1 : 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(existingViewerHost(), nullptr);
    }
}

// A window that only hides on close stays alive for the code waiting on the
// work anyway: it closes at once (a progress window's close is its Cancel).
TEST_F(WorkingStatusTest, AWindowThatOnlyHidesClosesAtOnce) {
    QDialog progressWindow(window);
    progressWindow.show();
    bool closedAtOnce = false;
    LoopTurns turns([&] {
        if (!status().isRunning() || !progressWindow.isVisible()) return;
        closedAtOnce = progressWindow.close();
        slow::seen = kSteps;
    });
    runImageCommand(*window, slowCommand());
    EXPECT_TRUE(closedAtOnce);
    EXPECT_EQ(window->picture(), original.mirrored(true, true));
}

// While a command waits on its dialog no other command runs; the main window
// closed meanwhile (a session manager's close) outlives the command that still
// runs on below the dialog, and the command takes nothing: the program is ending.
TEST_F(WorkingStatusTest, UnderACommandsDialogNoOtherCommandRunsAndAClosedWindowOutlivesIt) {
    const QPointer<winImageViewer> alive(window);
    bool closed = false;
    ui->onModal = [&](QDialog&) {
        // Another command chosen meanwhile (through its action) is refused.
        window->menuEntry(QStringLiteral("ImageNegative"))->trigger();
        EXPECT_EQ(window->picture(), original);
        closed = window->close();
        // What closed goes at once, as in the dialog's own event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive.isNull());
        return int(QDialog::Accepted);
    };
    window->chooseMenuItem(QStringLiteral("ImageBlur"));
    ASSERT_TRUE(closed);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(existingViewerHost(), nullptr);
    EXPECT_EQ(window->picture(), original);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    window = nullptr;
}

// Once the program has been asked to quit (File > Exit in a test before this
// one), work still runs on its worker while the event loop turns.
TEST(BackgroundWork, WorkStaysOnItsWorkerAfterQuitIsAsked) {
    QCoreApplication::exit(0);
    const std::thread::id interfaceThread = std::this_thread::get_id();
    std::thread::id workedOn;
    std::atomic<int> ticks{0};
    runOffInterfaceThread(
        [&workedOn, &ticks] {
            workedOn = std::this_thread::get_id();
            // Until the event loop has turned, two minutes at most.
            QElapsedTimer clock;
            clock.start();
            while (ticks == 0 && clock.elapsed() < 120'000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&ticks] { ++ticks; });
    EXPECT_NE(workedOn, interfaceThread);
    EXPECT_GT(ticks, 0);
}
