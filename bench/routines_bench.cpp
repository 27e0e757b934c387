// Our own pixel routines on the 6000x4000 picture. The per-pixel routines
// compare with BM_Baseline_MemoryCopy (copy_bench.cpp); deskew compares with
// BM_Baseline_GmRotateFullPicture, one GraphicsMagick rotation of the picture
// including the conversions in and out; the EXIF listing compares with
// BM_Baseline_GmDecodeJpeg, a full decode of the same file. Each of ours also
// prints its ratio to its baseline as the counter "x_baseline".
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "BenchPicture.h"
#include "imaging/MagickBridge.h"
#include "imaging/PictureMemory.h"
#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/Deskew.h"
#include "imaging/routines/PencilSketch.h"
#include "imaging/routines/Posterize.h"
#include "imaging/routines/PrismScreen.h"
#include "imaging/routines/UniqueColors.h"
#include "info/ExifTags.h"

namespace {

// A 6000x4000 scan of a text page turned 4 degrees.
const QImage& scannedPage() {
    // Drawn on the first call and kept. The benchmarks fetch it before their timing starts, so the
    // drawing is not measured.
    static const QImage page = [] {
        QImage image(6000, 4000, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Moves the origin to the centre, turns, then moves it back, so the page turns about
        // (3000, 2000) and the text stays in the middle. Rotating alone would swing it about the
        // top left corner.
        painter.translate(3000, 2000);
        painter.rotate(4.0);
        painter.translate(-3000, -2000);
        // A fixed seed gives the same words on every run, so timings of different runs compare.
        std::mt19937 random(5);
        // 36 text lines, the last at y = 3550: bars 35 high with gaps of 55 between them.
        for (int y = 400; y < 3600; y += 90)
            for (int x = 500; x < 5500;) {
                // Words are 60 to 259 wide and cut at the right margin: at x = 5400 a word of 200
                // is drawn 100 wide. The full width still advances x, which ends the line.
                const int word = 60 + int(random() % 200);
                painter.fillRect(x, y, std::min(word, 5500 - x), 35, Qt::black);
                x += word + 30;
            }
        return image;
    }();
    return page;
}

// A 6000x4000 JPEG file's bytes.
const QByteArray& photoJpeg() {
    // Encoded once. Callers that time a decode ask for the bytes beforehand, which keeps the
    // encoding out of their figures.
    static const QByteArray bytes = [] {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        benchPicture().save(&buffer, "JPEG", 90);
        return jpeg;
    }();
    return bytes;
}

using Clock = std::chrono::steady_clock;

// Mean seconds of `work` over a few runs, for a baseline measured on the side.
template <class Work>
double secondsOf(Work work, int runs) {
    // The mean over all runs, so `runs` must be above zero. No run is discarded as a warm-up;
    // whatever `work` builds on first use should exist before the call.
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

double memoryCopySeconds() {
    // Measured once per process, so all per-pixel routines are divided by the same figure.
    static const double seconds = [] {
        const QImage& src = benchPicture();
        std::vector<uchar> dst(size_t(src.sizeInBytes()));
        std::memcpy(dst.data(), src.constBits(), dst.size());  // touch the pages first
        return secondsOf(
            [&] {
                std::memcpy(dst.data(), src.constBits(), dst.size());
                benchmark::DoNotOptimize(dst.data());
            },
            20);
    }();
    return seconds;
}

// Declared here for the benchmarks below; the definitions stand at the end, in the same unnamed
// namespace.
double gmRotateSeconds();
double gmDecodeSeconds();

// Runs `work` as the benchmark's body and reports its ratio to `baseline`.
template <class Work>
void timedAgainst(benchmark::State& state, double baselineSeconds, Work work) {
    // The baseline arrives as a finished number: it is measured while the arguments are evaluated,
    // before the loop starts, and so never counts as the benchmark's own time.
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Mean seconds per iteration over the baseline's: 10 iterations taking 0.5 s in total against
    // a baseline of 0.02 s give 0.05 / 0.02 = 2.5.
    state.counters["x_baseline"] = total / double(state.iterations()) / baselineSeconds;
}

}  // namespace

// The floor under every routine that returns a new picture: making one and
// writing each of its pixels once (the fresh memory's first touch included).
static void BM_Baseline_NewPictureFill(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(), [&] {
        // Made anew in each iteration, since the routines compared with this floor also pay for
        // their result's memory every time.
        QImage out = imaging::newPicture(picture.size());
        std::memset(out.bits(), 0xFF, size_t(out.sizeInBytes()));
        benchmark::DoNotOptimize(out.bits());
    });
}
BENCHMARK(BM_Baseline_NewPictureFill)->Unit(benchmark::kMillisecond);

static void BM_AutoWhiteBalance(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(), [&] {
        // The returned picture is a temporary, so releasing it is part of the measured time too.
        benchmark::DoNotOptimize(imaging::awb::apply(picture, {1.4, 10}));
    });
}
BENCHMARK(BM_AutoWhiteBalance)->Unit(benchmark::kMillisecond);

