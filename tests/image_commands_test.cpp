/*
 * Drives the image viewer's menu commands from end to end and checks the picture, undo copy, zoom,
 * recorded size and messages that each one leaves. A typical test opens a synthetic picture,
 * installs a handler that will answer the command's dialog, then chooses the menu item by name and
 * inspects the window. The handler has to be in place before the item is chosen, because the
 * dialog is answered while the command runs. Window, recording UI and parameters are shared state
 * within a test, so loops reopen their picture at the start of a round to stop one command's
 * output from feeding the next.
 */
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "canvas/CustomCanvas.h"
#include "commands/CommandFrame.h"
#include "dialogs/adjust/winBlur.h"
#include "dialogs/bitone/winBitoneThreshold.h"
#include "dialogs/border/winBorderSettings.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "dialogs/geometry/winResize.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/AddBorder.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/ConvolutionFilter.h"
#include "imaging/operations/FreeRotation.h"
#include "imaging/operations/OilPaint.h"
#include "imaging/operations/Resize.h"
#include "imaging/operations/Sepia.h"
#include "imaging/operations/Sharpen.h"
#include "support/MainWindowFixture.h"

namespace fx = imaging::effects;
namespace ops = imaging::operations;

namespace {

// Four distinct corners on a varied body.
QImage marked(int w, int h) {
    // Body pixels keep red and green below 200 and blue at exactly 100, while the corner colours
    // have only 0 or 255 in each channel. A corner colour found after a command therefore
    // identifies that corner and cannot be a stray body pixel.
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, qRgb((x * 7) % 200, (y * 3) % 200, 100));
    p.setPixel(0, 0, qRgb(255, 0, 0));
    p.setPixel(w - 1, 0, qRgb(0, 255, 0));
    p.setPixel(0, h - 1, qRgb(0, 0, 255));
    p.setPixel(w - 1, h - 1, qRgb(255, 255, 255));
    return p;
}

