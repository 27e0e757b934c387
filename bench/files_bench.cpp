// Opening and saving pictures against GraphicsMagick's own decode and encode of
// the same bytes in the same process, and the QImage <-> Magick::Image bridge
// against a decode. Each of ours also reports `xGM`: its best time over the best
// time of its baseline, measured in the same benchmark.
#include <Magick++.h>
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <limits>

#include "BenchPicture.h"
#include "document/PictureFiles.h"
#include "imaging/MagickBridge.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double bestOf(int runs, const std::function<void()>& work) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) best = std::min(best, secondsOf(work));
    return best;
}

const QTemporaryDir& workFolder() {
    static const QTemporaryDir dir;
    return dir;
}

QString workPath(const char* name) {
    return workFolder().filePath(QString::fromLatin1(name));
}

// The bench picture as a JPEG file, made once.
const QString& jpegFile() {
    static const QString path = [] {
        const QString p = workPath("bench.jpg");
        writePictureFile(benchPicture(), p);
        return p;
    }();
    return path;
}

const Magick::Blob& jpegBytes() {
    static const Magick::Blob blob = [] {
        QFile file(jpegFile());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        return Magick::Blob(bytes.constData(), size_t(bytes.size()));
    }();
    return blob;
}

void magickDecodeJpeg() {
    Magick::Image image;
    image.read(jpegBytes());
    benchmark::DoNotOptimize(image.columns());
}

// The bench picture as a GraphicsMagick image, made once and shared.
const Magick::Image& magickSource() {
    static const Magick::Image source = imaging::toMagick(benchPicture());
    return source;
}

// GraphicsMagick encoding an image it already holds, with our settings.
Magick::Blob magickEncoded(const char* format) {
    Magick::Image image(magickSource());
    image.magick(format);
    if (QByteArray(format) == "TIFF") {
        image.compressType(Magick::LZWCompression);
        image.defineValue("tiff", "predictor", "2");
    }
    Magick::Blob blob;
    image.write(&blob);
    return blob;
}

void magickEncode(const char* format) {
    benchmark::DoNotOptimize(magickEncoded(format).length());
}

// Runs `ours` as the timed body and reports its ratio to `baseline`.
// Best times are compared, since other work on the machine only ever adds time.
void compare(benchmark::State& state, const std::function<void()>& ours,
             const std::function<void()>& baseline, int baselineRuns = 3, const char* label = "") {
    state.SetLabel(label);
    imaging::ensureMagickInitialised();  // our own paths may never have needed it
    const double base = bestOf(baselineRuns, baseline);
    double best = std::numeric_limits<double>::max();
    for (auto _ : state) {
        const double t = secondsOf(ours);
        best = std::min(best, t);
        state.SetIterationTime(t);
    }
    state.counters["xGM"] = best / base;
}

}  // namespace

static void BM_Baseline_MagickDecodeJpeg(benchmark::State& state) {
    imaging::ensureMagickInitialised();
    jpegBytes();  // the file is made before timing starts
    for (auto _ : state) magickDecodeJpeg();
}
BENCHMARK(BM_Baseline_MagickDecodeJpeg)->Unit(benchmark::kMillisecond);

