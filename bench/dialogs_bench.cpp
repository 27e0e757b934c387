// The parameter dialogs on the 6000x4000 picture, each next to its baseline:
// - opening (the one reduction, the first preview) against a plain smooth
//   downscale of the picture to the canvas;
// - one preview step against a plain copy of the reduced copy (at blur radius
//   0 the step is all framework: controls read, parameters built, effect
//   called, canvas updated); brightness and contrast, gain and bias and
//   sharpen preview the whole picture, reduced, so theirs are for the record;
// - OK (the command frame on the whole picture) against the bare operation.
#include <benchmark/benchmark.h>

#include <QSlider>

#include "BenchPicture.h"
#include "BenchViewer.h"
#include "app/DefaultInstance.h"
#include "app/ViewerHost.h"
#include "commands/CommandFrame.h"
#include "dialogs/adjust/winBlur.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winGainBias.h"
#include "dialogs/adjust/winSharpen.h"

namespace ops = imaging::operations;

namespace {

// A dialog whose preview step the benchmark can run.
template <class Dialog>
class Stepper : public Dialog {
public:
    // Waiting belongs to the step: without it an iteration could end while the preview it asked
    // for is still pending.
    void step() {
        this->Modify();
        this->waitForPreview();
    }
    // The dialog's reduced copy, which the preview-copy baseline duplicates. The base depends on
    // the template parameter, so the member is found only through this->.
    const QImage& source() const { return this->m_PictureSource; }
};

// The picture goes into the document before the dialog is built, and any earlier instance is
// destroyed first, so get() has to build a new one instead of returning one already opened. The
// reference is good until the next destroy(), which callers do when they finish.
template <class Dialog>
Stepper<Dialog>& openOnBenchPicture() {
    placeBenchPicture(benchPicture());
    DefaultInstance<Stepper<Dialog>>::destroy();
    auto& dialog = DefaultInstance<Stepper<Dialog>>::get();
    dialog.waitForPreview();
    return dialog;
}

// From the second iteration on, the time also covers destroying the dialog of the iteration
// before; the last one goes after the loop, untimed. The label names the baseline and the highest
// ratio to it: if the downscale takes 20 ms, opening may take 30 ms.
template <class Dialog>
void opening(benchmark::State& state) {
    for (auto _ : state) openOnBenchPicture<Dialog>();
    DefaultInstance<Stepper<Dialog>>::destroy();
    state.SetLabel("vs BM_Baseline_FitToCanvas<=1.5");
}

// Opening and setUp stay outside the timed loop, so only steps count. Callers must name Dialog
// explicitly, as it can't be deduced from a lambda passed for a std::function. An empty label sets
// no limit.
template <class Dialog>
void previewStep(benchmark::State& state, std::function<void(Dialog&)> setUp, const char* label) {
    auto& dialog = openOnBenchPicture<Dialog>();
    setUp(dialog);
    for (auto _ : state) dialog.step();
    state.SetLabel(label);
    DefaultInstance<Stepper<Dialog>>::destroy();
}

// The command as it runs after OK, on the whole picture.
template <class Params>
void okOnWholePicture(benchmark::State& state, const Params& params, const char* label) {
    ViewerHost& window = benchViewer();
    // runImageCommand gets no values as arguments; they are left in the window's parameters, in
    // the entry for this Params type.
    window.parameters().get<Params>() = params;
    for (auto _ : state) {
        // Placed anew each time, so that every run starts from the same picture and not from the
        // result of the run before.
        placeBenchPicture(benchPicture());
        runImageCommand(window, operationCommand<Params>());
        benchmark::DoNotOptimize(window.picture().constBits());
    }
    state.SetLabel(label);
}

// The operation gets the shared picture itself, with no window or document involved. Its result is
// a temporary that lives to the end of the statement, so the pointer stays valid for DoNotOptimize
// and freeing the result is timed too.
template <class Params>
void bareOperation(benchmark::State& state, const Params& params) {
    for (auto _ : state) benchmark::DoNotOptimize(apply(benchPicture(), params).constBits());
}

// Each set serves both the bare operation and its OK benchmark, so that their ratio compares the
// same work.
const ops::BrightnessContrast kBrightContrast{120, -80};
const ops::GainBias kGainBias{70, 30};
const ops::Sharpen kSharpen{1.0, 1.0};

}  // namespace

