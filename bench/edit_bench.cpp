// Crop, undo and PDF export of the 6000x4000 picture, each next to its baseline.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImageWriter>

#include "BenchPicture.h"
#include "BenchViewer.h"
#include "app/ViewerHost.h"
#include "document/CropAndUndo.h"
#include "document/PdfExport.h"
#include "document/Printing.h"

// One plain deep copy of the picture: crop and undo should cost no more.
// (Most of it is the kernel handing out 96 MB of fresh pages, as for a crop.)
static void BM_Baseline_PictureCopy(benchmark::State& state) {
    const QImage& src = benchPicture();
    for (auto _ : state) {
        QImage copy = src.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_Baseline_PictureCopy)->Unit(benchmark::kMillisecond);

// The largest crop: all but a one-pixel border.
static void BM_CropToSelection(benchmark::State& state) {
    const QImage& src = benchPicture();
    const QRect rect(1, 1, src.width() - 2, src.height() - 2);
    for (auto _ : state) {
        QImage cropped = cropPicture(src, rect);
        benchmark::DoNotOptimize(cropped.constBits());
    }
}
BENCHMARK(BM_CropToSelection)->Unit(benchmark::kMillisecond);

// Undo as the command does it: the undo copy shown again at 100 %.
static void BM_Undo(benchmark::State& state) {
    ViewerHost& window = benchViewer();
    const QImage other(16, 16, QImage::Format_ARGB32);
    placeBenchUndoPicture(benchPicture());
    for (auto _ : state) {
        placeBenchPicture(other);
        undoLastChange(window);
        benchmark::DoNotOptimize(window.picture().constBits());
    }
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);

// Encoding the page's picture (already scaled to 300 dpi of its drawn size) as
// JPEG at quality 94, the quality Qt's PDF writer stores pictures in: the least
// any export must do. BM_PdfExport does all of it from the 24 MP picture.
static void BM_Baseline_JpegEncodePageImage(benchmark::State& state) {
    const QImage& src = benchPicture();
    const QImage page = pictureForDrawing(src, pdfPictureRect(src.size()).size() / 72.0, 300.0);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(94);
        writer.write(page);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_Baseline_JpegEncodePageImage)->Unit(benchmark::kMillisecond);

static void BM_PdfExport(benchmark::State& state) {
    const QImage& src = benchPicture();
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray pdf = renderPicturePdf(src);
        size = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_bytes"] = double(size);
}
BENCHMARK(BM_PdfExport)->Unit(benchmark::kMillisecond);