static void BM_OpenJpeg(benchmark::State& state) {
    compare(
        state,
        [] {
            const PictureFileOutcome out = readPictureFile(jpegFile());
            if (!out.ok) throw std::runtime_error(out.message.toStdString());
        },
        magickDecodeJpeg, 3, "vs xGM<=0.7");
}
BENCHMARK(BM_OpenJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The bench picture as a PNG file (GraphicsMagick's encoding), made once.
const QString& pngFile() {
    static const QString path = [] {
        const QString p = workPath("bench.png");
        Magick::Image image(magickSource());
        image.magick("PNG");
        Magick::Blob blob;
        image.write(&blob);  // GraphicsMagick may not write files of its own
        QFile file(p);
        file.open(QIODevice::WriteOnly);
        file.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
        return p;
    }();
    return path;
}

static void BM_OpenPng(benchmark::State& state) {
    QFile file(pngFile());
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    compare(
        state,
        [] {
            const PictureFileOutcome out = readPictureFile(pngFile());
            if (!out.ok) throw std::runtime_error(out.message.toStdString());
        },
        [&] {
            Magick::Image image;
            image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
            benchmark::DoNotOptimize(image.columns());
        },
        2, "vs xGM<=0.7");
}
BENCHMARK(BM_OpenPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

static void BM_Baseline_MagickEncodePng(benchmark::State& state) {
    for (auto _ : state) magickEncode("PNG");
}
BENCHMARK(BM_Baseline_MagickEncodePng)->Unit(benchmark::kMillisecond);

static void BM_SavePng(benchmark::State& state) {
    compare(
        state, [] { writePictureFile(benchPicture(), workPath("out.png")); },
        [] { magickEncode("PNG"); }, 2, "vs xGM<=0.25 sizeRatio<=1.05");
    // Our file's size over GraphicsMagick's ("sizeRatio" <= 1.05 wanted).
    state.counters["sizeRatio"] =
        double(QFileInfo(workPath("out.png")).size()) / double(magickEncoded("PNG").length());
}
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

static void BM_Baseline_MagickEncodeJpeg(benchmark::State& state) {
    for (auto _ : state) magickEncode("JPEG");
}
BENCHMARK(BM_Baseline_MagickEncodeJpeg)->Unit(benchmark::kMillisecond);

static void BM_SaveJpeg(benchmark::State& state) {
    compare(
        state, [] { writePictureFile(benchPicture(), workPath("out.jpg")); },
        [] { magickEncode("JPEG"); }, 3, "vs xGM<=1");
    // 1 when our file is GraphicsMagick's byte for byte.
    Magick::Image image(magickSource());
    image.magick("JPEG");
    Magick::Blob blob;
    image.write(&blob);
    QFile ours(workPath("out.jpg"));
    ours.open(QIODevice::ReadOnly);
    state.counters["sameBytes"] =
        ours.readAll() ==
        QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

static void BM_Baseline_MagickEncodeTiff(benchmark::State& state) {
    for (auto _ : state) magickEncode("TIFF");
}
BENCHMARK(BM_Baseline_MagickEncodeTiff)->Unit(benchmark::kMillisecond);

static void BM_SaveTiff(benchmark::State& state) {
    compare(
        state, [] { writePictureFile(benchPicture(), workPath("out.tif")); },
        [] { magickEncode("TIFF"); }, 3,
        "vs xGM<=0.5 BM_Baseline_MagickEncodeTiff<=0.5 sizeRatio<=1.05");
    // Our file's size over GraphicsMagick's ("sizeRatio" <= 1.05 wanted).
    state.counters["sizeRatio"] =
        double(QFileInfo(workPath("out.tif")).size()) / double(magickEncoded("TIFF").length());
}
BENCHMARK(BM_SaveTiff)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The bridge both ways, each as a share of one JPEG decode ("xGM" < 0.15 wanted).
static void BM_BridgeFromMagick(benchmark::State& state) {
    Magick::Image decoded;
    decoded.read(jpegBytes());
    compare(
        state, [&] { benchmark::DoNotOptimize(imaging::fromMagick(decoded).constBits()); },
        magickDecodeJpeg);
}
BENCHMARK(BM_BridgeFromMagick)->Unit(benchmark::kMillisecond)->UseManualTime();

static void BM_BridgeToMagick(benchmark::State& state) {
    compare(
        state, [] { benchmark::DoNotOptimize(imaging::toMagick(benchPicture()).columns()); },
        magickDecodeJpeg);
}
BENCHMARK(BM_BridgeToMagick)->Unit(benchmark::kMillisecond)->UseManualTime();

// Peak resident memory of the whole process (bench picture included) while a
// 24-megapixel JPEG is opened and saved as PNG; "peakMB" < 1024 wanted.
static void BM_OpenAndSavePeakMemory(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly)) reset.write("5");  // restarts the peak count
        reset.close();
        const PictureFileOutcome opened = readPictureFile(jpegFile());
        writePictureFile(opened.picture, workPath("peak.png"));
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    state.counters["peakMB"] = peak;
}
BENCHMARK(BM_OpenAndSavePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
