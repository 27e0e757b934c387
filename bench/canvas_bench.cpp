// Canvas repaint of the 6000x4000 picture into an 870x658 window, against the
// baseline of drawing a picture that is already scaled to the window.
#include <benchmark/benchmark.h>

#include <QPainter>

#include "BenchPicture.h"
#include "canvas/PictureLayer.h"

namespace {

constexpr QSize kWindow(870, 658);

// The window surface, in the format of a widget's backing store.
QImage windowSurface() {
    QImage surface(kWindow, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::gray);
    return surface;
}

// One full repaint of the window at a zoom, scrolled to the picture's middle.
void repaintAtZoom(benchmark::State& state, double zoom) {
    const QImage& picture = benchPicture();
    QImage surface = windowSurface();
    PictureLayer layer;
    ViewMapping mapping{zoom, 0, 0};
    mapping.scrollX = scrollMaximum(picture.width(), zoom, kWindow.width()) / 2;
    mapping.scrollY = scrollMaximum(picture.height(), zoom, kWindow.height()) / 2;
    {
        QPainter warm(&surface);  // the once-per-picture and once-per-zoom work
        layer.draw(warm, picture, mapping, QRect(QPoint(), kWindow));
    }
    for (auto _ : state) {
        QPainter painter(&surface);
        layer.draw(painter, picture, mapping, QRect(QPoint(), kWindow));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

}  // namespace

static void BM_Baseline_CanvasPaint(benchmark::State& state) {
    const QImage scaled = benchPicture()
                              .copy(QRect(QPoint(), kWindow))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage surface = windowSurface();
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(QPoint(0, 0), scaled);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_Baseline_CanvasPaint)->Unit(benchmark::kMillisecond);

static void BM_CanvasPaint_Zoom020(benchmark::State& state) {
    repaintAtZoom(state, 0.2);
}
BENCHMARK(BM_CanvasPaint_Zoom020)->Unit(benchmark::kMillisecond);

static void BM_CanvasPaint_Zoom100(benchmark::State& state) {
    repaintAtZoom(state, 1.0);
}
BENCHMARK(BM_CanvasPaint_Zoom100)->Unit(benchmark::kMillisecond);

static void BM_CanvasPaint_Zoom400(benchmark::State& state) {
    repaintAtZoom(state, 4.0);
}
BENCHMARK(BM_CanvasPaint_Zoom400)->Unit(benchmark::kMillisecond);

// One step of drag-scrolling at 100 %: the picture moves by a few view pixels and
// the whole window is painted again.
static void BM_CanvasPaint_DragScrollStep(benchmark::State& state) {
    const QImage& picture = benchPicture();
    QImage surface = windowSurface();
    PictureLayer layer;
    ViewMapping mapping{1.0, 2000, 1500};
    int step = 7;
    for (auto _ : state) {
        mapping.scrollX += step;
        mapping.scrollY += step;
        step = -step;
        QPainter painter(&surface);
        layer.draw(painter, picture, mapping, QRect(QPoint(), kWindow));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_CanvasPaint_DragScrollStep)->Unit(benchmark::kMillisecond);

// What a new picture or a new zoom below 100 % costs once, before the cached
// repaints above: the paint-format image and the scaled copy for 20 %.
static void BM_CanvasPrepare_NewPictureAtZoom020(benchmark::State& state) {
    const QImage& picture = benchPicture();
    QImage surface = windowSurface();
    for (auto _ : state) {
        PictureLayer layer;
        QPainter painter(&surface);
        layer.draw(painter, picture, ViewMapping{0.2, 0, 0}, QRect(QPoint(), kWindow));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_CanvasPrepare_NewPictureAtZoom020)->Unit(benchmark::kMillisecond);

// A zoom step below 100 % with the picture already prepared: the scaled copy of
// the part around the view is made again (91 % and 90 % alternate).
static void BM_CanvasPrepare_ZoomStepNear090(benchmark::State& state) {
    const QImage& picture = benchPicture();
    QImage surface = windowSurface();
    PictureLayer layer;
    layer.paintImage(picture);
    double zoom = 0.9;
    for (auto _ : state) {
        zoom = zoom == 0.9 ? 0.91 : 0.9;
        QPainter painter(&surface);
        layer.draw(painter, picture, ViewMapping{zoom, 0, 0}, QRect(QPoint(), kWindow));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_CanvasPrepare_ZoomStepNear090)->Unit(benchmark::kMillisecond);
