/*
 * Checks the main window from the outside: what it shows before a picture is loaded, how its menu
 * entries, working label and layout react, and how minimising spreads between a modal dialog and
 * the program's other windows. The window tests take their window from the shared fixture and work
 * through its accessors, with positions measured at the design size of 870 by 658. Two tests go
 * further: one plays the window system through native window handles, and one swaps Qt's message
 * handler to watch the console. The version texts are checked without a window.
 */
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWindow>
#include <functional>
#include <iterator>
#include <utility>

#include "acquire/winCameraCapture.h"
#include "app/ExceptionGuard.h"
#include "app/VexloImageViewer.h"
#include "barcodes/winBarcodeGenerator.h"
#include "canvas/CustomCanvas.h"
#include "imaging/operations/Bitone.h"
#include "stego/winEncryptSteganography.h"
#include "support/MainWindowFixture.h"

using ShellTest = MainWindowFixture;

TEST_F(ShellTest, StartStateShowsPlaceholderAndDesignTexts) {
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer");
    EXPECT_EQ(window->titleBase(), "Vexlo Image Viewer");
    EXPECT_EQ(stored<imaging::operations::Bitone>().Threshhold, 50);
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_EQ(window->lblZoom()->text(), "100%");
    EXPECT_EQ(window->popMouseAction()->currentText(), "Crosshairs Only");
    EXPECT_EQ(window->popMouseAction()->count(), 7);
    // isVisibleTo asks whether the label would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    EXPECT_EQ(window->lblStatusLine()->text(), "Pixel Position X = , Y = ");
    EXPECT_EQ(window->lblAnnotationColor()->text(), "Annotation Color = Red");
    // 850 by 585 is the size of the placeholder picture, which is also the size of the canvas at
    // the design size, so it fits at a zoom of 1.
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 850, Height: 585");
    EXPECT_EQ(window->imageSize().width(), 850);
    EXPECT_EQ(window->imageSize().height(), 585);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.0);
    EXPECT_TRUE(window->undoPicture().isNull());
    EXPECT_TRUE(window->documentFile().isEmpty());
}

