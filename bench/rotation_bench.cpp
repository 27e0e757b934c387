// Free rotation: one preview step of its dialog (the whole picture turned and
// reduced, for the record beside GraphicsMagick turning the reduced copy
// alone), and the whole 6000x4000 picture turned by 30 degrees with the peak
// resident memory it needs.
#include <benchmark/benchmark.h>

#include <QSlider>
#include <fstream>
#include <string>

#include "BenchPicture.h"
#include "BenchViewer.h"
#include "app/DefaultInstance.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "imaging/MagickBridge.h"

namespace {

namespace ops = imaging::operations;

class RotationStep : public winFreeRotation {
public:
    void step() {
        Modify();
        waitForPreview();
    }
    const QImage& source() const { return m_PictureSource; }
};

RotationStep& openRotation(int degrees) {
    placeBenchPicture(benchPicture());
    DefaultInstance<RotationStep>::destroy();
    RotationStep& dialog = DefaultInstance<RotationStep>::get();
    dialog.sldRotation()->setValue(degrees);
    dialog.waitForPreview();
    return dialog;
}

// The process's peak resident memory in MB since the last reset.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void resetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

static void BM_Baseline_MagickRotateReducedCopy(benchmark::State& state) {
    const QImage reduced = openRotation(30).source();
    DefaultInstance<RotationStep>::destroy();
    for (auto _ : state) {
        const QImage turned = imaging::withMagick(reduced, [](Magick::Image& image) {
            image.backgroundColor(Magick::ColorRGB(1.0, 1.0, 1.0));
            image.rotate(30);
        });
        benchmark::DoNotOptimize(turned.constBits());
    }
}
BENCHMARK(BM_Baseline_MagickRotateReducedCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_FreeRotation30(benchmark::State& state) {
    RotationStep& dialog = openRotation(30);
    for (auto _ : state) dialog.step();
    state.SetLabel("");
    DefaultInstance<RotationStep>::destroy();
}
BENCHMARK(BM_PreviewStep_FreeRotation30)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The whole picture turned by `turn`, with the process's peak resident memory
// while it works (the picture itself, about 96 MB, included).
template <class Turn>
void wholePicture(benchmark::State& state, Turn turn) {
    const QImage& picture = benchPicture();
    double peak = 0;
    for (auto _ : state) {
        resetPeakResident();
        benchmark::DoNotOptimize(turn(picture).constBits());
        peak = std::max(peak, peakResidentMB());
    }
    state.counters["peak_MB"] = peak;
}

static void BM_Baseline_MagickRotate30_WholePicture(benchmark::State& state) {
    wholePicture(state, [](const QImage& picture) {
        return imaging::withMagick(picture, [](Magick::Image& image) { image.rotate(30); });
    });
}
BENCHMARK(BM_Baseline_MagickRotate30_WholePicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

static void BM_FreeRotation30_WholePicture(benchmark::State& state) {
    wholePicture(state,
                 [](const QImage& picture) { return ops::apply(picture, ops::FreeRotation{30}); });
    state.SetLabel("vs BM_Baseline_MagickRotate30_WholePicture<=1.3, peak_MB<1024");
}
BENCHMARK(BM_FreeRotation30_WholePicture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