// Adds picture set-up and one answering helper per dialog. A helper shows nothing itself: it
// stores a function in ui->onModal that later receives the dialog, works its controls and returns
// its result.
class ImageCommandTest : public MainWindowFixture {
protected:
    // Makes `picture` the document's picture as if it had been opened.
    void open(const QImage& picture) {
        // The picture has to be in the document before the window is told to show it.
        placePicture(picture);
        window->ShowTakenInPicture();
    }
    bool same(const QImage& a, const QImage& b) {
        // QImage's == also compares the pixel format, so an operation that returns equal pixels in
        // another format would count as different. Converting both sides to ARGB32 leaves only the
        // pixels to compare; the size test first spares the conversion when the answer is already
        // known.
        return a.size() == b.size() &&
               a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
    }
    // Sets the Bitone dialog's controls and presses its OK when it is shown.
    void answerBitone(bool adaptive, int threshold, int offset = 20, int width = 5,
                      int height = 5) {
        // Captured by value because the function runs after answerBitone has returned, when its
        // parameters no longer exist.
        ui->onModal = [=](QDialog& dialog) {
            // The cast to a reference throws std::bad_cast if a command shows some other dialog,
            // so the wrong dialog is not driven by mistake.
            auto& bitone = dynamic_cast<winBitoneThreshold&>(dialog);
            bitone.ckbAdaptiveThreshhold()->setChecked(adaptive);
            bitone.sldThreshold()->setValue(threshold);
            bitone.sldAdaptiveThreshod()->setValue(offset);
            bitone.sldNaborhoodWidth()->setValue(width);
            bitone.sldNaborhoodHeight()->setValue(height);
            // The click has to come after the controls are set and before result() is read, since
            // pressing OK is what settles the dialog's result.
            bitone.btnOK()->click();
            return dialog.result();
        };
    }
    // Fills in the Border dialog and presses its OK when it is shown.
    void answerBorder(const char* width, const char* inner, const char* outer) {
        // The capture copies the three pointers, not the text behind them. Callers must pass
        // strings that live until the dialog is shown; the string literals used here last for the
        // whole program.
        ui->onModal = [=](QDialog& dialog) {
            auto& border = dynamic_cast<winBorderSettings&>(dialog);
            border.txtWidth()->setText(width);
            border.txtInnerBevelWidth()->setText(inner);
            border.txtOuterBevelWidth()->setText(outer);
            border.btnOK()->click();
            return dialog.result();
        };
    }
    // Presses a button of the Blur dialog when it is shown.
    void answerBlur(bool ok, int radius = -1) {
        ui->onModal = [ok, radius](QDialog& dialog) {
            auto& blur = dynamic_cast<winBlur&>(dialog);
            // A negative radius, the default, leaves the slider wherever the dialog put it when it
            // opened.
            if (radius >= 0) blur.slRadius()->setValue(radius);
            (ok ? blur.btnOK() : blur.btnCancel())->click();
            return dialog.result();
        };
    }
    // Answers the Free Rotation dialog with OK at `degrees`.
    void answerFreeRotation(int degrees) {
        ui->onModal = [degrees](QDialog& dialog) {
            auto& rotation = dynamic_cast<winFreeRotation&>(dialog);
            rotation.sldRotation()->setValue(degrees);
            rotation.btnOK()->click();
            return dialog.result();
        };
    }
    // Answers the Resize dialog with OK for this size, aspect-ratio box and filter.
    void answerResize(QSize size, bool ignoreRatio, int filter) {
        ui->onModal = [=](QDialog& dialog) {
            auto& resize = dynamic_cast<winResize&>(dialog);
            // Checked means the ratio is ignored: with the box on, a target of 300 x 300 for an
            // 800 x 600 picture stays square, and with it off 400 x 400 becomes 400 x 300.
            resize.ckbAspectRatio()->setChecked(ignoreRatio);
            resize.txtImageWidth()->setText(QString::number(size.width()));
            resize.txtImageHeight()->setText(QString::number(size.height()));
            // The filter is a position among the buttons found under the group, in the order
            // findChildren returns them. It must lie within that list, and adding or reordering
            // buttons changes which one a number selects.
            resize.ragFilter()->findChildren<QAbstractButton*>()[filter]->click();
            resize.btnOK()->click();
            return dialog.result();
        };
    }
};

}  // namespace