TEST_F(ShellTest, PlaceholderIsWhiteWithRedPrompt) {
    const QImage& p = window->picture();
    ASSERT_EQ(p.size(), QSize(850, 585));
    EXPECT_EQ(p.format(), QImage::Format_ARGB32);
    // pixel() returns alpha as well and qRgb sets it to 255, so these comparisons also demand that
    // the white is opaque.
    EXPECT_EQ(p.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(p.pixel(840, 580), qRgb(255, 255, 255));
    // Some clearly red pixels in the band of the first line of the prompt.
    int red = 0;
    // Rows 267 to 292 and columns 20 to 299 make 26 * 280 = 7280 pixels, of which more than 100
    // must be red.
    for (int y = 292 - 25; y <= 292; ++y)
        for (int x = 20; x < 300; ++x) {
            const QRgb c = p.pixel(x, y);
            // Smoothed glyph edges blend red with the white ground, which raises green and blue: a
            // half blend of about (255, 128, 128) is not counted, so only the solid parts of the
            // strokes are.
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++red;
        }
    EXPECT_GT(red, 100);
}

TEST_F(ShellTest, PictureDependentItemsStartDisabledAndSwitchTogether) {
    const QStringList dependent = {"FileSave",           "FileSaveAs",        "FileExporttoPDF",
                                   "FileReload",         "FilePrint",         "EditPasteSelection",
                                   "EditCopyImage",      "EditCopySelection", "EditUndo",
                                   "EditCropToSelection"};
    for (const QString& name : dependent) {
        // Fatal on purpose: a name the menu does not know would give a null pointer, which the
        // next line would dereference.
        ASSERT_NE(window->menuEntry(name), nullptr) << name.toStdString();
        EXPECT_FALSE(window->menuEntry(name)->isEnabled()) << name.toStdString();
    }
    for (const char* name : {"FileLoad", "EditPaste", "ImageBlur", "HelpAbout", "FileQuit"})
        EXPECT_TRUE(window->menuEntry(name)->isEnabled()) << name;
    // Being visible is a property of the action itself, so no menu has to be open. FilePrint is in
    // both lists: without a picture it is greyed out, not hidden.
    for (const char* name :
         {"FileScanImageWindows", "FileCameraCapture", "UntitledSeparator9", "FilePrint"})
        EXPECT_TRUE(window->menuEntry(name)->isVisible()) << name;

    // The two switches are called directly, so no file is needed. Going there and back over the
    // same list catches an entry that only one of them handles.
    window->ImageIsLoaded();
    for (const QString& name : dependent) EXPECT_TRUE(window->menuEntry(name)->isEnabled());
    window->ImageIsNotLoaded();
    for (const QString& name : dependent) EXPECT_FALSE(window->menuEntry(name)->isEnabled());
}

TEST_F(ShellTest, WorkingIndicatorIsAFlagNotACounter) {
    // Two calls to switch on are undone by a single call to switch off. With a counter the label
    // would still show after the first WorkingOff.
    window->WorkingOn();
    window->WorkingOn();
    EXPECT_TRUE(window->lblWorking()->isVisibleTo(window));
    window->WorkingOff();
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    // One WorkingOff too many must leave the label hidden and upset nothing.
    window->WorkingOff();
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(ShellTest, ControlsFollowTheirLocksOnResize) {
    QWidget* content = window->contentArea();
    // The expected positions below are offsets from the geometry at this size, so the test stops
    // if the window starts at another one.
    ASSERT_EQ(content->size(), QSize(870, 658));
    const QRect slider = window->sldZoom()->geometry();
    const QRect canvas = window->Canvas1()->geometry();
    const QRect vbar = window->vScrollbar()->geometry();
    const QRect hbar = window->hScrollbar()->geometry();
    const QRect title = window->lblZoomTitle()->geometry();
    const QRect size = window->lblHeightWidth()->geometry();
    EXPECT_EQ(canvas, QRect(0, 32, 850, 585));

    // The parts of the window outside the content area keep their size, so the content grows by
    // the same 100 by 50, from 870 by 658 to 970 by 708.
    window->resize(window->width() + 100, window->height() + 50);
    ASSERT_EQ(content->size(), QSize(970, 708));
    // adjusted() with only its third value set moves the right edge alone: the slider is held at
    // both sides and stretches.
    EXPECT_EQ(window->sldZoom()->geometry(), slider.adjusted(0, 0, 100, 0));
    EXPECT_EQ(window->Canvas1()->geometry(), canvas.adjusted(0, 0, 100, 50));
    // translated() moves without resizing. The vertical bar follows the right edge and grows with
    // the height; the horizontal one follows the bottom edge and grows with the width.
    EXPECT_EQ(window->vScrollbar()->geometry(), vbar.translated(100, 0).adjusted(0, 0, 0, 50));
    EXPECT_EQ(window->hScrollbar()->geometry(), hbar.translated(0, 50).adjusted(0, 0, 100, 0));
    EXPECT_EQ(window->lblZoomTitle()->geometry(), title);
    EXPECT_EQ(window->lblHeightWidth()->geometry(), size.translated(100, 50));
}

// A window manager that minimises a modal dialog without a minimise box anyway
// would leave nothing on screen that takes input: both come back.
TEST_F(ShellTest, AMinimisedModalDialogComesBackWithItsMainWindow) {
    window->show();
    // The main window is the dialog's parent, which ties the two together as owner and modal
    // dialog.
    QDialog dialog(window);
    dialog.setModal(true);
    dialog.show();
    window->setWindowState(Qt::WindowMinimized);
    dialog.setWindowState(Qt::WindowMinimized);
    // The states set above are undone only while events are handled, so the checks have to wait
    // for this.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isMinimized());
    EXPECT_FALSE(window->isMinimized());
    // Hidden before the second half, so that no modal dialog is open while the modeless one is
    // minimised.
    dialog.hide();

    QDialog modeless(window);  // any other window minimises as it is asked
    modeless.show();
    modeless.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(modeless.isMinimized());
}

namespace {

// What the window system does to a window, as a window manager would: the
// window's own events follow, spontaneous.
void windowSystemSets(QWidget& window, Qt::WindowStates states) {
    // The state is set on the native QWindow, not on the widget, so the widget learns of it
    // through events. windowHandle() is null until the widget has a native window, so the widget
    // must have been shown before.
    window.windowHandle()->setWindowStates(states);
    // Handling one change can set off others, such as minimising the remaining windows; further
    // turns let those arrive too.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
}

}  // namespace

// A modal window with a minimise box minimises the whole program with it; when
// the user brings any of it back, all of it comes back, the modal window active.
TEST_F(ShellTest, AModalWindowWithAMinimiseBoxTakesTheProgramWithItAndBack) {
    using Make = std::function<QDialog*()>;
    // Functions that make the dialogs, not the dialogs themselves: each run needs a fresh one, and
    // a dialog may delete itself once closed.
    const std::pair<const char*, Make> modalWindows[] = {
        {"Encrypt a Message", [] { return new winEncryptSteganography; }},
        {"Camera Capture", [] { return new winCameraCapture; }},
        {"Barcode Generator", [] { return new winBarcodeGenerator; }},
    };
    // How the window manager minimises, and what the user brings back.
    enum class Way {
        ModalOnlyThenModalBack,  // the program minimises the rest
        OwnerTooThenOwnerBack,   // the manager minimises the dialog's owner with it
        ModalOnlyThenOtherBack,  // a window the program minimised
        // The dialog never comes back here, yet the windows that went down with it must.
        ModalClosedWhileMinimised,
    };
    // Each way with one of the windows in turn: the rule is the same for all.
    const Way ways[] = {Way::ModalOnlyThenModalBack, Way::OwnerTooThenOwnerBack,
                        Way::ModalOnlyThenOtherBack, Way::ModalClosedWhileMinimised};
    for (size_t run = 0; run < std::size(ways); ++run) {
        const Way way = ways[run];
        // Four ways over three windows: runs 0 to 3 take windows 0, 1, 2 and 0 again, so the first
        // dialog is tried both with the first way and with the last.
        const auto& [name, make] = modalWindows[run % std::size(modalWindows)];
        SCOPED_TRACE(testing::Message() << name << ", way " << int(way));
        // Clears whatever state the previous run left on the shared main window.
        window->showNormal();
        QWidget other;  // another window of the program (a pixel profile, say)
        // Maximised, so that the end of the run can tell a window put back as it was from one
        // merely shown at its normal size.
        other.showMaximized();
        // Deleted here, or by itself once closed.
        const QPointer<QDialog> modal(make());
        ASSERT_TRUE(modal->isModal());
        ASSERT_TRUE(modal->windowFlags() & Qt::WindowMinimizeButtonHint);
        modal->show();

        // The owner goes down before the dialog, so the program meets a main window that is
        // already minimised when the dialog follows.
        if (way == Way::OwnerTooThenOwnerBack) windowSystemSets(*window, Qt::WindowMinimized);
        windowSystemSets(*modal, Qt::WindowMinimized);
        // In the ways that minimise only the dialog, the main window and the other window can be
        // down only because the program took them along.
        EXPECT_TRUE(window->isMinimized());
        EXPECT_TRUE(other.isMinimized());
        EXPECT_TRUE(modal->isMinimized());

        switch (way) {
            case Way::ModalOnlyThenModalBack:
                windowSystemSets(*modal, Qt::WindowNoState);
                break;
            case Way::OwnerTooThenOwnerBack:
                windowSystemSets(*window, Qt::WindowNoState);
                break;
            case Way::ModalOnlyThenOtherBack:
                windowSystemSets(other, Qt::WindowMaximized);
                break;
            case Way::ModalClosedWhileMinimised:
                modal->reject();
                for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
                break;
        }
        EXPECT_FALSE(window->isMinimized());
        EXPECT_FALSE(other.isMinimized());
        EXPECT_TRUE(other.isMaximized());  // as it was
        // A rejected dialog may already be gone, which leaves the QPointer null, so it is looked
        // at only in the other ways.
        if (way != Way::ModalClosedWhileMinimised) {
            EXPECT_FALSE(modal->isMinimized());
            // The modal dialog blocks input to the rest, so it has to be the active one whichever
            // window was brought back.
            EXPECT_EQ(QApplication::activeWindow(), modal.data());
        }
        // Deleting a null pointer does nothing, so this also holds when the dialog has deleted
        // itself.
        delete modal.data();
    }
}

TEST(ApplicationObject, VersionData) {
    EXPECT_EQ(VexloImageViewer::VersionText(), "1.8.0");
    // Despite the names, ShortVersion has four parts to VersionText's three, and LongVersion holds
    // a name without a number.
    EXPECT_EQ(VexloImageViewer::ShortVersion(), "1.8.0.0");
    EXPECT_EQ(VexloImageViewer::StageCode, 3);
    EXPECT_EQ(VexloImageViewer::LongVersion(), "Vexlo Software");
    EXPECT_EQ(VexloImageViewer::PackageInfo(), "Vexlo Image Viewer");
}

namespace {
// At file scope because qInstallMessageHandler takes a plain function pointer, which cannot carry
// captured variables.
QStringList consoleLines;
void recordConsole(QtMsgType, const QMessageLogContext&, const QString& text) {
    consoleLines << text;
}
}  // namespace

TEST_F(ShellTest, AnErrorShownToTheUserIsNotRepeatedOnTheConsole) {
    consoleLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordConsole);
    // Switched on first, so that the hidden label further down shows that the failed call switched
    // it off.
    window->WorkingOn();
    const bool ran = runGuarded([] { throw std::runtime_error("The radius is too large."); });
    // Put back before the checks, so that messages from here on, in this test or a later one, go
    // to the usual handler again.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(ran);
    // The exception's own text follows a fixed prefix, and the user sees it exactly once.
    EXPECT_EQ(ui->messages, QStringList{"Error processing image: The radius is too large."});
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    EXPECT_TRUE(consoleLines.isEmpty()) << consoleLines.join('\n').toStdString();
}

TEST_F(ShellTest, NoCaptionIsCutAtTheDesignSize) {
    ASSERT_EQ(window->Canvas1()->parentWidget()->size(), QSize(870, 658));
    for (QLabel* label :
         {window->lblZoomTitle(), window->lblZoom(), window->lblWorking(), window->lblStatusLine(),
          window->lblAnnotationColor(), window->lblHeightWidth()}) {
        // The width the text needs in the label's own font, compared with the room inside the
        // label's margins.
        const int text = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(text, label->contentsRect().width()) << label->objectName().toStdString();
    }

    QPushButton* button = window->btnSet1to1();
    QStyleOptionButton buttonOption;
    // initFrom copies the widget's size, state and font into the option; from these the style
    // works out how much of the button is left for its caption.
    buttonOption.initFrom(button);
    const QRect buttonText =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &buttonOption, button);
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), buttonText.width());

    QComboBox* popup = window->popMouseAction();
    QStyleOptionComboBox popupOption;
    popupOption.initFrom(popup);
    // A frame takes room from the text field, so the style is asked for the field of a framed box.
    popupOption.frame = true;
    const QRect popupText = popup->style()->subControlRect(QStyle::CC_ComboBox, &popupOption,
                                                           QStyle::SC_ComboBoxEditField, popup);
    // Each entry is measured, not just the current one, since the user can choose any of them.
    for (int i = 0; i < popup->count(); ++i)
        EXPECT_LE(QFontMetrics(popup->font()).horizontalAdvance(popup->itemText(i)),
                  popupText.width())
            << popup->itemText(i).toStdString();

    // Grown controls push their neighbours along: the rows stay in order, apart.
    const QList<QWidget*> zoomRow = {window->lblZoomTitle(), window->sldZoom(), window->lblZoom(),
                                     window->btnSet1to1(), window->popMouseAction()};
    const QList<QWidget*> bottomRow = {window->lblStatusLine(), window->lblHeightWidth(),
                                       window->lblAnnotationColor(), window->lblWorking()};
    for (const auto& row : {zoomRow, bottomRow}) {
        // QRect::right() is the last column inside the widget, so neighbours that just touch pass
        // (right 99, left 100), while sharing a single column fails.
        for (int i = 1; i < row.size(); ++i)
            EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left())
                << row[i]->objectName().toStdString();
        EXPECT_GE(row.first()->x(), 0);
        // The last column of an area 870 wide is 869, so a right edge of at most 864 leaves at
        // least five columns free.
        EXPECT_LE(row.last()->geometry().right(), 870 - 6);
    }
}
