/*
 * Drives the blur dialog through its own widgets and checks what it shows, stores and reports. The
 * tests place a picture in the main window, take a fresh dialog and move its slider or leave it by
 * a button, Escape or the close box. The outcome is read outside the dialog, from the stored Blur
 * radius and the window's modal result. Opening already writes the radius, so a value meant to be
 * overwritten has to be stored before openWith.
 */
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "dialogs/adjust/winBlur.h"
#include "imaging/effects/Effects.h"
#include "support/MainWindowFixture.h"

namespace {

class BlurDialogTest : public MainWindowFixture {
protected:
    // The dialog goes first, while the main window fixture still stands; a test that presses no
    // button leaves it alive.
    void TearDown() override {
        DefaultInstance<winBlur>::destroy();
        MainWindowFixture::TearDown();
    }
    // Drops any earlier instance so that get() builds a new dialog with its design values, and
    // places the picture before that, so the dialog opens on it.
    winBlur& openWith(const QImage& picture) {
        DefaultInstance<winBlur>::destroy();
        placePicture(picture);
        return DefaultInstance<winBlur>::get();
    }
    static QImage picture(int w, int h) {
        QImage p(w, h, QImage::Format_ARGB32);
        // Neighbouring pixels differ, so a blur shows; one flat colour would look the same at any
        // radius. Values wrap at 256: pixel (300, 10) gets red 44 and green 10.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        return p;
    }
};

}  // namespace

TEST_F(BlurDialogTest, OpensWithItsDesignValuesAndWritesTheRadius) {
    // 77 is not the design value, so the 30 read back below must have been written by opening the
    // dialog.
    stored<imaging::operations::Blur>().radius = 77;
    winBlur& blur = openWith(picture(200, 150));
    EXPECT_EQ(blur.windowTitle(), "Vexlo Image Viewer - Blur");
    EXPECT_EQ(blur.size(), QSize(667, 428));
    EXPECT_EQ(blur.slRadius()->value(), 30);
    EXPECT_EQ(blur.slRadius()->minimum(), 0);
    EXPECT_EQ(blur.slRadius()->maximum(), 100);
    EXPECT_EQ(blur.GroupBox1()->title(), "Gaussian Blur");
    EXPECT_EQ(blur.lblRadius()->text(), "Radius:");
    EXPECT_EQ(blur.btnOK()->text(), "OK");
    EXPECT_EQ(blur.btnCancel()->text(), "Cancel");
    EXPECT_DOUBLE_EQ(stored<imaging::operations::Blur>().radius, 30.0);
    EXPECT_FALSE(blur.isVisible());  // the command shows it modally
    // A picture that fits is shown as it is, and previewed blurred.
    EXPECT_EQ(blur.Canvas1()->picture(), window->picture());
    EXPECT_EQ(blur.Canvas2()->picture(),
              imaging::effects::apply(window->picture(), imaging::effects::GaussianBlur{30}));
}

TEST_F(BlurDialogTest, LargePicturesAreReducedToFitWithEverySideAtLeastOne) {
    struct Case {
        QSize picture, shown;
    };
    // One factor serves both sides and fractions are dropped: 1000 x 283 shrinks by 0.32, so 90.56
    // becomes 90. For 100000 x 3 the height would be 0.0096 and is raised to 1.
    const Case cases[] = {{{640, 480}, {320, 240}},
                          {{1000, 283}, {320, 90}},
                          {{283, 1000}, {80, 283}},
                          {{100000, 3}, {320, 1}},
                          {{320, 283}, {320, 283}}};
    for (const Case& c : cases)
        EXPECT_EQ(winBlur::fitToCanvas(c.picture, QSize(320, 283)), c.shown)
            << c.picture.width() << "x" << c.picture.height();
    winBlur& blur = openWith(picture(6400, 4));
    EXPECT_EQ(blur.Canvas1()->picture().size(), QSize(320, 1));
    EXPECT_EQ(blur.Canvas2()->picture().size(), QSize(320, 1));
}

TEST_F(BlurDialogTest, SliderUpdatesOnlyThePreview) {
    winBlur& blur = openWith(picture(640, 480));
    const QImage before = blur.Canvas1()->picture();
    const QImage firstPreview = blur.Canvas2()->picture();
    blur.slRadius()->setValue(0);
    EXPECT_EQ(blur.Canvas1()->picture(), before);
    EXPECT_EQ(blur.Canvas2()->picture(), before);  // radius 0 shows the picture unblurred
    blur.slRadius()->setValue(100);
    EXPECT_NE(blur.Canvas2()->picture(), firstPreview);
    EXPECT_DOUBLE_EQ(stored<imaging::operations::Blur>().radius, 30.0);  // written only at OK
}

TEST_F(BlurDialogTest, OkCancelEscapeAndCloseBoxReportThroughModalResult) {
    struct Case {
        const char* how;
        int modalResult;
        double radius;
    };
    // The slider is moved to 42 in each round but only OK stores it. The rounds after OK still
    // expect 30, because opening the dialog writes the design value again.
    const Case cases[] = {{"ok", 1, 42}, {"cancel", 0, 30}, {"escape", 0, 30}, {"close", 0, 30}};
    for (const Case& c : cases) {
        winBlur& blur = openWith(picture(50, 50));
        window->setModalResult(c.modalResult ? 0 : 1);  // the opposite, left by someone else
        // Without this the isVisible check below would pass for a dialog that was never on screen.
        blur.show();
        blur.slRadius()->setValue(42);
        const std::string how = c.how;
        if (how == "ok") blur.btnOK()->click();
        if (how == "cancel") blur.btnCancel()->click();
        if (how == "escape") {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&blur, &esc);
        }
        if (how == "close") blur.close();
        EXPECT_EQ(window->modalResult(), c.modalResult) << c.how;
        EXPECT_DOUBLE_EQ(stored<imaging::operations::Blur>().radius, c.radius) << c.how;
        EXPECT_FALSE(blur.isVisible()) << c.how;
        EXPECT_EQ(DefaultInstance<winBlur>::existing(), nullptr) << c.how;
    }
}

TEST_F(BlurDialogTest, WithoutAPictureTheCanvasesStayEmptyAndOkStillReports) {
    winBlur& blur = openWith(QImage());
    EXPECT_TRUE(blur.Canvas1()->picture().isNull());
    EXPECT_TRUE(blur.Canvas2()->picture().isNull());
    blur.slRadius()->setValue(10);
    blur.btnOK()->click();
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_DOUBLE_EQ(stored<imaging::operations::Blur>().radius, 10.0);
}
