// One preview step of a parameter dialog on its reduced copy (the 6000x4000
// picture fitted to the 320x283 canvas), against a plain copy of that copy:
// at radius 0 the step is all framework (controls read, parameters built,
// effect called, canvas updated), which must stay within a few copies.
#include <benchmark/benchmark.h>

#include <QSlider>

#include "BenchPicture.h"
#include "app/DefaultInstance.h"
#include "app/winImageViewer.h"
#include "dialogs/adjust/winBlur.h"

namespace {

class BlurStep : public winBlur {
public:
    void step() { Modify(); }
    const QImage& source() const { return m_PictureSource; }
};

BlurStep& openBlur(int radius) {
    DefaultInstance<winImageViewer>::get().doc().mypict = benchPicture();
    DefaultInstance<BlurStep>::destroy();
    BlurStep& dialog = DefaultInstance<BlurStep>::get();
    dialog.slRadius()->setValue(radius);
    return dialog;
}

void previewStep(benchmark::State& state, int radius, const char* label) {
    BlurStep& dialog = openBlur(radius);
    for (auto _ : state) dialog.step();
    state.SetLabel(label);
    DefaultInstance<BlurStep>::destroy();
}

}  // namespace

static void BM_Baseline_PreviewCopy(benchmark::State& state) {
    const QImage reduced = openBlur(0).source();
    for (auto _ : state) benchmark::DoNotOptimize(reduced.copy().constBits());
    DefaultInstance<BlurStep>::destroy();
}
BENCHMARK(BM_Baseline_PreviewCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_BlurRadius0(benchmark::State& state) {
    previewStep(state, 0, "vs BM_Baseline_PreviewCopy<=3");
}
BENCHMARK(BM_PreviewStep_BlurRadius0)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_BlurRadius30(benchmark::State& state) {
    previewStep(state, 30, "");
}
BENCHMARK(BM_PreviewStep_BlurRadius30)->Unit(benchmark::kMicrosecond)->UseRealTime();
