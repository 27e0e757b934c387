// The tone dialogs (Brightness and Contrast, Gain and Bias, Sharpen) as their
// commands use them; what every preview dialog promises is checked by the
// dialog contract test.
#include <QSlider>

#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"
#include "imaging/effects/Effects.h"
#include "support/ParameterDialogFixture.h"
#include "support/PictureFixtures.h"

namespace fx = imaging::effects;
namespace ops = imaging::operations;

namespace {

using fixtures::pattern;

class AdjustmentDialogTest
    : public ParameterDialogFixture<winBrightContrast, winGainBias, winSharpen, winBlur> {
protected:
    void show(const QImage& picture) {
        placePicture(picture);
        window->ShowTakenInPicture();
    }
};

// On a picture that fits the canvas the preview is the result itself: the
// command runs the very function the dialog previewed, with what it handed back.
TEST_F(AdjustmentDialogTest, OkAppliesExactlyWhatThePreviewShowed) {
    const QImage start = pattern(60, 40);

    show(start);
    const QImage bc = runWith<winBrightContrast>("ImageBrightnessandContrast", [](auto& d) {
        d.sldBrightness()->setValue(120);
        d.sldContrast()->setValue(-80);
    });
    EXPECT_EQ(stored<ops::BrightnessContrast>().BrightnessValue, 120);
    EXPECT_EQ(stored<ops::BrightnessContrast>().ContrastValue, -80);
    EXPECT_EQ(window->picture(), bc);
    // Brightness, then contrast on its result, as the two effects one after the other.
    EXPECT_EQ(window->picture(),
              fx::apply(fx::apply(start, fx::Brightness{0.12}), fx::Contrast{-0.08}));
    EXPECT_EQ(window->undoPicture(), start);

    show(start);
    const QImage gb =
        runWith<winGainBias>("ImageBiasGain", [](auto& d) { d.gainSlider()->setValue(80); });
    EXPECT_EQ(stored<ops::GainBias>().GainValue, 80);
    EXPECT_EQ(stored<ops::GainBias>().BiasValue, 50);
    EXPECT_EQ(window->picture(), gb);
    EXPECT_NE(window->picture(), start);

    show(start);
    const QImage sharp = runWith<winSharpen>("ImageSharpen", [](auto& d) {
        d.sigmaSlider()->setValue(137);
        d.radiusSlider()->setValue(250);
    });
    EXPECT_DOUBLE_EQ(stored<ops::Sharpen>().sigma, 1.37);
    EXPECT_DOUBLE_EQ(stored<ops::Sharpen>().radius, 2.5);
    EXPECT_EQ(window->picture(), sharp);
    EXPECT_NE(window->picture(), start);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

TEST_F(AdjustmentDialogTest, ThePictureIsFittedToEachDialogsCanvasAndDistancesScaleByBothSides) {
    struct Case {
        QSize picture, brightContrast, gainBias;
    };
    const Case cases[] = {
        {{640, 480}, {300, 225}, {295, 221}},
        {{1920, 1080}, {300, 168}, {295, 165}},
        {{200, 100}, {200, 100}, {200, 100}},
        {{301, 283}, {300, 282}, {292, 275}},
        {{1, 1}, {1, 1}, {1, 1}},
        {{1, 5000}, {1, 283}, {1, 275}},
    };
    for (const Case& c : cases) {
        const QImage picture = pattern(c.picture.width(), c.picture.height());
        auto& bc = open<winBrightContrast>(picture);
        EXPECT_EQ(bc.Canvas1()->picture().size(), c.brightContrast) << c.picture.width();
        EXPECT_FALSE(bc.Canvas2()->picture().isNull());
        auto& gb = open<winGainBias>(picture);
        EXPECT_EQ(gb.Canvas1()->picture().size(), c.gainBias) << c.picture.width();
        EXPECT_FALSE(gb.Canvas2()->picture().isNull());
    }
    // A 2 x 5000 picture is shown 1 x 283: the blur's radius shrinks by the
    // height's reduction, the stronger one, not by the width's.
    auto& blur = open<winBlur>(pattern(2, 5000));
    EXPECT_EQ(blur.Canvas1()->picture().size(), QSize(1, 283));
    EXPECT_DOUBLE_EQ(blur.previewParameters().radius, 30 * (283.0 / 5000));
    EXPECT_DOUBLE_EQ(stored<ops::Blur>().radius, 30.0);  // handed back unscaled
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

// A preview the library cannot compute says so once, however often the user
// moves a slider, and keeps the last good preview.
class FailingSharpen : public winSharpen {
public:
    static PreviewDialogDesign<Params>& failingDesign() {
        static PreviewDialogDesign<Params> design = [] {
            PreviewDialogDesign<Params> d = winSharpen::design();
            d.preview = [](const QImage& reduced, const Params& p) -> QImage {
                if (p.radius > 1.5) throw std::runtime_error("width or height exceeds limit");
                return ops::apply(reduced, p);
            };
            return d;
        }();
        return design;
    }
};

class FailingPreviewDialog : public ParameterDialog<ops::Sharpen> {
public:
    FailingPreviewDialog() : ParameterDialog(FailingSharpen::failingDesign()) {}
    QSlider* radiusSlider() const { return control<QSlider>(QStringLiteral("radiusSlider")); }
};

// A picture too small for Sharpen fails in the preview and again in the
// command: the user is told once.
TEST_F(AdjustmentDialogTest, AFailureThePreviewToldOfIsNotToldAgainByTheCommand) {
    const QImage thin = pattern(1, 40);
    show(thin);
    runWith<winSharpen>("ImageSharpen", [](auto&) {});
    EXPECT_EQ(ui->messages,
              QStringList{"Error processing image: The picture is too small for this filter: it "
                          "needs several pixels in each direction."});
    EXPECT_EQ(window->picture(), thin);
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
}

TEST_F(AdjustmentDialogTest, AFailingPreviewIsReportedOnceAndKeepsTheLastPreview) {
    for (PreviewWork work : {PreviewWork::Background, PreviewWork::Immediate}) {
        FailingSharpen::failingDesign().work = work;
        ui->messages.clear();
        auto& dialog = open<FailingPreviewDialog>(pattern(60, 40));
        dialog.waitForPreview();
        const QImage good = dialog.Canvas2()->picture();
        ASSERT_FALSE(good.isNull());
        for (int radius : {200, 300, 400}) {
            dialog.radiusSlider()->setValue(radius);
            dialog.waitForPreview();
        }
        EXPECT_EQ(ui->messages,
                  QStringList{"Error processing image: width or height exceeds limit"});
        EXPECT_EQ(dialog.Canvas2()->picture(), good);
        dialog.radiusSlider()->setValue(120);  // back within what works
        dialog.waitForPreview();
        EXPECT_NE(dialog.Canvas2()->picture(), good);
        EXPECT_EQ(ui->messages.size(), 1);
        DefaultInstance<FailingPreviewDialog>::destroy();
    }
}

}  // namespace
