// The matrix filter's Run against GraphicsMagick's 5x5 convolution of the same
// picture, and one Bitone preview step (the reduced copy in, the threshold,
// the picture out) against GraphicsMagick's threshold of that copy alone.
#include <benchmark/benchmark.h>

#include "BenchPicture.h"
#include "imaging/MagickBridge.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/MatrixFilter.h"

namespace ops = imaging::operations;

namespace {

// Every one of the 25 taps weighs: the dearest kernel (Contour's).
ops::MatrixFilter fullKernel() {
    ops::MatrixFilter k;
    // The weights add up to 2, so with the scale factor of 0.5 they come to 1 and a flat area
    // keeps its brightness.
    k.Matrix = {-1, -2, -3, -2, -1, -2, 2,  5,  2,  -1, -3, 5, 5,
                5,  -3, -2, 2,  5,  2,  -2, -1, -2, -3, -2, -1};
    k.ScaleFactor = 0.5;
    return k;
}

void BM_Baseline_GM_Convolve5x5(benchmark::State& state) {
    // Converted once, before the loop, so the bridge's work stays out of the measured time.
    static const Magick::Image source = imaging::toMagick(benchPicture());
    const ops::MatrixFilter k = fullKernel();
    double kernel[25];
    // The convolve call below takes bare weights and no scale, so the factor is folded in here: a
    // weight of 5 becomes 2.5 and -3 becomes -1.5.
    for (int i = 0; i < 25; ++i) kernel[i] = double(k.Matrix[size_t(i)]) * k.ScaleFactor;
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image image = source;
        image.modifyImage();
        {
            // Fetching and syncing one pixel makes the image take its own copy of the shared
            // pixels while the clock is paused; otherwise the convolution's time would include
            // that copy.
            Magick::Pixels view(image);
            view.get(0, 0, 1, 1);
            view.sync();
        }
        state.ResumeTiming();
        image.convolve(5, kernel);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Baseline_GM_Convolve5x5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatrixFilter_Run25Taps(benchmark::State& state) {
    const ops::MatrixFilter k = fullKernel();
    for (auto _ : state) {
        QImage out = ops::apply(benchPicture(), k);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel("vs BM_Baseline_GM_Convolve5x5<=0.5");
}
BENCHMARK(BM_MatrixFilter_Run25Taps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Bitone dialog's reduced copy: 300 pixels wide.
const QImage& bitoneCopy() {
    // The 6000x4000 picture and 300x200 are both 3:2, so ignoring the aspect ratio distorts
    // nothing.
    static const QImage copy =
        benchPicture().scaled(300, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return copy;
}

void BM_Baseline_GM_BitoneCopyThreshold(benchmark::State& state) {
    static const Magick::Image source = imaging::toMagick(bitoneCopy());
    for (auto _ : state) {
        // Copied with the clock running, unlike in the convolution baseline, so duplicating the
        // shared pixels on the first write counts here.
        Magick::Image image = source;
        image.threshold(imaging::levelToQuantum(100));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Baseline_GM_BitoneCopyThreshold)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Bitone_PreviewStep(benchmark::State& state) {
    ops::Bitone basic;
    // Must stay the same level as the baseline's 100, or the two would do different work.
    basic.Threshhold = 100;
    for (auto _ : state) {
        QImage out = ops::apply(bitoneCopy(), basic);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel("vs BM_Baseline_GM_BitoneCopyThreshold<=2");
}
BENCHMARK(BM_Bitone_PreviewStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
