/*
 * Checks the free rotation dialog from its size arithmetic up to the menu command that uses it. A
 * picture placed in the main window becomes a copy about 300 wide, the slider turns it, and the
 * result reaches the canvas some time later, so tests call waitForPreview() before they look at a
 * finished turn. The chosen angle leaves the dialog through the stored FreeRotation value and the
 * window's modal result. The dialog is one shared instance, which has to be destroyed before
 * another picture can be tried in a new one.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "dialogs/geometry/winFreeRotation.h"
#include "support/MainWindowFixture.h"

namespace {

namespace ops = imaging::operations;

// Blue stays at 40, so no pixel is white, and white found in a turned picture must come from the
// filled corners.
QImage gradient(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, qRgb(x % 200, y % 200, 40));
    return p;
}

class FreeRotationDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winFreeRotation>::destroy();
        MainWindowFixture::TearDown();
    }
    // The old instance goes first, because get() would otherwise hand back the dialog made for the
    // previous picture. A reference from an earlier call must not be used after the next one.
    winFreeRotation& openWith(const QImage& picture) {
        DefaultInstance<winFreeRotation>::destroy();
        placePicture(picture);
        winFreeRotation& dialog = DefaultInstance<winFreeRotation>::get();
        dialog.waitForPreview();
        return dialog;
    }
};

}  // namespace

TEST(FreeRotationCopy, IsThreeHundredWideWithTheHeightKeptWithinPictureLimits) {
    struct Case {
        QSize picture, copy;
    };
    // Both sides are multiplied by 300 / width and truncated, then the height is held to 1..32767.
    // For 1000 x 3 the height comes to 0.9, truncates to 0 and is raised to 1; for 1 x 110 it
    // would be 33000 and is cut to 32767.
    const Case cases[] = {
        {{4000, 3000}, {300, 225}}, {{1920, 1080}, {300, 168}},  // 168.75 truncated
        {{100, 100}, {300, 300}},   {{150, 600}, {300, 1200}},   // enlarged; taller than the canvas
        {{281, 281}, {299, 299}},   {{562, 100}, {299, 53}},     // 300 / w falls short of exact
        {{301, 1}, {300, 1}},       {{1000, 3}, {300, 1}},       // would be 0 high
        {{1, 110}, {300, 32767}},   {{2, 30000}, {300, 32767}},  // would be higher than allowed
    };
    for (const Case& c : cases)
        EXPECT_EQ(winFreeRotation::reducedSize(c.picture), c.copy)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(FreeRotationCopy, AngleTextIsTheNumberAndADegreeSign) {
    const std::pair<int, const char*> cases[] = {{-180, "-180\u00B0"},
                                                 {-45, "-45\u00B0"},
                                                 {0, "0\u00B0"},
                                                 {45, "45\u00B0"},
                                                 {180, "180\u00B0"}};
    for (const auto& [degrees, text] : cases)
        EXPECT_EQ(winFreeRotation::angleText(degrees), QString::fromUtf8(text));
}

TEST_F(FreeRotationDialogTest, OpensAtZeroWithTheCopyAndItsLabels) {
    winFreeRotation& dialog = openWith(gradient(800, 600));
    EXPECT_EQ(dialog.size(), QSize(517, 465));
    EXPECT_EQ(dialog.sldRotation()->value(), 0);
    EXPECT_EQ(dialog.sldRotation()->minimum(), -180);
    EXPECT_EQ(dialog.sldRotation()->maximum(), 180);
    EXPECT_EQ(dialog.sldRotation()->pageStep(), 20);
    EXPECT_EQ(dialog.txtRotation()->text(), "0");  // no degree sign until the slider moves
    EXPECT_TRUE(dialog.txtRotation()->isReadOnly());
    EXPECT_EQ(dialog.lblSliderLow()->text(), "-180");
    EXPECT_EQ(dialog.lblSliderHigh()->text(), "180");
    EXPECT_EQ(dialog.previewCanvas()->geometry(), QRect(111, 20, 300, 300));
    EXPECT_EQ(dialog.Canvas1(), nullptr);  // the turned copy is the only picture
    EXPECT_EQ(dialog.previewSource().size(), QSize(300, 225));
    EXPECT_EQ(dialog.previewCanvas()->picture(),
              ops::applyOnWhite(dialog.previewSource(), ops::FreeRotation{0}));
}

TEST_F(FreeRotationDialogTest, TheTurnedPictureIsShownWholeWithWhiteCorners) {
    const QImage picture = gradient(600, 600);
    placePicture(picture);
    // Fetched directly, not through openWith(), whose wait would already have put a turned copy on
    // the canvas and hidden the pending state checked below.
    winFreeRotation& dialog = DefaultInstance<winFreeRotation>::get();
    dialog.sldRotation()->setValue(45);
    EXPECT_EQ(dialog.txtRotation()->text(), QString::fromUtf8("45\u00B0"));
    // The unturned copy until the first turn arrives, never an empty canvas.
    EXPECT_EQ(dialog.previewCanvas()->picture(), dialog.previewSource());
    EXPECT_EQ(dialog.previewSource().size(), QSize(300, 300));
    EXPECT_TRUE(dialog.previewCanvas()->isPending());
    dialog.waitForPreview();
    EXPECT_FALSE(dialog.previewCanvas()->isPending());
    // The expected picture is turned at its full 600 x 600 size and reduced only afterwards.
    const QImage turned = dialog.previewCanvas()->picture();
    // About 424 square, reduced into the canvas, not cut to its top-left 300 x 300.
    EXPECT_EQ(turned, PreviewDialogBase::reducedCopy(
                          ops::applyOnWhite(picture, ops::FreeRotation{45}), QSize(300, 300)));
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(turned.pixel(turned.width() - 1, turned.height() - 1), qRgb(255, 255, 255));
    EXPECT_EQ(dialog.previewCanvas()->pictureArea(), QRect(0, 0, 300, 300));

    dialog.sldRotation()->setValue(90);  // 300 x 300 stays within the canvas as it is
    dialog.waitForPreview();
    EXPECT_EQ(dialog.previewCanvas()->pictureArea().size(),
              dialog.previewCanvas()->picture().size());
}

TEST_F(FreeRotationDialogTest, ExtremePicturesStillGetAPreview) {
    // These sizes reach both height limits: 1200 x 1 gives a copy of 300 x 1, and 1 x 200 would be
    // 60000 high and becomes 300 x 32767.
    for (const QSize size : {QSize(1200, 1), QSize(1, 200)}) {
        winFreeRotation& dialog = openWith(gradient(size.width(), size.height()));
        dialog.sldRotation()->setValue(-30);
        dialog.waitForPreview();
        EXPECT_EQ(dialog.previewSource().size(), winFreeRotation::reducedSize(size));
        EXPECT_FALSE(dialog.previewCanvas()->picture().isNull());
        const QRect area = dialog.previewCanvas()->pictureArea();
        EXPECT_TRUE(QRect(0, 0, 300, 300).contains(area)) << size.width() << "x" << size.height();
        EXPECT_TRUE(ui->messages.isEmpty());
    }
}

TEST_F(FreeRotationDialogTest, OkHandsBackTheAngleCancelKeepsTheOneBefore) {
    // 12 differs from the opening angle and from both angles chosen below, so finding it after
    // Cancel proves that nothing was written.
    stored<ops::FreeRotation>().Rotation = 12;
    winFreeRotation& cancelled = openWith(gradient(40, 30));
    cancelled.sldRotation()->setValue(90);
    cancelled.btnCancel()->click();
    EXPECT_EQ(window->modalResult(), 0);
    EXPECT_EQ(stored<ops::FreeRotation>().Rotation, 12);

    winFreeRotation& accepted = openWith(gradient(40, 30));
    EXPECT_EQ(accepted.sldRotation()->value(), 0);  // never the angle chosen last
    accepted.sldRotation()->setValue(-45);
    accepted.btnOK()->click();
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_EQ(stored<ops::FreeRotation>().Rotation, -45);
}

TEST_F(FreeRotationDialogTest, TheCommandTurnsTheWholePictureByTheChosenAngle) {
    const QImage start = gradient(80, 60);
    placePicture(start);
    window->ShowTakenInPicture();
    // Stands in for the user while the dialog is modal. The cast to a reference throws if the
    // command opens any other dialog.
    ui->onModal = [](QDialog& dialog) {
        auto& rotation = dynamic_cast<winFreeRotation&>(dialog);
        rotation.sldRotation()->setValue(-30);
        rotation.btnOK()->click();
        return dialog.result();
    };
    window->chooseMenuItem("RotateFreeRotation");
    // The result is computed from the 80 x 60 picture itself with apply(), not from the enlarged
    // preview copy, which goes through applyOnWhite().
    EXPECT_EQ(window->picture(), ops::apply(start, ops::FreeRotation{-30}));
    EXPECT_EQ(window->imageSize().width(), window->picture().width());
    EXPECT_EQ(window->undoPicture(), start);
    EXPECT_TRUE(ui->messages.isEmpty());
}
