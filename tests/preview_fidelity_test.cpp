// What a preview dialog shows against what OK gives: the result reduced to the
// preview's size, on a picture whose fine detail a reduced copy loses. A
// dialog that previews the whole picture shows exactly that; Blur, which
// previews its reduced copy with the radius scaled, comes close.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"
#include "dialogs/bitone/winBitoneThreshold.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "dialogs/levels/winHistogram.h"
#include "dialogs/matrix/winMatrix.h"
#include "imaging/PictureMemory.h"
#include "support/MainWindowFixture.h"

namespace {

// Soft colour fields under thin lines, hatching, rings and grain: what a
// photograph of a fabric or a page of print holds.
QImage fineDetail(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    std::mt19937 random(7);
    const auto level = [](double v) { return std::clamp(int(v), 0, 255); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double stripe = (x + 2 * y) % 7 < 2 ? 45 : -20;
            const double hatch = (x % 11 == 0 || y % 13 == 0) ? -60 : 0;
            const double ring = std::fmod(std::hypot(x - w * 0.6, y - h * 0.4) / 3, 4) < 1 ? 50 : 0;
            const double d = stripe + hatch + ring + int(random() % 41) - 20;
            p.setPixel(x, y,
                       qRgb(level(128 + 90 * std::sin(5 * u + 1) * std::cos(3 * v) + d),
                            level(128 + 90 * std::sin(4 * v + 2 * u) + d * 0.8),
                            level(128 + 90 * std::cos(7 * u * v + 0.5) + d * 1.1)));
        }
    return p;
}

// The mean over pixels and colour channels of the level differences.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage p = imaging::asArgb32(a), q = imaging::asArgb32(b);
    double sum = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb s = p.pixel(x, y), t = q.pixel(x, y);
            sum += std::abs(qRed(s) - qRed(t)) + std::abs(qGreen(s) - qGreen(t)) +
                   std::abs(qBlue(s) - qBlue(t));
        }
    return sum / (3.0 * p.width() * p.height());
}

using Setting = std::vector<std::pair<const char*, int>>;

struct Outcome {
    QImage preview, result;  // the preview as shown, and what OK gives the picture
};

class PreviewFidelity : public MainWindowFixture {
public:
    // A dialog made from its table, its controls moved as a user would.
    template <class Dialog>
    Outcome table(const QImage& picture, const Setting& setting) {
        Dialog& dialog = open<Dialog>(picture);
        for (const auto& [name, value] : setting) {
            QWidget* control = dialog.template findChild<QWidget*>(QString::fromLatin1(name));
            if (auto* slider = qobject_cast<QSlider*>(control)) slider->setValue(value);
            if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(value != 0);
            if (auto* popup = qobject_cast<QComboBox*>(control)) popup->setCurrentIndex(value);
        }
        dialog.waitForPreview();
        const auto params = dialog.currentParameters();
        if constexpr (std::is_same_v<Dialog, winFreeRotation>)  // previewed on white
            return {dialog.Canvas2()->picture(),
                    imaging::operations::applyOnWhite(picture, params)};
        else
            return {dialog.Canvas2()->picture(), imaging::operations::apply(picture, params)};
    }

    // The levels dialog: input from, input to, output from, output to.
    Outcome levels(const QImage& picture, const Setting& setting) {
        winHistogram& dialog = open<winHistogram>(picture);
        HistogramControl& histo = *dialog.histo();
        histo.InputRange()->Minimum = uint8_t(setting.at(0).second);
        histo.InputRange()->Maximum = uint8_t(setting.at(1).second);
        histo.OutputRange()->Minimum = uint8_t(setting.at(2).second);
        histo.OutputRange()->Maximum = uint8_t(setting.at(3).second);
        histo.NotifyInputValueChanged();
        histo.NotifyOutputValueChanged();
        histo.NotifyUpdatePreview();
        dialog.waitForPreview();
        return {dialog.previewCanvas()->picture(), apply(picture, dialog.ranges())};
    }

    // The matrix dialog: an example kernel, run.
    Outcome matrix(const QImage& picture, const Setting& setting) {
        winMatrix& dialog = open<winMatrix>(picture);
        dialog.demo_pop()->setCurrentIndex(setting.at(0).second);
        dialog.btnRun()->click();
        dialog.waitForPreview();
        return {dialog.scr()->picture(), apply(picture, dialog.init_pmx())};
    }

private:
    template <class Dialog>
    Dialog& open(const QImage& picture) {
        DefaultInstance<Dialog>::destroy();
        placePicture(picture);
        return DefaultInstance<Dialog>::get();
    }
};

