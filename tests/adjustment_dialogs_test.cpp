// The tone dialogs (Brightness and Contrast, Gain and Bias, Sharpen) as their
// commands use them; what every preview dialog promises is checked by the
// dialog contract test.
#include <QPushButton>
#include <QSlider>
#include <functional>

#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"
#include "imaging/effects/Effects.h"
#include "support/MainWindowFixture.h"

namespace fx = imaging::effects;
namespace ops = imaging::operations;

namespace {

QImage varied(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, qRgb((x * 9) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return p;
}

class AdjustmentDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winBrightContrast>::destroy();
        DefaultInstance<winGainBias>::destroy();
        DefaultInstance<winSharpen>::destroy();
        MainWindowFixture::TearDown();
    }
    void open(const QImage& picture) {
        placePicture(picture);
        window->ShowTakenInPicture();
    }
    // Runs a menu command whose dialog gets `setUp` and then OK; returns the
    // preview the dialog showed last.
    template <class Dialog>
    QImage runWithOk(const char* item, std::function<void(Dialog&)> setUp) {
        QImage preview;
        ui->onModal = [&](QDialog& shown) {
            auto& dialog = dynamic_cast<Dialog&>(shown);
            setUp(dialog);
            dialog.waitForPreview();
            preview = dialog.Canvas2()->picture();
            dialog.btnOK()->click();
            return dialog.result();
        };
        window->chooseMenuItem(item);
        return preview;
    }
};

// On a picture that fits the canvas the preview is the result itself: the
// command runs the very function the dialog previewed, with what it handed back.
TEST_F(AdjustmentDialogTest, OkAppliesExactlyWhatThePreviewShowed) {
    const QImage start = varied(60, 40);

    open(start);
    const QImage bc = runWithOk<winBrightContrast>("ImageBrightnessandContrast", [](auto& d) {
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

    open(start);
    const QImage gb =
        runWithOk<winGainBias>("ImageBiasGain", [](auto& d) { d.gainSlider()->setValue(80); });
    EXPECT_EQ(stored<ops::GainBias>().GainValue, 80);
    EXPECT_EQ(stored<ops::GainBias>().BiasValue, 50);
    EXPECT_EQ(window->picture(), gb);
    EXPECT_NE(window->picture(), start);

    open(start);
    const QImage sharp = runWithOk<winSharpen>("ImageSharpen", [](auto& d) {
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
        placePicture(varied(c.picture.width(), c.picture.height()));
        DefaultInstance<winBrightContrast>::destroy();
        auto& bc = DefaultInstance<winBrightContrast>::get();
        EXPECT_EQ(bc.Canvas1()->picture().size(), c.brightContrast) << c.picture.width();
        EXPECT_FALSE(bc.Canvas2()->picture().isNull());
        DefaultInstance<winGainBias>::destroy();
        auto& gb = DefaultInstance<winGainBias>::get();
        EXPECT_EQ(gb.Canvas1()->picture().size(), c.gainBias) << c.picture.width();
        EXPECT_FALSE(gb.Canvas2()->picture().isNull());
    }
    // A 2 x 5000 picture is shown 1 x 283: the blur's radius shrinks by the
    // height's reduction, the stronger one, not by the width's.
    placePicture(varied(2, 5000));
    auto& blur = DefaultInstance<winBlur>::get();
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
    const QImage thin = varied(1, 40);
    open(thin);
    runWithOk<winSharpen>("ImageSharpen", [](auto&) {});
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
        placePicture(varied(60, 40));
        DefaultInstance<FailingPreviewDialog>::destroy();
        auto& dialog = DefaultInstance<FailingPreviewDialog>::get();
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
