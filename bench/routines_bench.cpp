// Our own pixel routines on the 6000x4000 picture. The four per-pixel routines
// compare with BM_Baseline_MemoryCopy (copy_bench.cpp); deskew compares with
// BM_Baseline_GmRotateFullPicture, one GraphicsMagick rotation of the picture
// including the conversions in and out.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <random>

#include "BenchPicture.h"
#include "imaging/MagickBridge.h"
#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/Deskew.h"
#include "imaging/routines/PencilSketch.h"
#include "imaging/routines/Posterize.h"
#include "imaging/routines/PrismScreen.h"
#include "imaging/routines/UniqueColors.h"

namespace {

// A 6000x4000 scan of a text page turned 4 degrees.
const QImage& scannedPage() {
    static const QImage page = [] {
        QImage image(6000, 4000, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(3000, 2000);
        painter.rotate(4.0);
        painter.translate(-3000, -2000);
        std::mt19937 random(5);
        for (int y = 400; y < 3600; y += 90)
            for (int x = 500; x < 5500;) {
                const int word = 60 + int(random() % 200);
                painter.fillRect(x, y, std::min(word, 5500 - x), 35, Qt::black);
                x += word + 30;
            }
        return image;
    }();
    return page;
}

}  // namespace

static void BM_AutoWhiteBalance(benchmark::State& state) {
    const QImage& picture = benchPicture();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::awb::apply(picture, {1.4, 10}));
}
BENCHMARK(BM_AutoWhiteBalance)->Unit(benchmark::kMillisecond);

static void BM_Posterize(benchmark::State& state) {
    const QImage& picture = benchPicture();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::posterize::apply(picture, 5));
}
BENCHMARK(BM_Posterize)->Unit(benchmark::kMillisecond);

static void BM_PrismScreen(benchmark::State& state) {
    const QImage& picture = benchPicture();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::prism::apply(picture, 1));
}
BENCHMARK(BM_PrismScreen)->Unit(benchmark::kMillisecond);

static void BM_PencilSketchGray(benchmark::State& state) {
    const QImage& picture = benchPicture();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::pencil::sketch(picture));
}
BENCHMARK(BM_PencilSketchGray)->Unit(benchmark::kMillisecond);

static void BM_PencilSketchColor(benchmark::State& state) {
    const QImage& picture = benchPicture();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::pencil::applyColor(picture, 6.0));
}
BENCHMARK(BM_PencilSketchColor)->Unit(benchmark::kMillisecond);

static void BM_UniqueColors(benchmark::State& state) {
    const QImage& picture = benchPicture();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::countUniqueColors(picture));
}
BENCHMARK(BM_UniqueColors)->Unit(benchmark::kMillisecond);

static void BM_Baseline_GmRotateFullPicture(benchmark::State& state) {
    const QImage& page = scannedPage();
    for (auto _ : state) {
        Magick::Image image = imaging::toMagick(page);
        image.rotate(-4.0);
        benchmark::DoNotOptimize(imaging::fromMagick(image));
    }
}
BENCHMARK(BM_Baseline_GmRotateFullPicture)->Unit(benchmark::kMillisecond);

static void BM_Deskew(benchmark::State& state) {
    const QImage& page = scannedPage();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::deskew::apply(page));
}
BENCHMARK(BM_Deskew)->Unit(benchmark::kMillisecond);

static void BM_DeskewDetectOnly(benchmark::State& state) {
    const QImage& page = scannedPage();
    for (auto _ : state) benchmark::DoNotOptimize(imaging::deskew::detectSkewAngle(page));
}
BENCHMARK(BM_DeskewDetectOnly)->Unit(benchmark::kMillisecond);
