// One preview step of the oil paint, convolution and sepia dialogs, until the
// preview is on the canvas, at their dearest settings: on a picture that fits
// the canvas against a frame; on the 6000x4000 picture (the whole picture,
// reduced: whole_preview_bench holds its goals) for the record.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QSlider>
#include <chrono>
#include <thread>

#include "BenchPicture.h"
#include "BenchViewer.h"
#include "app/DefaultInstance.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"

namespace {

template <class Dialog>
class Step : public Dialog {
public:
    void step() {
        this->Modify();
        this->waitForPreview();
    }
    const QImage& source() const { return this->m_PictureSource; }
};

template <class Dialog, class Set>
void previewStep(benchmark::State& state, Set set, const char* label,
                 const QImage& picture = benchPicture()) {
    placeBenchPicture(picture);
    DefaultInstance<Step<Dialog>>::destroy();
    Step<Dialog>& dialog = DefaultInstance<Step<Dialog>>::get();
    set(dialog);
    for (auto _ : state) dialog.step();
    state.SetLabel(label);
    DefaultInstance<Step<Dialog>>::destroy();
}

}  // namespace

// One frame at 60 Hz: a preview within it keeps up with a dragged slider.
static void BM_Baseline_Frame(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16000));
}
BENCHMARK(BM_Baseline_Frame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);

// A picture that fits the canvas, at the largest brush: a preview a dragged
// slider waits for.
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
        "");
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
        "");
}
BENCHMARK(BM_PreviewStep_ConvolutionSmooth)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_Sepia(benchmark::State& state) {
    previewStep<winSepia>(
        state, [](winSepia& d) { d.Slider1()->setValue(1000); }, "");
}
BENCHMARK(BM_PreviewStep_Sepia)->Unit(benchmark::kMicrosecond)->UseRealTime();