TEST_F(PreviewFidelity, EachPreviewLooksLikeTheResultReducedToItsSize) {
    using F = PreviewFidelity;
    struct Case {
        const char* name;
        Outcome (F::*run)(const QImage&, const Setting&);
        Setting setting;
        double within = 0;  // mean level difference allowed
    };
    const Case cases[] = {
        {"blur", &F::table<winBlur>, {}, 2.0},
        {"blur 5", &F::table<winBlur>, {{"slRadius", 5}}, 2.0},
        {"blur 100", &F::table<winBlur>, {{"slRadius", 100}}, 2.0},
        {"brightness and contrast", &F::table<winBrightContrast>, {}},
        {"bright, more contrast",
         &F::table<winBrightContrast>,
         {{"sldBrightness", 200}, {"sldContrast", 300}}},
        {"dark, most contrast",
         &F::table<winBrightContrast>,
         {{"sldBrightness", -300}, {"sldContrast", 600}}},
        {"gain and bias", &F::table<winGainBias>, {}},
        {"gain 20, bias 80", &F::table<winGainBias>, {{"gainSlider", 20}, {"biasSlider", 80}}},
        {"gain 90, bias 30", &F::table<winGainBias>, {{"gainSlider", 90}, {"biasSlider", 30}}},
        {"sharpen", &F::table<winSharpen>, {}},
        {"sharpen widest", &F::table<winSharpen>, {{"sigmaSlider", 200}, {"radiusSlider", 500}}},
        {"sharpen finest", &F::table<winSharpen>, {{"sigmaSlider", 50}, {"radiusSlider", 50}}},
        {"oil paint", &F::table<winOilPaint>, {}},
        {"oil paint 1, 4", &F::table<winOilPaint>, {{"sldBrushSize", 1}, {"sldSmoothness", 4}}},
        {"oil paint 5, 100", &F::table<winOilPaint>, {{"sldBrushSize", 5}, {"sldSmoothness", 100}}},
        {"convolution sharpen", &F::table<winConvolutionFilter>, {}},
        {"edge detect", &F::table<winConvolutionFilter>, {{"cmbConvolutionType", 2}}},
        {"mean removal", &F::table<winConvolutionFilter>, {{"cmbConvolutionType", 3}}},
        {"sepia", &F::table<winSepia>, {}},
        {"sepia 0", &F::table<winSepia>, {{"Slider1", 0}}},
        {"sepia 1000", &F::table<winSepia>, {{"Slider1", 1000}}},
        {"bitone", &F::table<winBitoneThreshold>, {}},
        {"adaptive bitone", &F::table<winBitoneThreshold>, {{"ckbAdaptiveThreshhold", 1}}},
        {"adaptive bitone 15 x 15",
         &F::table<winBitoneThreshold>,
         {{"ckbAdaptiveThreshhold", 1},
          {"sldAdaptiveThreshod", 0},
          {"sldNaborhoodWidth", 15},
          {"sldNaborhoodHeight", 15}}},
        {"free rotation", &F::table<winFreeRotation>, {}},
        {"free rotation 45", &F::table<winFreeRotation>, {{"sldRotation", 45}}},
        {"free rotation -90", &F::table<winFreeRotation>, {{"sldRotation", -90}}},
        {"levels", &F::levels, {{"in", 0}, {"in", 255}, {"out", 0}, {"out", 255}}},
        {"levels 100..150", &F::levels, {{"in", 100}, {"in", 150}, {"out", 0}, {"out", 255}}},
        {"levels 30..200 to 40..220",
         &F::levels,
         {{"in", 30}, {"in", 200}, {"out", 40}, {"out", 220}}},
        {"matrix sharpen", &F::matrix, {{"example", 0}}},
        {"matrix contour", &F::matrix, {{"example", 1}}},
        {"matrix relief", &F::matrix, {{"example", 3}}},
    };
    // Reduced about twice: a 3x3 kernel, a 5-pixel neighbourhood, a threshold
    // or a clipped tone on the reduced copy already looks unlike the result.
    const QImage picture = fineDetail(640, 480);
    for (const Case& c : cases) {
        const Outcome o = (this->*c.run)(picture, c.setting);
        ASSERT_FALSE(o.preview.isNull()) << c.name;
        const QImage reduced = PreviewDialogBase::reducedCopy(o.result, o.preview.size());
        EXPECT_LE(meanDifference(o.preview, reduced), c.within) << c.name;
    }
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

// The reduced copies' sizes as the dialogs' own tables give them: the smaller
// ratio, each side truncated, so a product that falls just short in doubles
// loses its pixel.
TEST(PreviewFit, ScaledByTheSmallerRatioAndTruncated) {
    struct Case {
        QSize picture, canvas, shown;
    };
    const Case cases[] = {
        {{1000, 500}, {300, 283}, {300, 150}},  {{640, 480}, {300, 283}, {300, 225}},
        {{301, 283}, {300, 283}, {300, 282}},   {{562, 100}, {300, 283}, {299, 53}},
        {{100, 552}, {300, 283}, {51, 282}},    {{300, 283}, {300, 283}, {300, 283}},
        {{200, 100}, {300, 283}, {200, 100}},   {{1000, 750}, {295, 295}, {295, 221}},
        {{543, 400}, {295, 295}, {294, 217}},   {{543, 543}, {295, 295}, {294, 294}},
        {{295, 600}, {295, 295}, {145, 295}},   {{529, 100}, {366, 366}, {365, 69}},
        {{1920, 1080}, {366, 366}, {366, 205}}, {{289, 100}, {200, 200}, {199, 69}},
        {{2, 5000}, {320, 283}, {1, 283}},      {{100000, 3}, {320, 283}, {320, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewDialogBase::fitToCanvas(c.picture, c.canvas), c.shown)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.canvas.width();
}

}  // namespace
