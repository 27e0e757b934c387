#include <Magick++.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "app/WorkingStatus.h"
#include "canvas/CustomCanvas.h"
#include "document/DocumentFiles.h"
#include "document/PictureFiles.h"
#include "imaging/GhostscriptPage.h"
#include "imaging/MagickBridge.h"
#include "support/ChildProcesses.h"
#include "support/LoopTurns.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"
#include "support/WaitedWork.h"

using fixtures::pattern;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

// These menu items follow the picture: all are enabled once one is loaded and all are disabled
// while the window shows only its placeholder.
const char* const kPictureDependent[] = {
    "FileSave",  "FileSaveAs",         "FileExporttoPDF", "FileReload",
    "FilePrint", "EditPasteSelection", "EditCopyImage",   "EditCopySelection",
    "EditUndo",  "EditCropToSelection"};

class FileCommands : public MainWindowFixture {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString makePicture(const QString& name, int w, int h) {
        const QString p = path(name);
        EXPECT_TRUE(writePictureFile(pattern(w, h), p).ok);
        return p;
    }
    // Not the opposite of itemsDisabled(): when only some of the items are enabled, both return
    // false. Tests for the empty state must therefore ask the other one.
    bool itemsEnabled() const {
        for (const char* name : kPictureDependent)
            if (!window->menuEntry(QLatin1String(name))->isEnabled()) return false;
        return true;
    }
    bool itemsDisabled() const {
        for (const char* name : kPictureDependent)
            if (window->menuEntry(QLatin1String(name))->isEnabled()) return false;
        return true;
    }
    // The answer has to be queued before the menu item is chosen, because the command asks for it
    // at once. An empty name stands for a cancelled dialog.
    void open(const QString& file) {
        ui->openAnswers.push_back(file);
        window->chooseMenuItem(QStringLiteral("FileLoad"));
    }
    // Calls the drop handler directly, without a real drag. The event does not take over the data,
    // so the caller still has to delete it.
    void drop(QMimeData* data) {
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        window->Canvas1_DropObject(&event);
    }
    // Everything a failed load must leave alone.
    struct Snapshot {
        // QImage shares its pixels until one side changes them, so this copy is cheap and still
        // keeps the old picture when the window edits its own.
        QImage picture;
        QString title, sizeLabel, original;
        bool enabled;
    };
    Snapshot snapshot() const {
        return {window->picture(), window->windowTitle(), window->lblHeightWidth()->text(),
                window->documentFile(), itemsEnabled()};
    }
    // Besides the snapshot's values this checks that the working label is hidden again, whatever
    // it was before. The chosen file is left out, since a failed or cancelled choice may change
    // it.
    void expectUnchanged(const Snapshot& before, const char* what) const {
        EXPECT_EQ(window->picture(), before.picture) << what;
        EXPECT_EQ(window->windowTitle(), before.title) << what;
        EXPECT_EQ(window->lblHeightWidth()->text(), before.sizeLabel) << what;
        EXPECT_EQ(window->documentFile(), before.original) << what;
        EXPECT_EQ(itemsEnabled(), before.enabled) << what;
        // isVisibleTo() gives the label's state relative to the window, so a hidden main window
        // cannot make the check pass by itself.
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window)) << what;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(FileCommands, OpenShowsTheFileAsTheDocument) {
    const QString file = makePicture(QStringLiteral("photo.png"), 320, 240);
    // The zoom is moved away from 100 first; only then does the 100 checked below show that
    // opening resets it.
    window->sldZoom()->setValue(250);
    open(file);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(ui->openFilters.value(0).left(20), QStringLiteral("Load/Images (*.app1 "));
    EXPECT_TRUE(ui->openFilters.value(0).endsWith(QLatin1String(";;All/*.* (*)")));
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = photo.png");
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 320, Height: 240");
    EXPECT_EQ(window->imageSize().width(), 320);
    EXPECT_EQ(window->imageSize().height(), 240);
    EXPECT_EQ(window->picture().size(), QSize(320, 240));
    EXPECT_EQ(window->documentFile(), file);
    EXPECT_EQ(window->chosenFile(), file);
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.0);
    EXPECT_TRUE(itemsEnabled());
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(FileCommands, BadFilesLeaveEverythingAsItWas) {
    open(makePicture(QStringLiteral("first.png"), 30, 20));
    const QByteArray jpeg = readFile(makePicture(QStringLiteral("good.jpg"), 200, 100));
    // Keeping the first third leaves a valid JPEG beginning, so the failure has to be noticed
    // while decoding and not from the file's first bytes.
    writeFile(path(QStringLiteral("truncated.jpg")), jpeg.left(jpeg.size() / 3));
    writeFile(path(QStringLiteral("zero.png")), QByteArray());
    writeFile(path(QStringLiteral("random.jpg")), QByteArray(2000, '\x5A'));
    // A folder with a picture's extension passes any check made on the name alone.
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));

    for (const char* name : {"truncated.jpg", "zero.png", "random.jpg", "folder.jpg", "gone.png"}) {
        // Taken anew for each file, so a change is reported for the file that caused it.
        const Snapshot before = snapshot();
        ui->messages.clear();
        open(path(QString::fromLatin1(name)));
        ASSERT_EQ(ui->messages.size(), 1) << name;
        EXPECT_TRUE(ui->messages.first().startsWith(QLatin1String("Failed to load image")))
            << name << ": " << ui->messages.first().toStdString();
        expectUnchanged(before, name);
        // The chosen file does move on to the name that failed, while the document file, compared
        // in the snapshot, stays with the last good one.
        EXPECT_EQ(window->chosenFile(), path(QString::fromLatin1(name))) << name;
    }
}

