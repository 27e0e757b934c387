// Previews of the whole 6000x4000 picture (24 MP), reduced as the left canvas
// is, for the dialogs whose operation a reduced copy cannot preview: a change
// is made, and another while the first is computing. Counters:
// - latestMs: from the second change until its preview is on the canvas
//   (the overtaken one stops at its next chunk of pixel work);
// - busyMs: the longest the interface thread spent on one change;
// - cpuMs: the processor time the process spent over latestMs, all threads:
//   on a machine busy with other work latestMs grows, cpuMs far less, and
//   cpuMs / cores is about what latestMs comes to on an idle machine;
// - peakMB: the process's peak resident memory meanwhile (the picture, about
//   92 MB, and whatever the benchmarks before left included).
// The abandoned-preview benchmarks time what the interface thread spends when
// a preview it no longer wants is under way (busyMs, the longest of the
// iterations): the dialog closed, OK pressed, or a newer setting made. Sharpen
// and a translucent picture's rotation run in GraphicsMagick, which cannot
// stop; nothing may wait for them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "BenchPicture.h"
#include "BenchViewer.h"
#include "app/DefaultInstance.h"
#include "dialogs/adjust/winBrightContrast.h"
#include "dialogs/adjust/winSharpen.h"
#include "dialogs/bitone/winBitoneThreshold.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "dialogs/levels/winHistogram.h"
#include "dialogs/matrix/winMatrix.h"

namespace {

// A dialog whose change the benchmark can make: its preview asked for again.
template <class Dialog>
class Changer : public Dialog {
public:
    void change() {
        if constexpr (std::is_same_v<Dialog, winMatrix>)
            this->btnRun_Pressed();
        else
            this->Modify();
    }
};

double peakResidentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void resetPeakResident() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
}

template <class Dialog>
void latestPreview(benchmark::State& state, const std::function<void(Dialog&)>& set) {
    placeBenchPicture(benchPicture());
    DefaultInstance<Changer<Dialog>>::destroy();
    auto& dialog = DefaultInstance<Changer<Dialog>>::get();
    set(dialog);
    dialog.waitForPreview();
    double latest = 0, busy = 0, processor = 0;
    resetPeakResident();
    for (auto _ : state) {
        QElapsedTimer first;
        first.start();
        dialog.change();
        busy = std::max(busy, double(first.nsecsElapsed()) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well under way
        QElapsedTimer second;
        second.start();
        const double processorBefore = processorMs();
        dialog.change();
        busy = std::max(busy, double(second.nsecsElapsed()) / 1e6);
        dialog.waitForPreview();
        const double ms = double(second.nsecsElapsed()) / 1e6;
        latest = std::max(latest, ms);
        processor = std::max(processor, processorMs() - processorBefore);
        state.SetIterationTime(ms / 1e3);
    }
    const double peak = peakResidentMB();
    DefaultInstance<Changer<Dialog>>::destroy();
    state.counters["latestMs"] = latest;
    state.counters["busyMs"] = busy;
    state.counters["cpuMs"] = processor;
    state.counters["peakMB"] = peak;
    state.SetLabel("vs latestMs<=1500 busyMs<=50 peakMB<=1024");
}

enum class Abandoning { Close, Ok, NewSetting };

// The bench picture with a translucent corner: GraphicsMagick turns it.
const QImage& translucentBenchPicture() {
    static const QImage picture = [] {
        QImage p = benchPicture().copy();
        for (int y = 0; y < 100; ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < 100; ++x) row[x] = (row[x] & 0x00FFFFFFu) | 0x80000000u;
        }
        return p;
    }();
    return picture;
}

