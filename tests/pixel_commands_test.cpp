#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>

#include "canvas/CustomCanvas.h"
#include "commands/PixelRoutineCommands.h"
#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/Posterize.h"
#include "support/LocaleScope.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

using fixtures::filled;

}  // namespace

class PixelCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // The parameter dialogs open at the stored values; OK hands them back as they are.
        ui->onModal = [](QDialog& dialog) {
            if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))) ok->click();
            return dialog.result();
        };
    }
    void setPicture(const QImage& picture) {
        placePicture(picture);
        window->Redisplay(1.0);
    }
};

TEST_F(PixelCommandsTest, MenuItemsRunTheirRoutinesWithStoredParameters) {
    struct Case {
        const char* item;
        QRgb in, out;
    } cases[] = {
        {"ColorAWB", qRgb(200, 100, 50), qRgb(116, 116, 116)},
        {"ColorPosterize", qRgb(255, 255, 255), qRgb(255, 255, 255)},  // level 128
        {"PencilSketchGray", qRgb(200, 100, 50), qRgb(255, 255, 255)},
        {"PencilSketchColor", qRgb(200, 200, 200), qRgb(255, 255, 255)},
        {"ImagePrismEffect", qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"OrientationDeskew", qRgb(255, 255, 255), qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        const QImage before = filled(30, 20, c.in);
        setPicture(before);
        window->Canvas1()->setZoomFactor(2.0);
        EXPECT_TRUE(window->chooseMenuItem(c.item)) << c.item;
        EXPECT_EQ(window->picture().pixel(10, 10), c.out) << c.item;
        EXPECT_EQ(window->picture().size(), QSize(30, 20)) << c.item;
        EXPECT_EQ(window->undoPicture(), before) << c.item;
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window)) << c.item;
        EXPECT_TRUE(ui->messages.isEmpty()) << c.item;
    }
}

TEST_F(PixelCommandsTest, StoredParametersAreUsed) {
    setPicture(filled(4, 4, qRgb(100, 150, 200)));
    stored<imaging::posterize::Params>().PosterizeLevel = 2;
    window->chooseMenuItem("ColorPosterize");
    EXPECT_EQ(window->picture().pixel(0, 0), qRgb(0, 255, 255));

    setPicture(filled(4, 4, qRgb(255, 255, 255)));
    stored<imaging::awb::Params>().brightnessOffset = -100;
    window->chooseMenuItem("ColorAWB");
    EXPECT_EQ(window->picture().pixel(0, 0), qRgb(155, 155, 155));
}

TEST_F(PixelCommandsTest, DeskewShowsTheResultAtFullSize) {
    setPicture(filled(50, 40, qRgb(255, 255, 255)));
    window->sldZoom()->setValue(250);
    window->chooseMenuItem("OrientationDeskew");
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.0);
    EXPECT_EQ(window->lblZoom()->text(), "100%");
    EXPECT_EQ(window->imageSize().width(), 50);
}

TEST_F(PixelCommandsTest, MissingPictureMessages) {
    placePicture(QImage());
    window->chooseMenuItem("ColorAWB");
    window->chooseMenuItem("OrientationDeskew");
    window->chooseMenuItem("PencilSketchGray");
    EXPECT_EQ(ui->messages, QStringList({"Error: mypict is empty.", "No input image provided.",
                                         "No input image provided."}));
    EXPECT_TRUE(window->picture().isNull());
    EXPECT_TRUE(window->undoPicture().isNull());
}

TEST_F(PixelCommandsTest, HistogramTakesTheLevelsResultAtOk) {
    const QImage before = filled(8, 8, qRgb(10, 10, 10));
    const QImage levels = filled(8, 8, qRgb(90, 90, 90));
    setPicture(before);

    // The levels dialog cancelled: nothing happens.
    ui->onModal = nullptr;  // the recording UI rejects it
    window->chooseMenuItem("ImageHistogram");
    EXPECT_EQ(window->picture(), before);
    EXPECT_TRUE(window->undoPicture().isNull());

    auto dialog = [&](bool ok) {
        return [&levels, ok](ViewerHost& w) {
            w.levelsResult() = levels;
            w.setModalResult(ok ? 1 : 0);
            return ok;
        };
    };
    runImageCommand(*window, commands::histogram(dialog(false)));
    EXPECT_EQ(window->picture(), before);
    runImageCommand(*window, commands::histogram(dialog(true)));
    EXPECT_EQ(window->picture(), levels);
    EXPECT_EQ(window->undoPicture(), before);

    placePicture(QImage());
    runImageCommand(*window, commands::histogram(dialog(true)));
    EXPECT_EQ(ui->messages, QStringList{"No input image provided."});
}

// --- Information commands ---

TEST_F(PixelCommandsTest, AspectRatioInLowestTermsNeverGrouped) {
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        int w, h;
        const char* text;
    } cases[] = {
        {1920, 1080, "The image has an aspect ratio of 16:9"},
        {1001, 1000, "The image has an aspect ratio of 1001:1000"},
        {1, 1, "The image has an aspect ratio of 1:1"},
        {300, 300, "The image has an aspect ratio of 1:1"},
    };
    for (const Case& c : cases) {
        setPicture(filled(c.w, c.h, qRgb(0, 0, 0)));
        ui->messages.clear();
        window->chooseMenuItem("ImageInfoAspectRatio");
        EXPECT_EQ(ui->messages, QStringList{c.text});
    }
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(PixelCommandsTest, CountsGroupedUnderTheCurrentLocale) {
    // 127 x 9721 = 1234567 pixels; two colours.
    QImage picture = filled(127, 9721, qRgb(1, 2, 3));
    picture.setPixel(5, 5, qRgba(9, 9, 9, 0));
    picture.setPixel(6, 6, qRgba(9, 9, 9, 255));
    setPicture(picture);
    const QImage undo = window->undoPicture();
    struct Case {
        QLocale locale;
        const char* pixels;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1,234,567"},
        {QLocale(QLocale::German, QLocale::Germany), "1.234.567"},
        {QLocale::c(), "1,234,567"},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        ui->messages.clear();
        window->chooseMenuItem("ImageInfoNumberofPixels");
        window->chooseMenuItem("ImageInfoUniqueColors");
        EXPECT_EQ(ui->messages,
                  QStringList({QStringLiteral("The image contains %1 total pixels.").arg(c.pixels),
                               "The image contains 2 unique colors."}));
    }
    EXPECT_EQ(window->picture(), picture);
    EXPECT_EQ(window->undoPicture(), undo);
}

TEST_F(PixelCommandsTest, HiddenBitDepthAndSinglePixel) {
    setPicture(filled(1, 1, qRgb(4, 5, 6)));
    window->chooseMenuItem("ImageInfoBitDepth");
    window->chooseMenuItem("ImageInfoNumberofPixels");
    window->chooseMenuItem("ImageInfoUniqueColors");
    EXPECT_EQ(ui->messages, QStringList({"The image bit depth is: 32 bits per channel",
                                         "The image contains 1 total pixels.",
                                         "The image contains 1 unique colors."}));
}