// An open whose child program runs long (here a PostScript page that never
// ends) shows Cancel, which stops it at once: the picture, the document and the
// file stay as they were, and nothing is said. A close of the main window stops
// it too, and the window closes as soon as it has. The same for the command
// line's file, whose reading started ahead. Ghostscript's own time limit is
// made far longer than the test waits, so that only the stop ends it in time.
TEST_F(FileCommands, AnOpenRunningGhostscriptStopsAtCancelOrAtTheWindowsClose) {
    // The loop comes before showpage, so the page is never finished and the interpreter runs until
    // it is stopped.
    const QByteArray program = "%!PS\n{ } loop\nshowpage\n";
    const QString endless = path(QStringLiteral("endless.ps"));
    writeFile(endless, program);
    const QString first = makePicture(QStringLiteral("first.png"), 30, 20);
    const int usualLimit = imaging::ghostscriptTimeLimitMs();
    imaging::setGhostscriptTimeLimitMs(3'600'000);
    // The limit is shared by the whole program. The guard puts it back even when an ASSERT leaves
    // the test early.
    const auto restoreLimit =
        qScopeGuard([usualLimit] { imaging::setGhostscriptTimeLimitMs(usualLimit); });
    const struct {
        const char* what;
        bool commandLine;
        bool closeWindow;
    } cases[] = {{"File > Open, Cancel", false, false},
                 {"File > Open, window closed", false, true},
                 {"command line, Cancel", true, false},
                 {"command line, window closed", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new window, since a case that closes it leaves no usable one
        // behind.
        DefaultInstance<winImageViewer>::destroy();
        window = &DefaultInstance<winImageViewer>::get();
        open(first);
        const Snapshot before = snapshot();
        ui->messages.clear();
        WorkingStatus& status = *window->workingStatus();
        // Stays 0 until the child process has been seen; the number is kept to check at the end
        // that this very process is gone.
        pid_t ghostscript = 0;
        bool acted = false, gaveUp = false;
        QElapsedTimer clock;  // a minute for each step
        clock.start();
        // open() and CommandLineLoad() below return only when the read is over, so the test has to
        // act from these callbacks, which run while the call waits.
        LoopTurns turns([&] {
            if (!status.isRunning() || gaveUp) return;
            if (!acted) {
                ghostscript = fixtures::runningChild("gs");
                // Acting before the child exists would test only the stop of a read that has not
                // started it. Cancel must also be on screen to be pressed, while a close does not
                // depend on the button.
                if (ghostscript != 0 && (c.closeWindow || status.btnCancel()->isVisible())) {
                    acted = true;
                    // The stop gets a full minute of its own, however long the child took to
                    // appear.
                    clock.restart();
                    // close() reports false because the read is still running: the request is
                    // noted, and the window goes once the read has stopped.
                    if (c.closeWindow)
                        EXPECT_FALSE(window->close());
                    else
                        status.btnCancel()->click();
                    return;
                }
            }
            if (clock.elapsed() < 60'000) return;
            gaveUp = true;
            if (acted)
                ADD_FAILURE() << "Ghostscript still runs a minute after the "
                              << (c.closeWindow ? "close" : "Cancel");
            else
                ADD_FAILURE() << "no Ghostscript running with Cancel shown within a minute";
            // With the limit raised to 3,600,000 ms, an hour, a failed stop would hold the test
            // that long. Killing the child lets the waiting call return, and the failure is
            // already recorded.
            if (ghostscript != 0) ::kill(ghostscript, SIGKILL);  // rather than wait for its limit
        });
        if (c.commandLine) {
            const QStringList arguments{QStringLiteral("vexlo"), endless};
            // The reading starts before the window is told its arguments, so the stop also has to
            // reach work that began outside the open command.
            readPictureFileAhead(commandLineFile(arguments));
            window->setCommandLine(arguments);
            window->CommandLineLoad();
        } else {
            open(endless);
        }
        // If the read ended before the callback could act, the checks below would prove nothing.
        ASSERT_TRUE(acted);
        EXPECT_TRUE(fixtures::processGone(ghostscript));
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
        if (c.closeWindow) {
            // No host means that the close did go through after the stop. The window object itself
            // is still there, so its picture can be compared.
            EXPECT_EQ(existingViewerHost(), nullptr);
            EXPECT_EQ(window->picture(), before.picture);
        } else {
            expectUnchanged(before, c.what);
        }
    }
    EXPECT_EQ(readFile(endless), program);
}

// Cancel wins however late it comes: pressed once Ghostscript has drawn the
// page, before the interface thread has seen the read end, it leaves the
// picture, the document and the title as they were, without a word.
TEST_F(FileCommands, AnOpenCancelledAfterItsReadEndedTakesNothing) {
    const QString page = path(QStringLiteral("page.ps"));
    writeFile(page, "%!PS\n<< /PageSize [40 30] >> setpagedevice showpage\n");
    open(makePicture(QStringLiteral("first.png"), 30, 20));
    const Snapshot before = snapshot();
    ui->messages.clear();
    WorkingStatus& status = *window->workingStatus();
    {
        // Set up before the open so that it covers the read. The inner block ends it and the
        // callbacks before the same page is opened a second time.
        const WaitedWork read;
        bool pressed = false;
        LoopTurns turns([&] {
            if (pressed || !status.isRunning()) return;
            // Set before the checks: a failing ASSERT leaves only the callback, which would
            // otherwise run through them again at the next turn.
            pressed = true;
            ASSERT_FALSE(status.btnCancel()->isHidden()) << "the read offers no Cancel";
            // Waiting here holds up the interface thread until the read has ended. The thread
            // cannot have handled that end yet, so the click below falls exactly between the two.
            ASSERT_TRUE(read.awaitEnd()) << "the read did not end";
            status.btnCancel()->click();
        });
        open(page);
        ASSERT_TRUE(pressed);
    }
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    expectUnchanged(before, "Cancel after the read's end");
    // Not cancelled, the same page opens: the read itself went well.
    open(page);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(window->documentFile(), page);
}

// An empty answer clears the chosen file but leaves the document file and everything shown for it,
// so a later Save still knows where to write.
TEST_F(FileCommands, OpenCancelledForgetsTheChoiceOnly) {
    const QString file = makePicture(QStringLiteral("a.png"), 10, 10);
    open(file);
    const Snapshot before = snapshot();
    open(QString());
    EXPECT_TRUE(window->chosenFile().isEmpty());
    expectUnchanged(before, "cancel");
}

TEST_F(FileCommands, ReloadReadsTheDocumentFileAgainOrDoesNothing) {
    const Snapshot start = snapshot();
    window->chooseMenuItem(QStringLiteral("FileReload"));
    expectUnchanged(start, "reload without a file");
    EXPECT_TRUE(ui->messages.isEmpty());

    const QString file = makePicture(QStringLiteral("r.png"), 40, 30);
    open(file);
    // The new size, 50 by 60 instead of 40 by 30, makes it visible that the file was read again
    // and not merely shown again.
    ASSERT_TRUE(writePictureFile(pattern(50, 60), file).ok);  // changed on disk
    window->sldZoom()->setValue(300);
    window->chooseMenuItem(QStringLiteral("FileReload"));
    EXPECT_EQ(window->picture().size(), QSize(50, 60));
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 50, Height: 60");
    EXPECT_EQ(window->sldZoom()->value(), 100);
}

TEST_F(FileCommands, ReloadKeepsTheUndoCopyOpeningAnotherFileDropsIt) {
    const QString file = makePicture(QStringLiteral("u.png"), 40, 30);
    open(file);
    window->chooseMenuItem(QStringLiteral("Rotate90Deg"));
    const QImage rotated = window->picture();
    ASSERT_EQ(rotated.size(), QSize(30, 40));
    // The flip stores the picture as it was before, that is the rotated one, as the undo copy. The
    // reload that follows must not replace it, so undo leads back to 30 by 40.
    window->chooseMenuItem(QStringLiteral("ImageHorizontalFlip"));
    window->chooseMenuItem(QStringLiteral("FileReload"));
    ASSERT_EQ(window->picture().size(), QSize(40, 30));
    window->chooseMenuItem(QStringLiteral("EditUndo"));
    EXPECT_EQ(window->picture(), rotated);  // the last snapshot, not the reloaded picture
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 30, Height: 40");

    open(makePicture(QStringLiteral("other.png"), 12, 8));
    // The undo copy belongs to the old document; kept, it would let undo bring that picture back
    // under the new file's name.
    EXPECT_TRUE(window->undoPicture().isNull());
}

TEST_F(FileCommands, SaveAsWritesAndAdoptsTheFileCancelChangesNothing) {
    open(makePicture(QStringLiteral("in.png"), 24, 16));
    // The upper-case extension checks that the format is recognised from it whatever its case.
    const QString target = path(QStringLiteral("out.TIF"));
    ui->saveAnswers.push_back(target);
    window->chooseMenuItem(QStringLiteral("FileSaveAs"));
    EXPECT_TRUE(ui->saveFilters.value(0).startsWith(QLatin1String("Save/Images (*.png *.app1 ")));
    EXPECT_TRUE(readPictureFile(target).ok);
    EXPECT_EQ(window->documentFile(), target);
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = out.TIF");

    const Snapshot before = snapshot();
    // No answer is queued any more, so this second dialog ends as cancelled.
    window->chooseMenuItem(QStringLiteral("FileSaveAs"));  // cancelled
    EXPECT_TRUE(window->chosenFile().isEmpty());
    expectUnchanged(before, "save as cancelled");

    // A following Save writes to the same file without a dialog.
    placePicture(pattern(7, 5));
    window->chooseMenuItem(QStringLiteral("FileSave"));
    // Both captions come from the two Save As commands above; the plain Save has added none.
    EXPECT_EQ(ui->saveCaptions.size(), 2);
    EXPECT_EQ(readPictureFile(target).picture.size(), QSize(7, 5));
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 7, Height: 5");
}

TEST_F(FileCommands, FailedSaveKeepsTheDocumentFileAndTheOldFile) {
    const QString file = makePicture(QStringLiteral("doc.png"), 12, 12);
    open(file);
    const QByteArray old = readFile(file);
    // The name is one whose writing fails, which happens only after the dialog has returned it.
    ui->saveAnswers.push_back(path(QStringLiteral("bad.null")));
    window->chooseMenuItem(QStringLiteral("FileSaveAs"));
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages.first().startsWith(QLatin1String("Failed to write file: ")));
    EXPECT_EQ(window->documentFile(), file);
    // The failed name is remembered as the choice but not adopted as the document, so the next
    // Save still goes to doc.png.
    EXPECT_EQ(window->chosenFile(), path(QStringLiteral("bad.null")));
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = doc.png");
    EXPECT_EQ(readFile(file), old);
}

TEST_F(FileCommands, SaveWithoutAFileAsksWhereAndSaveOntoADefaultNameAsksFirst) {
    placePicture(pattern(9, 9));
    window->chooseMenuItem(QStringLiteral("FileSave"));  // no file yet: Save As, cancelled
    EXPECT_EQ(ui->saveCaptions.size(), 1);

    // A default name (as Paste Image gives) that happens to name someone's file.
    const QString existing = path(QStringLiteral("Pasted-Image.png"));
    writeFile(existing, "someone else's picture");
    // The path is set with false, meaning that the window did not itself open or write this file.
    // Save must then ask before it replaces what is there.
    window->setDocumentFile(existing, false);
    // After the No, Save goes on to the Save As dialog, which has no answer and is cancelled. That
    // makes the second caption, and the file keeps its contents.
    ui->yesNoAnswers.push_back(false);  // No: choose another name (then cancel)
    window->chooseMenuItem(QStringLiteral("FileSave"));
    EXPECT_EQ(ui->questions.size(), 1);
    EXPECT_EQ(ui->saveCaptions.size(), 2);
    EXPECT_EQ(readFile(existing), QByteArray("someone else's picture"));

    ui->yesNoAnswers.push_back(true);
    window->chooseMenuItem(QStringLiteral("FileSave"));
    EXPECT_EQ(readPictureFile(existing).picture.size(), QSize(9, 9));
    // Once overwritten with consent the file counts as the window's own, which is why the next
    // Save asks nothing and the number of questions stays at 2.
    EXPECT_TRUE(window->documentFileIsOurs());
    window->chooseMenuItem(QStringLiteral("FileSave"));  // ours now: no question
    EXPECT_EQ(ui->questions.size(), 2);
}

TEST_F(FileCommands, CommandLineLoadsTheFirstArgument) {
    const QString file = makePicture(QStringLiteral("a.png"), 64, 32);
    // The second name is never created, so trying to load it as well would leave a message or a
    // different title.
    window->setCommandLine({QStringLiteral("vexlo"), file, path(QStringLiteral("b.png"))});
    window->CommandLineLoad();
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = a.png");
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 64, Height: 32");
    EXPECT_EQ(window->documentFile(), file);
    // The command line is not a choice made in a dialog, so only the document file is set.
    EXPECT_TRUE(window->chosenFile().isEmpty());
    EXPECT_TRUE(itemsEnabled());
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(FileCommands, CommandLineWithABadOrScriptedNameKeepsThePlaceholder) {
    const QString marker = path(QStringLiteral("ran.png"));
    makePicture(QStringLiteral("real.png"), 4, 4);
    // The file name begins with "msl:", which GraphicsMagick would take as the prefix of its
    // scripting format. Run as a script, the contents would read real.png and write ran.png, so
    // the existence of ran.png tells whether that happened.
    writeFile(path(QStringLiteral("msl:script.png")),
              "<?xml version=\"1.0\"?>\n<image><read filename=\"" +
                  path(QStringLiteral("real.png")).toUtf8() + "\"/><write filename=\"" +
                  marker.toUtf8() + "\"/></image>\n");
    const QString oldDir = QDir::currentPath();
    // The name must reach the loader starting with "msl:". A full path would put the folder in
    // front of it and the prefix would not be one.
    QDir::setCurrent(dir.path());
    for (const char* arg : {"msl:script.png", "missing.png", ""}) {
        const Snapshot before = snapshot();
        window->setCommandLine({QStringLiteral("vexlo"), QString::fromLatin1(arg)});
        window->CommandLineLoad();
        expectUnchanged(before, arg);
        // Nothing was ever loaded in this window, so the items must all still be disabled; an
        // unchanged snapshot alone would also allow some of them to be on.
        EXPECT_TRUE(itemsDisabled()) << arg;
    }
    // The working directory belongs to the whole process and must not stay in a folder that is
    // removed after the test.
    QDir::setCurrent(oldDir);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(ui->messages.size(), 2);  // none for the empty argument
}

// The opening leaves the command line's picture to the event loop: the window
// shows first, and the picture opens as File > Open opens one, under the working
// status (nothing else taken meanwhile, the strip naming "Open"). A close
// meanwhile waits for the read, which is then not taken.
TEST_F(FileCommands, CommandLinePictureOpensOnceTheWindowShows) {
    for (const bool closeMeanwhile : {false, true}) {
        SCOPED_TRACE(closeMeanwhile ? "closed meanwhile" : "left open");
        DefaultInstance<winImageViewer>::destroy();
        window = &DefaultInstance<winImageViewer>::get();
        const QString file = makePicture(QStringLiteral("start.png"), 40, 30);
        window->setCommandLine({QStringLiteral("vexlo"), file});
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->documentFile().isEmpty());  // nothing read inside the opening

        WorkingStatus& status = *window->workingStatus();
        bool worked = false;
        QString strip;
        QTimer turns;  // at every turn of the event loop
        QObject::connect(&turns, &QTimer::timeout, [&] {
            // Acts once, at the first turn that finds the read under way. The flag also shows
            // afterwards that the read went through the event loop at all.
            if (worked || !status.isRunning()) return;
            worked = true;
            EXPECT_TRUE(window->isVisible());
            // While work runs, the menu item is refused. The empty list of open captions checked
            // below confirms that no dialog came up either.
            EXPECT_FALSE(window->chooseMenuItem(QStringLiteral("FileLoad")));
            if (!closeMeanwhile) return;
            window->close();
            // Read right after the close, while the work is still running; once it has ended the
            // strip need not hold this text any more.
            strip = status.lblProgress()->text();
        });
        // An interval of zero makes the timer fire whenever the event loop has nothing else to do,
        // so the short read is unlikely to slip by between two looks.
        turns.start(0);
        const auto ended = [&] {
            // Covers both ways to end: a closed window is no longer the host, and a finished load
            // has set the document file.
            return existingViewerHost() != window || !window->documentFile().isEmpty();
        };
        QElapsedTimer clock;
        clock.start();
        while (!ended() && clock.elapsed() < 120'000) QCoreApplication::processEvents();
        turns.stop();
        ASSERT_TRUE(ended()) << "the read of the command line's file did not end in two minutes";

        EXPECT_TRUE(worked);
        EXPECT_TRUE(ui->openCaptions.isEmpty());
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
        if (closeMeanwhile) {
            EXPECT_EQ(existingViewerHost(), nullptr);
            EXPECT_TRUE(strip.startsWith(QLatin1String("Open. "))) << strip.toStdString();
            // The read itself had a good file, so an empty path here means that its result was
            // dropped because of the close.
            EXPECT_TRUE(window->documentFile().isEmpty());
            EXPECT_FALSE(itemsEnabled());
        } else {
            EXPECT_EQ(window->documentFile(), file);
            EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = start.png");
            EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 40, Height: 30");
            EXPECT_TRUE(itemsEnabled());
        }
    }
}

TEST_F(FileCommands, DroppedPictureHasNoFileOfItsOwn) {
    open(makePicture(QStringLiteral("before.png"), 20, 20));
    window->sldZoom()->setValue(250);
    auto* data = new QMimeData;
    QImage dropped(640, 480, QImage::Format_RGB32);
    dropped.fill(Qt::green);
    data->setImageData(dropped);
    drop(data);
    EXPECT_EQ(window->picture().size(), QSize(640, 480));
    // The dropped picture was RGB32; the window keeps its pictures in ARGB32 and has to convert
    // it.
    EXPECT_EQ(window->picture().format(), QImage::Format_ARGB32);
    EXPECT_EQ(window->imageSize().width(), 640);
    EXPECT_EQ(window->imageSize().height(), 480);
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 640, Height: 480");
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.0);
    // The path of before.png must go, or the dropped picture would be saved over it. The title
    // loses the name for the same reason.
    EXPECT_TRUE(window->documentFile().isEmpty());
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer");
    EXPECT_TRUE(itemsEnabled());
    // Save now asks where, instead of overwriting before.png.
    window->chooseMenuItem(QStringLiteral("FileSave"));
    EXPECT_EQ(ui->saveCaptions.size(), 1);
    delete data;
}

TEST_F(FileCommands, DropWithoutAPictureSaysNilAndChangesNothing) {
    const Snapshot before = snapshot();
    auto* data = new QMimeData;
    // Under this type QMimeData reports that it holds an image, but no picture can be made of
    // these bytes. The handler must therefore test the picture it gets and not just the
    // announcement.
    data->setData(QStringLiteral("application/x-qt-image"), QByteArray("not a picture"));
    drop(data);
    EXPECT_EQ(ui->messages, QStringList{QStringLiteral("NIL")});
    expectUnchanged(before, "nil drop");
    delete data;
}

TEST_F(FileCommands, DroppedFileBecomesTheDocumentOnlyTheFirstAndOnlyLocal) {
    const QString first = makePicture(QStringLiteral("one.png"), 30, 10);
    const QString second = makePicture(QStringLiteral("two.png"), 10, 30);
    auto* data = new QMimeData;
    // Only one.png is to be opened. Its 30 by 10 and the other's 10 by 30 show which of the two
    // was taken.
    data->setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    drop(data);
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = one.png");
    EXPECT_EQ(window->picture().size(), QSize(30, 10));
    EXPECT_EQ(window->chosenFile(), first);
    EXPECT_EQ(window->documentFile(), first);
    EXPECT_TRUE(itemsEnabled());
    delete data;

    const Snapshot before = snapshot();
    auto* remote = new QMimeData;
    // A drop that names no local file is passed over in silence: no download, no message, and the
    // chosen and document files stay as they are.
    remote->setUrls({QUrl(QStringLiteral("http://example.com/picture.png"))});
    drop(remote);
    expectUnchanged(before, "remote drop");
    EXPECT_TRUE(ui->messages.isEmpty());
    delete remote;
}

TEST(FileCommandsUndo, UndoAfterOpeningAnotherFileCannotBringBackTheOldDocument) {
    ScopedRecordingUi ui;
    DefaultInstance<winImageViewer>::destroy();
    winImageViewer& window = DefaultInstance<winImageViewer>::get();
    QTemporaryDir temp;
    const QString dir = temp.path();
    QImage a(8, 6, QImage::Format_ARGB32), b(5, 5, QImage::Format_ARGB32);
    a.fill(qRgb(200, 0, 0));
    b.fill(qRgb(0, 0, 200));
    ASSERT_TRUE(a.save(dir + "/a.png") && b.save(dir + "/b.png"));

    ASSERT_TRUE(loadDocumentFile(window, dir + "/a.png"));
    // The flip leaves the red picture as undo copy. If opening b.png kept it, the undo below would
    // show 8 by 6 red pixels under the name b.png instead of 5 by 5 blue ones.
    window.chooseMenuItem("ImageVerticalFlip");
    ASSERT_TRUE(loadDocumentFile(window, dir + "/b.png"));
    window.chooseMenuItem("EditUndo");
    EXPECT_EQ(window.picture().size(), QSize(5, 5));
    EXPECT_EQ(window.picture().pixel(0, 0), qRgb(0, 0, 200));
    DefaultInstance<winImageViewer>::destroy();
}

TEST(FileCommandsSave, SavingOverAFileWithSeveralFramesAsksFirst) {
    ScopedRecordingUi ui;
    DefaultInstance<winImageViewer>::destroy();
    winImageViewer& window = DefaultInstance<winImageViewer>::get();
    QTemporaryDir temp;
    const QString gif = temp.path() + "/anim.gif";
    // The library has to be initialised before the first Magick object is made, and nothing has
    // been loaded yet that would have done so.
    imaging::ensureMagickInitialised();
    {
        std::vector<Magick::Image> frames;
        for (const char* colour : {"red", "green", "blue"}) {
            frames.emplace_back(Magick::Geometry(6, 4), Magick::Color(colour));
            // The format is set on each frame because a blob has no file name from which it could
            // be taken.
            frames.back().magick("GIF");
        }
        Magick::Blob blob;
        // The last argument joins the frames into one GIF; without it they would not end up as one
        // animation.
        Magick::writeImages(frames.begin(), frames.end(), &blob, true);
        ASSERT_GT(blob.length(), 0u);
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
    }
    // Makes sure of the starting point, and after the block above, whose end closed the file and
    // flushed it to disk.
    ASSERT_EQ(countPicturesInFile(gif), 3);
    const QByteArray before = [&] {
        QFile f(gif);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    ASSERT_TRUE(loadDocumentFile(window, gif));
    window.chooseMenuItem("FileSave");  // No to the question, then Save As is cancelled
    ASSERT_EQ(ui->questions.size(), 1);
    EXPECT_TRUE(ui->questions.first().contains("holds 3 pictures"));
    QFile after(gif);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Saving writes the one picture shown, so going ahead without consent would have lost the
    // other two frames. Equal bytes show that the file was not even rewritten.
    EXPECT_EQ(after.readAll(), before);
    DefaultInstance<winImageViewer>::destroy();
}

// The command line's file is read while the window is built; the window takes
// that reading once, and what it shows is what reading the file then gives.
TEST_F(FileCommands, CommandLineFileReadAheadIsTakenOnce) {
    const QString file = makePicture(QStringLiteral("ahead.png"), 30, 20);
    const QStringList arguments{QStringLiteral("vexlo"), file};
    // Started before the window knows its arguments, as at program start. CommandLineLoad() then
    // takes this reading by the file's name.
    readPictureFileAhead(commandLineFile(arguments));
    window->setCommandLine(arguments);
    window->CommandLineLoad();
    // The pattern is converted before the comparison because the window holds its pictures in
    // ARGB32.
    EXPECT_EQ(window->picture(), pattern(30, 20).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(window->documentFile(), file);

    // Taken: a later opening of the same path reads the file as it is now.
    ASSERT_TRUE(writePictureFile(pattern(7, 9), file).ok);
    // If the reading made ahead were kept after use, this would show the old 30 by 20 picture
    // instead of the file's present 7 by 9.
    open(file);
    EXPECT_EQ(window->picture().size(), QSize(7, 9));

    // A file that cannot be read says so once, as without reading ahead.
    const Snapshot before = snapshot();
    const QStringList missing{QStringLiteral("vexlo"), path(QStringLiteral("missing.png"))};
    readPictureFileAhead(commandLineFile(missing));
    window->setCommandLine(missing);
    ui->messages.clear();
    window->CommandLineLoad();
    expectUnchanged(before, "missing");
    // One message in all: the failure is found by the reading ahead but reported only when the
    // window takes it, and not a second time.
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages.first().startsWith(QLatin1String("Failed to load image: ")));
}