template <class Dialog>
void abandonedPreview(benchmark::State& state, const QImage& picture,
                      const std::function<void(Dialog&)>& set, Abandoning how) {
    placeBenchPicture(picture);
    double busy = 0;
    for (auto _ : state) {
        DefaultInstance<Changer<Dialog>>::destroy();
        auto& dialog = DefaultInstance<Changer<Dialog>>::get();
        set(dialog);
        dialog.waitForPreview();
        dialog.change();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well under way
        QElapsedTimer timer;
        timer.start();
        if (how == Abandoning::Close) DefaultInstance<Changer<Dialog>>::destroy();
        if (how == Abandoning::Ok) {
            dialog.btnOK()->click();
            DefaultInstance<Changer<Dialog>>::destroy();  // as its deferred deletion does
        }
        if (how == Abandoning::NewSetting) dialog.change();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        busy = std::max(busy, ms);
        state.SetIterationTime(ms / 1e3);
        state.PauseTiming();
        DefaultInstance<Changer<Dialog>>::destroy();
        PreviewDialogBase::previewThreads().waitForDone();  // the next iteration starts idle
        state.ResumeTiming();
    }
    state.counters["busyMs"] = busy;
    state.SetLabel("vs busyMs<=50");
}

template <class Dialog>
bool abandoned(const char* name, const QImage& (*picture)(), std::function<void(Dialog&)> set) {
    const std::pair<const char*, Abandoning> ways[] = {{"_Close", Abandoning::Close},
                                                       {"_Ok", Abandoning::Ok},
                                                       {"_NewSetting", Abandoning::NewSetting}};
    for (const auto& [suffix, how] : ways)
        benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(),
                                     [picture, set, how = how](benchmark::State& state) {
                                         abandonedPreview(state, picture(), set, how);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    return true;
}

// Each dialog at a dear setting, its benchmark named after both.
template <class Dialog>
bool wholePreview(const char* name, std::function<void(Dialog&)> set) {
    benchmark::RegisterBenchmark(
        name, [set = std::move(set)](benchmark::State& state) { latestPreview(state, set); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    return true;
}

}  // namespace

static const bool wholePreviews[] = {
    wholePreview<winConvolutionFilter>(
        "BM_WholePreview_ConvolutionEdge",
        [](winConvolutionFilter& d) { d.cmbConvolutionType()->setCurrentIndex(2); }),
    wholePreview<winBitoneThreshold>("BM_WholePreview_BitoneAdaptive",
                                     [](winBitoneThreshold& d) {
                                         d.ckbAdaptiveThreshhold()->setChecked(true);
                                         d.sldNaborhoodWidth()->setValue(50);
                                         d.sldNaborhoodHeight()->setValue(50);
                                     }),
    wholePreview<winSharpen>("BM_WholePreview_SharpenWidest",
                             [](winSharpen& d) {
                                 d.sigmaSlider()->setValue(200);
                                 d.radiusSlider()->setValue(500);
                             }),
    wholePreview<winOilPaint>("BM_WholePreview_OilPaint",
                              [](winOilPaint& d) { d.sldBrushSize()->setValue(5); }),
    wholePreview<winBrightContrast>("BM_WholePreview_BrightContrast",
                                    [](winBrightContrast& d) {
                                        d.sldBrightness()->setValue(120);
                                        d.sldContrast()->setValue(300);
                                    }),
    wholePreview<winHistogram>("BM_WholePreview_Levels",
                               [](winHistogram& d) {
                                   d.histo()->InputRange()->Minimum = 30;
                                   d.histo()->InputRange()->Maximum = 200;
                               }),
    wholePreview<winFreeRotation>("BM_WholePreview_FreeRotation45",
                                  [](winFreeRotation& d) { d.sldRotation()->setValue(45); }),
    wholePreview<winMatrix>("BM_WholePreview_MatrixContour",
                            [](winMatrix& d) { d.demo_pop()->setCurrentIndex(1); }),
};

static const bool abandonedPreviews[] = {
    abandoned<winSharpen>("BM_AbandonedPreview_SharpenWidest", &benchPicture,
                          [](winSharpen& d) {
                              d.sigmaSlider()->setValue(200);
                              d.radiusSlider()->setValue(500);
                          }),
    abandoned<winFreeRotation>("BM_AbandonedPreview_TranslucentRotation45",
                               &translucentBenchPicture,
                               [](winFreeRotation& d) { d.sldRotation()->setValue(45); }),
};
