// The levels dialog on the 6000x4000 picture: a drag step of a handle (the
// fields, the repaint and the preview asked for off the interface thread) against one frame
// of 16 ms; the full result at OK against a plain table lookup pass; the
// histograms of the opening against a plain copy.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "BenchPicture.h"
#include "BenchViewer.h"
#include "app/DefaultInstance.h"
#include "dialogs/levels/winHistogram.h"
#include "imaging/operations/Levels.h"

namespace ops = imaging::operations;

namespace {

ops::Levels someRanges() {
    ops::Levels l;
    l.InRangeRed = {20, 230};
    l.InRangeGreen = {40, 200};
    l.InRangeBlue = {0, 128};
    l.OutRangeRed = {10, 245};
    l.OutRangeBlue = {30, 255};
    return l;
}

void sendMouse(HistogramControl* histo, QEvent::Type type, int x, int y) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(x, y), histo->mapToGlobal(QPointF(x, y)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(histo, &e);
}

}  // namespace

// One frame at 60 Hz: what a drag step must stay within.
static void BM_Baseline_Frame(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16000));
}
BENCHMARK(BM_Baseline_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain pass of three channel tables over the picture, into a ready buffer.
static void BM_Baseline_TableLookup(benchmark::State& state) {
    const QImage& src = benchPicture();
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) t[size_t(v)] = uint8_t(255 - v);
    std::vector<QRgb> out(size_t(src.width()) * size_t(src.height()));
    for (auto _ : state) {
        QRgb* o = out.data();
        for (int y = 0; y < src.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = in[x];
                *o++ = (p & 0xFF000000u) | uint32_t(t[(p >> 16) & 0xFF]) << 16 |
                       uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Baseline_TableLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

// What OK computes: the levels of the whole picture.
static void BM_Levels_ResultAtOk(benchmark::State& state) {
    const ops::Levels ranges = someRanges();
    for (auto _ : state) {
        QImage out = ops::apply(benchPicture(), ranges);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel("vs BM_Baseline_TableLookup<=1.3");
}
BENCHMARK(BM_Levels_ResultAtOk)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the opening counts: the three channels' histograms and their sum.
static void BM_Levels_Histograms(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ops::CreateHistograms(benchPicture()));
    state.SetLabel("vs BM_Baseline_MemoryCopy<=2");
}
BENCHMARK(BM_Levels_Histograms)->Unit(benchmark::kMillisecond)->UseRealTime();

// One drag step of the input maximum with live update on: the bound, the
// fields, the preview asked for and the repaints that follow.
static void BM_Levels_DragStep(benchmark::State& state) {
    placeBenchPicture(benchPicture());
    DefaultInstance<winHistogram>::destroy();
    winHistogram& dialog = DefaultInstance<winHistogram>::get();
    dialog.show();
    QApplication::processEvents();
    HistogramControl* histo = dialog.histo();
    const int y = histo->height() - 66;
    sendMouse(histo, QEvent::MouseButtonPress, 265, y);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 40 levels, so every step moves the handle.
        const int offset = (step / 40) % 2 == 0 ? step % 40 + 1 : 40 - step % 40 - 1;
        ++step;
        sendMouse(histo, QEvent::MouseMove, 265 - offset, y);
        QApplication::processEvents();
    }
    sendMouse(histo, QEvent::MouseButtonRelease, 265, y);
    dialog.btnCancel()->click();
    DefaultInstance<winHistogram>::destroy();
    state.SetLabel("vs BM_Baseline_Frame<=1");
}
BENCHMARK(BM_Levels_DragStep)->Unit(benchmark::kMillisecond)->UseRealTime();
