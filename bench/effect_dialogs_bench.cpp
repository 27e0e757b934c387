// One preview step of the oil paint, convolution and sepia dialogs on their
// reduced copies (the 6000x4000 picture fitted to their canvases), at their
// dearest settings, against a plain copy of that copy and against a frame.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QSlider>
#include <chrono>
#include <thread>

#include "BenchPicture.h"
#include "app/DefaultInstance.h"
#include "app/winImageViewer.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"

namespace {

template <class Dialog>
class Step : public Dialog {
public:
    void step() { this->Modify(); }
    const QImage& source() const { return this->m_PictureSource; }
};

template <class Dialog, class Set>
void previewStep(benchmark::State& state, Set set, const char* label,
                 const QImage& picture = benchPicture()) {
    DefaultInstance<winImageViewer>::get().doc().mypict = picture;
    DefaultInstance<Step<Dialog>>::destroy();
    Step<Dialog>& dialog = DefaultInstance<Step<Dialog>>::get();
    set(dialog);
    for (auto _ : state) dialog.step();
    state.SetLabel(label);
    DefaultInstance<Step<Dialog>>::destroy();
}

template <class Dialog>
void copyOfTheCopy(benchmark::State& state) {
    DefaultInstance<winImageViewer>::get().doc().mypict = benchPicture();
    DefaultInstance<Step<Dialog>>::destroy();
    const QImage reduced = DefaultInstance<Step<Dialog>>::get().source();
    for (auto _ : state) benchmark::DoNotOptimize(reduced.copy().constBits());
    DefaultInstance<Step<Dialog>>::destroy();
}

}  // namespace

// 295x196 and 350x233 copies.
static void BM_Baseline_PreviewCopy295(benchmark::State& state) {
    copyOfTheCopy<winOilPaint>(state);
}
BENCHMARK(BM_Baseline_PreviewCopy295)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_Baseline_PreviewCopy350(benchmark::State& state) {
    copyOfTheCopy<winSepia>(state);
}
BENCHMARK(BM_Baseline_PreviewCopy350)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One frame at 60 Hz: a preview within it keeps up with a dragged slider.
static void BM_Baseline_Frame(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16000));
}
BENCHMARK(BM_Baseline_Frame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);

// A picture that fits the canvas keeps the largest brush in the preview (a
// reduced one would reduce the brush too): the dearest preview there is.
static void BM_PreviewStep_OilPaint(benchmark::State& state) {
    static const QImage fits = benchPicture().copy(2000, 1500, 295, 295);
    previewStep<winOilPaint>(
        state,
        [](winOilPaint& d) {
            d.sldBrushSize()->setValue(5);
            d.sldSmoothness()->setValue(4);
        },
        "vs BM_Baseline_Frame<=1", fits);
}

static void BM_PreviewStep_OilPaintReduced(benchmark::State& state) {
    previewStep<winOilPaint>(
        state,
        [](winOilPaint& d) {
            d.sldBrushSize()->setValue(5);
            d.sldSmoothness()->setValue(4);
        },
        "vs BM_Baseline_PreviewCopy295<=3 BM_Baseline_Frame<=1");
}
BENCHMARK(BM_PreviewStep_OilPaintReduced)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PreviewStep_OilPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_ConvolutionSmooth(benchmark::State& state) {
    previewStep<winConvolutionFilter>(
        state,
        [](winConvolutionFilter& d) {
            d.cmbConvolutionType()->setCurrentIndex(0);
            d.slSmoothWeight()->setValue(100);
        },
        "vs BM_Baseline_PreviewCopy295<=3 BM_Baseline_Frame<=1");
}
BENCHMARK(BM_PreviewStep_ConvolutionSmooth)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_Sepia(benchmark::State& state) {
    previewStep<winSepia>(
        state, [](winSepia& d) { d.Slider1()->setValue(1000); },
        "vs BM_Baseline_PreviewCopy350<=3 BM_Baseline_Frame<=1");
}
BENCHMARK(BM_PreviewStep_Sepia)->Unit(benchmark::kMicrosecond)->UseRealTime();