TEST_F(ImageCommandTest, CancelLeavesPictureZoomAndUndoCopyAlone) {
    open(marked(60, 40));
    const QImage earlierUndo = marked(5, 5);
    // The undo picture is 5 x 5 and the open one 60 x 40, so a command that took an undo copy
    // before asking its dialog would be noticed below.
    placeUndoPicture(earlierUndo);
    window->sldZoom()->setValue(50);
    window->setModalResult(1);  // left by an earlier dialog
    const QImage before = window->picture();
    answerBlur(false);
    // The call returns true even though the dialog is cancelled, so its return value does not tell
    // whether the picture changed.
    EXPECT_TRUE(window->chooseMenuItem("ImageBlur"));
    EXPECT_EQ(ui->modalDialogs, QStringList{"winBlur"});
    EXPECT_EQ(window->picture(), before);
    EXPECT_EQ(window->undoPicture(), earlierUndo);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 0.5);
    // The 1 set above must have been replaced by 0; a stale 1 would read as an OK from the Blur
    // dialog.
    EXPECT_EQ(window->modalResult(), 0);
    // isVisibleTo asks whether the label would show if the window did. Plain isVisible would be
    // false in a window that is not on screen, whatever the label's own state.
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(ImageCommandTest, BlurOkBlursWithTheChosenRadiusKeepsZoomAndTakesUndoCopy) {
    open(marked(60, 40));
    window->sldZoom()->setValue(150);
    const QImage before = window->picture();
    // The same 4 is followed through three stages: the dialog's slider, the stored Blur settings
    // and the effect applied to the picture.
    answerBlur(true, 4);
    window->chooseMenuItem("ImageBlur");
    EXPECT_DOUBLE_EQ(stored<ops::Blur>().radius, 4.0);
    EXPECT_EQ(window->modalResult(), 1);
    // The expected picture comes from applying the effect directly to the copy taken before the
    // command, so this checks what the command passes on and not the quality of the blur.
    EXPECT_TRUE(same(window->picture(), fx::apply(before, fx::GaussianBlur{4})));
    EXPECT_EQ(window->undoPicture(), before);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.5);
    // The canvas holds a picture of its own to check: a command that updated only the document
    // would leave the old one on show.
    EXPECT_EQ(window->Canvas1()->picture(), window->picture());
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(ImageCommandTest, WithoutAPictureCommandsSaySoAndTakeNoUndoCopy) {
    // A null picture stands for an empty document. The window is not asked to show it, which is
    // why open() is not used.
    placePicture(QImage());
    // Blur asks first (the dialog opens empty), then tells.
    answerBlur(true);
    window->chooseMenuItem("ImageBlur");
    EXPECT_EQ(ui->modalDialogs, QStringList{"winBlur"});
    // Commands without a dialog, and Sharpen, tell at once.
    for (const char* item : {"ImageEqualize", "Rotate90Deg", "ImageNegative", "ImageSharpen"})
        window->chooseMenuItem(item);
    // Five equal messages: one from Blur after its OK and one from each of the four items in the
    // loop. An item that stayed silent or complained twice would change the count.
    EXPECT_EQ(ui->messages, QStringList(5, "No input image provided."));
    EXPECT_TRUE(window->undoPicture().isNull());
    EXPECT_TRUE(window->picture().isNull());
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(ImageCommandTest, EffectCommandsApplyTheStoredSettingsScaled) {
    // Each row pairs a menu item with a step that prepares the parameter store and a function that
    // computes the expected picture. Both rows here have nothing to store.
    struct Case {
        const char* item;
        std::function<void(ParameterStore&)> store;
        std::function<QImage(const QImage&)> expected;
    };
    const Case cases[] = {
        {"ImageContrastStretch", [](ParameterStore&) {},
         [](const QImage& p) { return fx::apply(p, fx::ContrastStretch{}); }},
        {"ImageEqualize", [](ParameterStore&) {},
         [](const QImage& p) { return fx::apply(p, fx::Equalize{}); }},
    };
    // Red runs from 30 to 180, green from 60 to 172 and blue from 90 to 100. That leaves room for
    // stretching and equalizing to alter pixels, which the inequality check in the loop relies on.
    QImage body(31, 17, QImage::Format_ARGB32);  // no channel spans the full range
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            body.setPixel(x, y, qRgb(30 + x * 5, 60 + y * 7, 90 + (x * y) % 11));
    for (const Case& c : cases) {
        open(body);
        const QImage before = window->picture();
        // The settings have to be stored before the item is chosen, because the command runs to
        // its end inside chooseMenuItem.
        c.store(window->parameters());
        window->chooseMenuItem(c.item);
        EXPECT_TRUE(same(window->picture(), c.expected(before))) << c.item;
        EXPECT_NE(window->picture(), before) << c.item;
        EXPECT_EQ(window->undoPicture(), before) << c.item;
    }
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

// Every command with settings asks its dialog, which hands back only what its
// operation takes; the frame still answers an operation that refuses, or a
// result too large to show, with one message and the picture as it was.
TEST_F(ImageCommandTest, AnOperationThatFailsGivesAMessageAndKeepsThePicture) {
    struct Case {
        const char* what;
        std::function<QImage(const QImage&)> apply;
    };
    // The two rows fail at different moments: the first throws inside the operation, the second
    // returns normally and is refused only because its picture is 40000 wide.
    const Case cases[] = {
        {"refused", [](const QImage&) -> QImage { throw std::invalid_argument("Refused."); }},
        {"too large", [](const QImage&) { return QImage(40000, 2, QImage::Format_ARGB32); }},
    };
    for (const Case& c : cases) {
        open(marked(20, 10));
        const QImage before = window->picture();
        const QImage earlierUndo = window->undoPicture();
        // Cleared in each round so that the count of one below belongs to this case alone.
        ui->messages.clear();
        ImageCommand command = workCommand(
            [&c](const QImage& current, imaging::Progress*) { return c.apply(current); });
        // Returning true lets the command go on to its operation, as a dialog closed with OK
        // would. The false width of 40000 written here is what the size checks further down must
        // no longer find.
        command.askParameters = [](ViewerHost& w) {
            w.showImageSize({40000, w.imageSize().height()});  // a dialog's target size, say
            return true;
        };
        // The exception from the first row must not get past this call; it has to come out as a
        // message.
        runImageCommand(*window, command);
        // An ASSERT, because the next line reads the first message and there has to be one.
        ASSERT_EQ(ui->messages.size(), 1) << c.what;
        EXPECT_TRUE(ui->messages[0].startsWith("Error processing image: ")) << c.what;
        EXPECT_EQ(window->picture(), before) << c.what;
        EXPECT_EQ(window->undoPicture(), earlierUndo) << c.what;
        // The size always describes the real picture, whatever a dialog wrote.
        EXPECT_EQ(window->imageSize().width(), 20) << c.what;
        EXPECT_EQ(window->imageSize().height(), 10) << c.what;
        EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 20, Height: 10") << c.what;
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window)) << c.what;
    }
}

