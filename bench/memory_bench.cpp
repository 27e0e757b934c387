// Memory of single commands on the 6000x4000 picture, beyond what the process
// held before: at the command's peak ("peakAddedMB"; with the picture, its undo
// copy and the program's base of about 250 MB the viewer stays under 1 GB) and
// once the command is done ("settledMB": the result and nothing else, about
// 92 MB). Measured beside the other benchmarks' own copies of the picture.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "BenchPicture.h"
#include "document/PictureFiles.h"
#include "imaging/NormalizeLevels.h"
#include "imaging/QuickCommands.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/Despeckle.h"

namespace {

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key)) + 1).trimmed().split(' ').first().toDouble() /
                   1024.0;
    return 0;
}

void resetPeak() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
}

const QString& jpegFile() {
    static const QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("memory.jpg"));
        writePictureFile(benchPicture(), p);
        return p;
    }();
    return path;
}

void measure(benchmark::State& state, const std::function<QImage()>& command,
             const char* settledLimit = "vs peakAddedMB<=750 settledMB<=110") {
    jpegFile();  // made before anything is measured
    double peak = 0, settled = 0;
    for (auto _ : state) {
        const double before = statusMB("VmRSS:");
        resetPeak();
        QImage result = command();
        peak = statusMB("VmHWM:") - before;
        settled = statusMB("VmRSS:") - before;
        benchmark::DoNotOptimize(result.constBits());
    }
    state.counters["peakAddedMB"] = peak;
    state.counters["settledMB"] = settled;
    state.SetLabel(settledLimit);
}

#define MEMORY(Name, body, ...)                      \
    void BM_Memory_##Name(benchmark::State& state) { \
        measure(state, [] {                          \
            const QImage& picture = benchPicture();  \
            return body;                             \
        } __VA_ARGS__);                              \
    }                                                \
    BENCHMARK(BM_Memory_##Name)->Unit(benchmark::kMillisecond)->Iterations(1);

MEMORY(OpenJpeg, (void(picture), readPictureFile(jpegFile()).picture))
MEMORY(Negative, imaging::effects::apply(picture, imaging::effects::Invert{}))
MEMORY(Rotate90, imaging::rotateQuarterTurns(picture, 1))
MEMORY(AddBorder, imaging::addFrame(picture, 20, 3, 3, qRgb(90, 120, 200)))
MEMORY(Normalize, imaging::normalizeLevels(picture))
MEMORY(BitoneAdaptive,
       imaging::operations::apply(picture, (imaging::operations::Bitone{true, 0, 20, 5, 5})))
MEMORY(Despeckle, imaging::operations::apply(picture, imaging::operations::Despeckle{}))
// A save keeps nothing.
MEMORY(SavePng, (writePictureFile(picture, jpegFile() + QStringLiteral(".png")), QImage()), ,
       "vs peakAddedMB<=750 settledMB<=16")
MEMORY(SaveTiff, (writePictureFile(picture, jpegFile() + QStringLiteral(".tif")), QImage()), ,
       "vs peakAddedMB<=750 settledMB<=16")

}  // namespace