static void BM_Posterize(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::posterize::apply(picture, 5)); });
}
BENCHMARK(BM_Posterize)->Unit(benchmark::kMillisecond);

static void BM_PrismScreen(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::prism::apply(picture, 1)); });
}
BENCHMARK(BM_PrismScreen)->Unit(benchmark::kMillisecond);

static void BM_PencilSketchGray(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::pencil::sketch(picture)); });
}
BENCHMARK(BM_PencilSketchGray)->Unit(benchmark::kMillisecond);

static void BM_PencilSketchColor(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::pencil::applyColor(picture, 6.0)); });
}
BENCHMARK(BM_PencilSketchColor)->Unit(benchmark::kMillisecond);

static void BM_UniqueColors(benchmark::State& state) {
    const QImage& picture = benchPicture();
    timedAgainst(state, memoryCopySeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::countUniqueColors(picture)); });
}
BENCHMARK(BM_UniqueColors)->Unit(benchmark::kMillisecond);

static void BM_Baseline_GmRotateFullPicture(benchmark::State& state) {
    const QImage& page = scannedPage();
    // Both conversions stay inside the loop because they belong to the cost being compared. The -4
    // degrees undo the page's own turn of 4.
    for (auto _ : state) {
        Magick::Image image = imaging::toMagick(page);
        image.rotate(-4.0);
        benchmark::DoNotOptimize(imaging::fromMagick(image));
    }
}
BENCHMARK(BM_Baseline_GmRotateFullPicture)->Unit(benchmark::kMillisecond);

static void BM_Deskew(benchmark::State& state) {
    const QImage& page = scannedPage();
    // `page` is fetched first, so the baseline, which calls scannedPage() itself, finds it already
    // drawn.
    timedAgainst(state, gmRotateSeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::deskew::apply(page)); });
}
BENCHMARK(BM_Deskew)->Unit(benchmark::kMillisecond);

static void BM_DeskewDetectOnly(benchmark::State& state) {
    const QImage& page = scannedPage();
    // Finds the angle without turning the page. It shares its baseline with BM_Deskew, so the two
    // ratios can be compared directly.
    timedAgainst(state, gmRotateSeconds(),
                 [&] { benchmark::DoNotOptimize(imaging::deskew::detectSkewAngle(page)); });
}
BENCHMARK(BM_DeskewDetectOnly)->Unit(benchmark::kMillisecond);

static void BM_Baseline_GmDecodeJpeg(benchmark::State& state) {
    // The blob is built once outside the loop, leaving only the decode to be timed.
    const Magick::Blob blob(photoJpeg().constData(), size_t(photoJpeg().size()));
    for (auto _ : state) {
        Magick::Image image;
        image.read(blob);
        benchmark::DoNotOptimize(image.columns());
    }
}
BENCHMARK(BM_Baseline_GmDecodeJpeg)->Unit(benchmark::kMillisecond);

static void BM_ExifTagListing(benchmark::State& state) {
    const QByteArray& bytes = photoJpeg();
    // Fetching `bytes` above has already encoded the JPEG, so gmDecodeSeconds() times decoding
    // alone.
    timedAgainst(state, gmDecodeSeconds(), [&] {
        Magick::Image image = info::pingImage(bytes, info::readableKind(bytes));
        int found = 0;
        // The picture is pinged once per iteration and every catalogue name is then looked up in
        // it. Each tag present adds 1 to `found`, an absent one 0; using the sum keeps the lookups
        // from being optimised away.
        for (const QString& name : info::exifTagCatalogue())
            found += info::attributeValue(image, QStringLiteral("EXIF:") + name).has_value();
        benchmark::DoNotOptimize(found);
    });
}
BENCHMARK(BM_ExifTagListing)->Unit(benchmark::kMillisecond);

namespace {

double gmRotateSeconds() {
    // The same work as BM_Baseline_GmRotateFullPicture, measured separately so that the ratio is
    // available even when a filter leaves that benchmark out. Two runs, kept for later callers.
    static const double seconds = secondsOf(
        [] {
            Magick::Image image = imaging::toMagick(scannedPage());
            image.rotate(-4.0);
            benchmark::DoNotOptimize(imaging::fromMagick(image));
        },
        2);
    return seconds;
}

double gmDecodeSeconds() {
    // Mean of three full decodes, measured on the first call only. The blob is made within each
    // run here.
    static const double seconds = secondsOf(
        [] {
            Magick::Image image;
            image.read(Magick::Blob(photoJpeg().constData(), size_t(photoJpeg().size())));
            benchmark::DoNotOptimize(image.columns());
        },
        3);
    return seconds;
}

}  // namespace