TEST_F(ImageCommandTest, QuarterTurnsMoveTheCornersClockwiseAndUpdateTheSize) {
    const QImage start = marked(800, 600);
    struct Case {
        const char* item;
        QSize size;
        QPoint formerTopLeft;
    };
    // A clockwise quarter turn takes the top-left pixel to the top right, x = 600 - 1 = 599 in the
    // new 600 x 800 picture. Half a turn takes it to (799, 599), and three quarters to the bottom
    // left, (0, 799).
    const Case cases[] = {{"Rotate90Deg", {600, 800}, {599, 0}},
                          {"Rotate180Deg", {800, 600}, {799, 599}},
                          {"Rotate270Deg", {600, 800}, {0, 799}}};
    for (const Case& c : cases) {
        open(start);
        window->sldZoom()->setValue(50);
        window->chooseMenuItem(c.item);
        // Stops here on a wrong size, since the pixel read next could otherwise lie outside the
        // picture.
        ASSERT_EQ(window->picture().size(), c.size) << c.item;
        EXPECT_EQ(window->picture().pixel(c.formerTopLeft), qRgb(255, 0, 0)) << c.item;
        EXPECT_EQ(window->imageSize().width(), c.size.width());
        EXPECT_EQ(window->imageSize().height(), c.size.height());
        EXPECT_EQ(window->lblHeightWidth()->text(),
                  QString("Width: %1, Height: %2").arg(c.size.width()).arg(c.size.height()));
        EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 0.5) << c.item;
    }
    // Four quarter turns must restore each pixel, which also catches a loss the single corner
    // probe above would miss.
    open(start);
    for (int i = 0; i < 4; ++i) window->chooseMenuItem("Rotate90Deg");
    EXPECT_TRUE(same(window->picture(), start));
}

TEST_F(ImageCommandTest, FreeRotationGrowsThePictureToHoldItAll) {
    open(marked(800, 600));
    answerFreeRotation(30);
    window->chooseMenuItem("RotateFreeRotation");
    // At 30 degrees the enclosing box of 800 x 600 is about 993 x 920, so both sides grow. Only
    // the growth is checked, which leaves the rounding of the exact size open.
    EXPECT_GT(window->picture().width(), 800);
    EXPECT_GT(window->picture().height(), 600);
    EXPECT_EQ(window->imageSize().width(), window->picture().width());
    // Zero degrees is still a command that runs: the size stays, yet the undo copy becomes the
    // picture from just before it.
    answerFreeRotation(0);
    const QImage before = window->picture();
    window->chooseMenuItem("RotateFreeRotation");
    EXPECT_EQ(window->picture().size(), before.size());
    EXPECT_EQ(window->undoPicture(), before);
}

