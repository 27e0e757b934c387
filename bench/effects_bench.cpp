// Our effects kit against GraphicsMagick's nearest operation, point effects
// against a plain copy, the GraphicsMagick-routed commands' work (picture in,
// operation, picture out) against the bare operation, and the commands moved to
// our own code against GraphicsMagick's operation. Every benchmark of ours
// names its baselines and the ratio it must keep in its label, which
// scripts/bench turns into the ratio table.
#include <benchmark/benchmark.h>

#include <functional>

#include "BenchPicture.h"
#include "imaging/EdgeEnhance.h"
#include "imaging/MagickBridge.h"
#include "imaging/NormalizeLevels.h"
#include "imaging/QuickCommands.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/Despeckle.h"
#include "imaging/operations/Emboss.h"
#include "imaging/operations/Enhance.h"
#include "imaging/operations/MedianFilter.h"

namespace fx = imaging::effects;
namespace ops = imaging::operations;

namespace {

const Magick::Image& benchMagick() {
    static const Magick::Image image = imaging::toMagick(benchPicture());
    return image;
}

// Times `op` on a fresh, unshared copy of the picture as a GraphicsMagick image.
void runMagick(benchmark::State& state, const std::function<void(Magick::Image&)>& op) {
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image image = benchMagick();
        // A private copy of the pixels, made outside the timing: GraphicsMagick
        // would otherwise copy the shared pixels on the operation's first write.
        image.modifyImage();
        {
            Magick::Pixels view(image);
            view.get(0, 0, 1, 1);
            view.sync();
        }
        state.ResumeTiming();
        op(image);
        benchmark::DoNotOptimize(image);
    }
}