static void BM_Baseline_FitToCanvas(benchmark::State& state) {
    const QImage& picture = benchPicture();
    // The target size comes from the dialogs' own base class, so the baseline follows if that
    // calculation changes.
    const QSize shown = PreviewDialogBase::fitToCanvas(picture.size(), {300, 283});
    for (auto _ : state)
        benchmark::DoNotOptimize(
            picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).constBits());
}
// Wall-clock time, here and below: the default CPU time covers the main thread alone and would
// miss work done on others.
BENCHMARK(BM_Baseline_FitToCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Open_BrightContrast(benchmark::State& state) {
    opening<winBrightContrast>(state);
}
BENCHMARK(BM_Open_BrightContrast)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_Open_GainBias(benchmark::State& state) {
    opening<winGainBias>(state);
}
BENCHMARK(BM_Open_GainBias)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_Open_Sharpen(benchmark::State& state) {
    opening<winSharpen>(state);
}
BENCHMARK(BM_Open_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Baseline_PreviewCopy(benchmark::State& state) {
    // Held by value: the image keeps its pixels alive by reference count, and copy() in the loop
    // makes a deep copy each time.
    const QImage reduced = openOnBenchPicture<winGainBias>().source();
    for (auto _ : state) benchmark::DoNotOptimize(reduced.copy().constBits());
    DefaultInstance<Stepper<winGainBias>>::destroy();
}
BENCHMARK(BM_Baseline_PreviewCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_PreviewStep_BlurRadius0(benchmark::State& state) {
    previewStep<winBlur>(
        state, [](winBlur& d) { d.slRadius()->setValue(0); }, "vs BM_Baseline_PreviewCopy<=3");
}
BENCHMARK(BM_PreviewStep_BlurRadius0)->Unit(benchmark::kMicrosecond)->UseRealTime();
// No control is touched, so the step runs at the radius the dialog opens with.
static void BM_PreviewStep_BlurRadius30(benchmark::State& state) {
    previewStep<winBlur>(
        state, [](winBlur&) {}, "");
}
BENCHMARK(BM_PreviewStep_BlurRadius30)->Unit(benchmark::kMicrosecond)->UseRealTime();
static void BM_PreviewStep_BrightContrast(benchmark::State& state) {
    previewStep<winBrightContrast>(
        state,
        [](winBrightContrast& d) {
            // The same numbers as in kBrightContrast, set on the controls instead of passed as
            // parameters.
            d.sldBrightness()->setValue(120);
            d.sldContrast()->setValue(-80);
        },
        "");
}
BENCHMARK(BM_PreviewStep_BrightContrast)->Unit(benchmark::kMicrosecond)->UseRealTime();
static void BM_PreviewStep_GainBias(benchmark::State& state) {
    // Only the gain is moved; the other controls keep their opening values.
    previewStep<winGainBias>(
        state, [](winGainBias& d) { d.gainSlider()->setValue(70); }, "");
}
BENCHMARK(BM_PreviewStep_GainBias)->Unit(benchmark::kMicrosecond)->UseRealTime();
static void BM_PreviewStep_Sharpen(benchmark::State& state) {
    previewStep<winSharpen>(
        state, [](winSharpen& d) { d.radiusSlider()->setValue(500); }, "");
}
BENCHMARK(BM_PreviewStep_Sharpen)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_Baseline_BrightContrastOperation(benchmark::State& state) {
    bareOperation(state, kBrightContrast);
}
BENCHMARK(BM_Baseline_BrightContrastOperation)->Unit(benchmark::kMillisecond)->UseRealTime();
// The window keeps the parameters and the last result afterwards. That doesn't disturb later
// benchmarks here, since those using the document place the picture again first.
static void BM_Ok_BrightContrast(benchmark::State& state) {
    okOnWholePicture(state, kBrightContrast, "vs BM_Baseline_BrightContrastOperation<=1.3");
}
BENCHMARK(BM_Ok_BrightContrast)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_Baseline_GainBiasOperation(benchmark::State& state) {
    bareOperation(state, kGainBias);
}
BENCHMARK(BM_Baseline_GainBiasOperation)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_Ok_GainBias(benchmark::State& state) {
    okOnWholePicture(state, kGainBias, "vs BM_Baseline_GainBiasOperation<=1.3");
}
BENCHMARK(BM_Ok_GainBias)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_Baseline_SharpenOperation(benchmark::State& state) {
    bareOperation(state, kSharpen);
}
BENCHMARK(BM_Baseline_SharpenOperation)->Unit(benchmark::kMillisecond)->UseRealTime();
static void BM_Ok_Sharpen(benchmark::State& state) {
    // The limit leaves 30 % for all that surrounds the operation: if sharpening alone takes 200
    // ms, placing the picture and the command frame may add 60 ms.
    okOnWholePicture(state, kSharpen, "vs BM_Baseline_SharpenOperation<=1.3");
}
BENCHMARK(BM_Ok_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