TEST_F(ImageCommandTest, ResizeKeepsOrIgnoresTheRatioAndRecordsTheNewSize) {
    struct Case {
        QSize target;
        bool ignoreRatio;
        int filter;
        QSize expected;
    };
    // The rows cover a square target taken literally, a square target brought back to 4:3 (400
    // wide gives 300 high), and an enlargement already in ratio. Each uses another filter button.
    const Case cases[] = {{{300, 300}, true, 0, {300, 300}},
                          {{400, 400}, false, 5, {400, 300}},
                          {{1600, 1200}, false, 1, {1600, 1200}}};
    for (const Case& c : cases) {
        open(marked(800, 600));
        window->sldZoom()->setValue(50);
        answerResize(c.target, c.ignoreRatio, c.filter);
        window->chooseMenuItem("ImageResize");
        EXPECT_EQ(window->picture().size(), c.expected);
        EXPECT_EQ(window->imageSize().width(), c.expected.width());
        EXPECT_EQ(window->imageSize().height(), c.expected.height());
        EXPECT_EQ(
            window->lblHeightWidth()->text(),
            QString("Width: %1, Height: %2").arg(c.expected.width()).arg(c.expected.height()));
        EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 0.5);
    }
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(ImageCommandTest, AddBorderFramesInTheChosenColourAndRecordsTheSize) {
    open(marked(40, 30));
    answerBorder("5", "0", "0");
    window->chooseMenuItem("ImageAddBorder");
    // A border of 5 adds 10 to each dimension, 40 x 30 becoming 50 x 40. The old picture then
    // starts at (5, 5).
    ASSERT_EQ(window->picture().size(), QSize(50, 40));
    // The probes are two opposite outer corners, the innermost column of the left border (x = 4)
    // and a point in the bottom border, whose rows are 35 to 39.
    for (QPoint p : {QPoint(0, 0), QPoint(4, 20), QPoint(49, 39), QPoint(25, 37)})
        EXPECT_EQ(window->picture().pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
    EXPECT_EQ(window->picture().pixel(5, 5), qRgb(255, 0, 0));  // the former top-left corner
    EXPECT_EQ(window->imageSize().width(), 50);
    EXPECT_EQ(window->lblHeightWidth()->text(), "Width: 50, Height: 40");
    // Bevels shade the border but keep its size.
    answerBorder("5", "2", "2");
    window->chooseMenuItem("ImageAddBorder");
    // The border goes around the picture that already has one, so 50 x 40 grows by another 10 each
    // way.
    EXPECT_EQ(window->picture().size(), QSize(60, 50));
}

TEST_F(ImageCommandTest, BitoneSplitsBlackAndWhiteAtTheThreshold) {
    // Each column's grey level equals its x, so a column number can be read directly as a
    // brightness.
    QImage ramp(256, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 256; ++x) ramp.setPixel(x, y, qRgb(x, x, x));
    for (int index : {1, 7}) {  // the item's index changes nothing
        open(ramp);
        answerBitone(false, 100);
        window->chooseMenuItem("ImageBitone", index);
        const QImage out = window->picture();
        // Columns 95 and 105 lie on either side of the threshold of 100 with a margin of 5, so the
        // test does not fix which side the exact boundary falls on. The loop after them rules out
        // intermediate greys.
        EXPECT_EQ(out.pixel(95, 1), qRgb(0, 0, 0));
        EXPECT_EQ(out.pixel(105, 1), qRgb(255, 255, 255));
        for (int x = 0; x < 256; ++x) {
            const QRgb c = out.pixel(x, 2);
            ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x;
        }
    }
    // Adaptive: a pixel brighter than its neighbourhood's mean plus the offset
    // is white before the negation, so black after it; the flat field is white.
    QImage spot(30, 30, QImage::Format_ARGB32);
    spot.fill(qRgb(20, 20, 20));
    for (int y = 12; y < 18; ++y)
        for (int x = 12; x < 18; ++x) spot.setPixel(x, y, qRgb(200, 200, 200));
    open(spot);
    // With a 15 x 15 neighbourhood around (15, 15) the whole 6 x 6 spot is inside: (36 * 200 + 189
    // * 20) / 225 is about 49, and 200 exceeds that plus the offset of 10. At (2, 2) the mean is
    // 20, and 20 does not exceed 30.
    answerBitone(true, 50, 10, 15, 15);
    window->chooseMenuItem("ImageBitone", 1);
    EXPECT_EQ(window->picture().pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(window->picture().pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

TEST_F(ImageCommandTest, OneStepCommandsChangeThePictureKeepItsSizeAndZoom) {
    const QImage start = marked(64, 48);
    for (const char* item : {"DespeckleLargeLevel1", "DespeckleLargeLevel4", "ImageDespeckle",
                             "ImageEmboss", "ImageEnhance", "ImageNormalize", "ImageGrayScale",
                             "ImageNegative", "ImageHorizontalFlip", "ImageVerticalFlip",
                             "EdgeEnhancementLow", "EdgeEnhancementHigh"}) {
        open(start);
        window->sldZoom()->setValue(200);
        window->chooseMenuItem(item);
        EXPECT_EQ(window->picture().size(), start.size()) << item;
        // The flips can pass this only because the four corners differ; a symmetrical picture
        // would look unchanged.
        EXPECT_FALSE(same(window->picture(), start)) << item;
        EXPECT_EQ(window->undoPicture(), start) << item;
        EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 2.0) << item;
    }
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

TEST_F(ImageCommandTest, FlipsNegativeAndGreyDoWhatTheySay) {
    const QImage start = marked(64, 48);
    open(start);
    window->chooseMenuItem("ImageHorizontalFlip");
    EXPECT_EQ(window->picture().pixel(63, 0), qRgb(255, 0, 0));
    window->chooseMenuItem("ImageHorizontalFlip");
    EXPECT_TRUE(same(window->picture(), start));
    // Starts from the result of the two horizontal flips, which the line before has shown to equal
    // the opened picture.
    window->chooseMenuItem("ImageVerticalFlip");
    EXPECT_EQ(window->picture().pixel(0, 47), qRgb(255, 0, 0));
    open(start);
    window->chooseMenuItem("ImageNegative");
    EXPECT_EQ(window->picture().pixel(0, 0), qRgb(0, 255, 255));  // colours too, not only greys
    EXPECT_EQ(window->picture().pixel(63, 47), qRgb(0, 0, 0));
    open(start);
    window->chooseMenuItem("ImageGrayScale");
    const QRgb grey = window->picture().pixel(0, 0);
    // Only the equality of the channels is required, so the weights used for the grey value may
    // change without breaking this.
    EXPECT_TRUE(qRed(grey) == qGreen(grey) && qGreen(grey) == qBlue(grey));
}

// Uses no fixture, so it sets up its own recording UI and window. The UI is declared first and
// outlives the window, which is destroyed explicitly at the end. The width of 40000 is refused
// when an operation produces it from a small picture, but must be accepted here because the
// picture had it before.
TEST(ImageCommandLimits, PicturesAlreadyWiderThanTheLimitCanStillBeFlipped) {
    ScopedRecordingUi ui;
    // Drops any window left by an earlier test, so that get() on the next line starts with a fresh
    // one.
    DefaultInstance<winImageViewer>::destroy();
    winImageViewer& window = DefaultInstance<winImageViewer>::get();
    QImage panorama(40000, 2, QImage::Format_ARGB32);
    panorama.fill(qRgb(0, 0, 0));
    panorama.setPixel(0, 0, qRgb(255, 255, 255));
    window.ChangePicture(panorama, {});  // as opening such a file leaves it
    window.chooseMenuItem("ImageHorizontalFlip");
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join(" | ").toStdString();
    // The single white pixel moves from column 0 to the last column, 40000 - 1.
    EXPECT_EQ(window.picture().pixel(39999, 0), qRgb(255, 255, 255));
    DefaultInstance<winImageViewer>::destroy();
}