template <class Params>
void runKit(benchmark::State& state, const Params& params, const char* label) {
    for (auto _ : state) {
        QImage out = fx::apply(benchPicture(), params);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel(label);
}

// A GraphicsMagick-routed command's work: picture to image, operation, back.
void runCommand(benchmark::State& state, const std::function<void(Magick::Image&)>& op,
                const char* label) {
    for (auto _ : state) {
        Magick::Image image = imaging::toMagick(benchPicture());
        op(image);
        QImage out = imaging::fromMagick(image);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel(label);
}

const double kSepia[] = {0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131};
const double kSharpen[] = {0, -2 / 3.0, 0, -2 / 3.0, 11 / 3.0, -2 / 3.0, 0, -2 / 3.0, 0};

// --- GraphicsMagick's operations, bare ---
#define GM_BASELINE(Name, body)                               \
    void BM_Baseline_GM_##Name(benchmark::State& state) {     \
        runMagick(state, [](Magick::Image& image) { body; }); \
    }                                                         \
    BENCHMARK(BM_Baseline_GM_##Name)                          \
        ->Unit(benchmark::kMillisecond)                       \
        ->UseRealTime()                                       \
        ->MinWarmUpTime(0.3);

GM_BASELINE(GaussianBlur, image.gaussianBlur(30, 10))
GM_BASELINE(ModulateBrightness, image.modulate(120, 100, 100))
GM_BASELINE(Contrast, image.contrast(1))
GM_BASELINE(Normalize, image.normalize())
GM_BASELINE(Equalize, image.equalize())
GM_BASELINE(Gamma, image.gamma(1.5))
GM_BASELINE(ModulateGrey, image.modulate(100, 0, 100))
GM_BASELINE(Negate, image.negate(false))
GM_BASELINE(ColorMatrixSepia, image.colorMatrix(3, kSepia))
GM_BASELINE(Convolve3x3, image.convolve(3, kSharpen))
GM_BASELINE(OilPaint, image.oilPaint(3))
GM_BASELINE(OilPaint5, image.oilPaint(5))  // the oil paint dialog's largest brush
GM_BASELINE(Level, image.level(imaging::levelToQuantum(20), imaging::levelToQuantum(230), 1.2))
GM_BASELINE(Flip, image.flip())
GM_BASELINE(Flop, image.flop())
GM_BASELINE(Rotate90, image.rotate(90))
GM_BASELINE(Despeckle, image.despeckle())
GM_BASELINE(Median2, image.medianFilter(2))
GM_BASELINE(Median3, image.medianFilter(3))
GM_BASELINE(Median4, image.medianFilter(4))
GM_BASELINE(Median5, image.medianFilter(5))
GM_BASELINE(Edge1, image.edge(1))
GM_BASELINE(Edge3, image.edge(3))
GM_BASELINE(Emboss, image.emboss(0, 1))
GM_BASELINE(Enhance, image.enhance())
GM_BASELINE(Sharpen, image.sharpen(1, 1))
GM_BASELINE(Resize, image.resize(Magick::Geometry(3000, 2000)))
GM_BASELINE(Frame, image.frame(20, 20, 3, 3))
GM_BASELINE(Threshold, (image.colorSpace(Magick::GRAYColorspace), image.normalize(),
                        image.threshold(imaging::levelToQuantum(100)), image.depth(1)))
GM_BASELINE(AdaptiveThreshold, (image.colorSpace(Magick::GRAYColorspace), image.normalize(),
                                image.adaptiveThreshold(5, 5, imaging::levelToQuantum(20)),
                                image.negate(false), image.depth(1)))

// --- Our effects kit ---
#define KIT(Name, params, label)                  \
    void BM_Kit_##Name(benchmark::State& state) { \
        runKit(state, params, label);             \
    }                                             \
    BENCHMARK(BM_Kit_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);

KIT(GaussianBlur30, fx::GaussianBlur{30}, "vs BM_Baseline_GM_GaussianBlur<=0.5")
// The longest exact kernel (radius just under 15): the dearest small blur.
KIT(GaussianBlur14, fx::GaussianBlur{14.9}, "vs BM_Baseline_GM_GaussianBlur<=0.5")
KIT(Brightness, fx::Brightness{0.2},
    "vs BM_Baseline_GM_ModulateBrightness<=0.5 BM_Baseline_MemoryCopy<=4")
KIT(Contrast, fx::Contrast{0.3}, "vs BM_Baseline_GM_Contrast<=0.5 BM_Baseline_MemoryCopy<=4")
KIT(ContrastStretch, fx::ContrastStretch{}, "vs BM_Baseline_GM_Normalize<=0.5")
KIT(Equalize, fx::Equalize{}, "vs BM_Baseline_GM_Equalize<=0.5")
KIT(GainBias, (fx::GainBias{0.7, 0.4}), "vs BM_Baseline_GM_Gamma<=0.5 BM_Baseline_MemoryCopy<=4")
KIT(GreyScale, fx::GreyScale{}, "vs BM_Baseline_GM_ModulateGrey<=0.5 BM_Baseline_MemoryCopy<=4")
KIT(Invert, fx::Invert{}, "vs BM_Baseline_GM_Negate<=0.5 BM_Baseline_MemoryCopy<=4")
KIT(Sepia, fx::Sepia{0.6}, "vs BM_Baseline_GM_ColorMatrixSepia<=0.5 BM_Baseline_MemoryCopy<=4")
KIT(ConvolutionSharpen, (fx::Convolution{fx::Convolution::kSharpen, 0}),
    "vs BM_Baseline_GM_Convolve3x3<=0.5")
KIT(OilPaint3, (fx::OilPaint{3, 0.7}), "vs BM_Baseline_GM_OilPaint<=0.5")
// The largest brush with the least smoothness (the most intensity classes).
KIT(OilPaint5, (fx::OilPaint{5, 0.04}), "vs BM_Baseline_GM_OilPaint5<=0.5")
KIT(Levels, ([] {
        fx::Levels l;
        l.all = {20, 230, 1.2, 0, 255};
        return l;
    }()),
    "vs BM_Baseline_GM_Level<=0.5 BM_Baseline_MemoryCopy<=4")

// --- The GraphicsMagick-routed commands' work ---
#define COMMAND(Name, body, baseline)                                           \
    void BM_Command_##Name(benchmark::State& state) {                           \
        runCommand(                                                             \
            state, [](Magick::Image& image) { body; }, "vs " baseline "<=1.3"); \
    }                                                                           \
    BENCHMARK(BM_Command_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);

