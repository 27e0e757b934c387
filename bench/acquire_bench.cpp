#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <utility>

#include "acquire/FrameAssembly.h"
#include "acquire/SaneScanner.h"
#include "acquire/ScannerProgram.h"

namespace {

// SANE's own test device as the only scanner: a whole page (200 x 200 mm) at
// 600 dpi in colour, 4724 x 4724 pixels. SANE reads its configuration folder
// once per process: it is set before the first scan and kept.
void useTestDevice() {
    static QTemporaryDir folder;
    static const bool done = [] {
        const auto write = [](const QString& name, const QByteArray& text) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        write(QStringLiteral("dll.conf"), "test\n");
        write(QStringLiteral("test.conf"),
              "number_of_devices 1\nmode Color\ndepth 8\ntest-picture \"Color pattern\"\n"
              "read-delay false\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\nbr_y 200.0\n");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()));
        return true;
    }();
    (void)done;
}

void scanPage(benchmark::State& state, Scanner& scanner, int resolution) {
    useTestDevice();
    ScanSettings settings;
    settings.resolution = resolution;
    QSize size;
    for (auto _ : state) {
        ScanProgress progress;
        const QImage picture = scanner.scan(QStringLiteral("test:0"), settings, progress);
        size = picture.size();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["pixels"] = double(size.width()) * size.height();
}

// SANE in this process, as the viewer scanned before its scanner program.
class InProcessScanner : public Scanner {
public:
    std::vector<ScannerDevice> devices() override { return sane_.devices(); }
    ScannerOptions options(const QString& device) override { return sane_.options(device); }
    QImage scan(const QString& device, const ScanSettings& settings,
                ScanProgress& progress) override {
        FrameAssembly assembly(progress);
        const std::optional<PictureType> sent =
            sane_.scan(device, settings, assembly, progress.cancelled);
        if (!sent || !assembly.complete()) return QImage();
        QImage picture = assembly.takePicture();
        if (*sent != settings.type) convertToPictureType(picture, settings.type);
        return picture;
    }
    void cancel() override { sane_.cancel(); }

private:
    SaneScanner sane_;
};

}  // namespace

// The page at 600 and at 1200 dpi (89 million pixels): SANE in this process,
// then through the scanner's program, both putting the frames together alike.
// The program's start (some 15 ms) shows on the test device's quick 600 dpi
// page; a real scanner takes seconds for it. On the larger page the program
// wins: it reads the device while the viewer takes the frames in.
static const bool scanBenchmarks = [] {
    for (const auto& [dpi, limit] : {std::pair{600, "1.35"}, std::pair{1200, "1.1"}}) {
        const std::string baseline = "BM_Baseline_SaneScan" + std::to_string(dpi);
        const std::string label = "vs " + baseline + "<=" + limit;
        benchmark::RegisterBenchmark(baseline.c_str(), [dpi = dpi](benchmark::State& state) {
            InProcessScanner scanner;
            scanPage(state, scanner, dpi);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("BM_Acquire_ScanThroughProgram" + std::to_string(dpi)).c_str(),
            [dpi = dpi, label](benchmark::State& state) {
                ScannerProgram scanner;
                scanPage(state, scanner, dpi);
                state.SetLabel(label);
            })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