COMMAND(Sharpen, image.sharpen(1, 1), "BM_Baseline_GM_Sharpen")
COMMAND(Resize, image.resize(Magick::Geometry(3000, 2000)), "BM_Baseline_GM_Resize")

// --- The commands that moved to our own pixel code, against GraphicsMagick's
// bare operation (the image already in its pixels) ---
#define OWN_WITHIN(Name, body, baseline, limit)                                      \
    void BM_Own_##Name(benchmark::State& state) {                                    \
        for (auto _ : state) {                                                       \
            QImage out = [](const QImage& picture) { return body; }(benchPicture()); \
            benchmark::DoNotOptimize(out.constBits());                               \
        }                                                                            \
        state.SetLabel("vs " baseline "<=" limit);                                   \
    }                                                                                \
    BENCHMARK(BM_Own_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);
#define OWN(Name, body, baseline) OWN_WITHIN(Name, body, baseline, "0.5")

OWN(Negative, fx::apply(picture, fx::Invert{}), "BM_Baseline_GM_Negate")
OWN(GrayScale, imaging::greyByLightness(picture), "BM_Baseline_GM_ModulateGrey")
OWN(VerticalFlip, imaging::flipVertical(picture), "BM_Baseline_GM_Flip")
OWN(HorizontalFlip, imaging::flipHorizontal(picture), "BM_Baseline_GM_Flop")
OWN(Rotate90, imaging::rotateQuarterTurns(picture, 1), "BM_Baseline_GM_Rotate90")
OWN(AddBorder, imaging::addFrame(picture, 20, 3, 3, qRgb(90, 120, 200)), "BM_Baseline_GM_Frame")
OWN(EdgeLow, imaging::edgeEnhance(picture, 1), "BM_Baseline_GM_Edge1")
OWN(EdgeHigh, imaging::edgeEnhance(picture, 3), "BM_Baseline_GM_Edge3")
OWN(Normalize, imaging::normalizeLevels(picture), "BM_Baseline_GM_Normalize")
// Ours works out the grey as well; the baselines' steps start from the picture.
OWN(Bitone, ops::apply(picture, (ops::Bitone{false, 100, 0, 0, 0})), "BM_Baseline_GM_Threshold")
// The Despeckle Large levels: a median whose work does not grow with the window.
OWN_WITHIN(DespeckleLarge1, ops::apply(picture, ops::MedianFilter{2}), "BM_Baseline_GM_Median2",
           "0.15")
OWN_WITHIN(DespeckleLarge2, ops::apply(picture, ops::MedianFilter{3}), "BM_Baseline_GM_Median3",
           "0.15")
OWN_WITHIN(DespeckleLarge3, ops::apply(picture, ops::MedianFilter{4}), "BM_Baseline_GM_Median4",
           "0.15")
OWN_WITHIN(DespeckleLarge4, ops::apply(picture, ops::MedianFilter{5}), "BM_Baseline_GM_Median5",
           "0.15")
OWN(Despeckle, ops::apply(picture, ops::Despeckle{}), "BM_Baseline_GM_Despeckle")
OWN(Emboss, ops::apply(picture, ops::Emboss{}), "BM_Baseline_GM_Emboss")
OWN(Enhance, ops::apply(picture, ops::Enhance{}), "BM_Baseline_GM_Enhance")
OWN(BitoneAdaptive, ops::apply(picture, (ops::Bitone{true, 0, 20, 5, 5})),
    "BM_Baseline_GM_AdaptiveThreshold")

}  // namespace

namespace {
// The bridge's two halves on their own, for reading the command ratios.
void BM_Bridge_ToMagick(benchmark::State& state) {
    for (auto _ : state) {
        Magick::Image image = imaging::toMagick(benchPicture());
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Bridge_ToMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);

void BM_Bridge_FromMagick(benchmark::State& state) {
    for (auto _ : state) {
        QImage out = imaging::fromMagick(benchMagick());
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_Bridge_FromMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.3);
}  // namespace
