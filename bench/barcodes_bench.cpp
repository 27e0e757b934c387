#include <benchmark/benchmark.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QPainter>

#include "BenchPicture.h"
#include "barcodes/BarcodeGenerator.h"
#include "barcodes/BarcodeReader.h"

namespace {

QImage code(int row, const char* data) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = row + 1;
    request.data = QString::fromLatin1(data);
    return barcodes::generateBarcode(request).picture.scaled(QSize(600, 600), Qt::KeepAspectRatio,
                                                             Qt::FastTransformation);
}

// The 24 MP bench picture with a few matrix codes on it (matrix codes only, so
// the in-process library baseline below cannot abort).
const QImage& photoWithCodes() {
    static const QImage picture = [] {
        QImage p = benchPicture().copy();
        QPainter painter(&p);
        painter.drawImage(500, 400, code(69, "Vexlo QR"));
        painter.drawImage(3000, 1800, code(25, "Vexlo Data Matrix"));
        painter.drawImage(5000, 3200, code(4, "Vexlo Aztec"));
        return p;
    }();
    return picture;
}

}  // namespace

// The library's own multi-code read on the picture's buffer, in this process.
static void BM_Baseline_ZXingReadBarcodes(benchmark::State& state) {
    const QImage& p = photoWithCodes();
    const ZXing::ImageView view(p.constBits(), p.width(), p.height(), ZXing::ImageFormat::BGRX,
                                int(p.bytesPerLine()));
    size_t found = 0;
    for (auto _ : state) found = ZXing::ReadBarcodes(view).size();
    state.counters["codes"] = double(found);
}
BENCHMARK(BM_Baseline_ZXingReadBarcodes)->Unit(benchmark::kMillisecond);

// The reader as the window runs it: the pixels handed to the child program.
static void BM_Barcodes_DetectBarcodes(benchmark::State& state) {
    const QImage& p = photoWithCodes();
    qsizetype found = 0;
    for (auto _ : state) found = barcodes::detectBarcodes(p).size();
    state.counters["codes"] = double(found);
    state.SetLabel("vs BM_Baseline_ZXingReadBarcodes<=1.5");
}
BENCHMARK(BM_Barcodes_DetectBarcodes)->Unit(benchmark::kMillisecond);

// The reader on pictures with no code or one: a white page with nothing, the
// bench picture with nothing (searched plain and inverted), a white page with
// one code of each of six symbologies in its middle, and the bench picture with
// one QR code.
static void BM_Barcodes_ReadNoneOrOne(benchmark::State& state) {
    struct Sample {
        int row;
        const char* data;
        int scale;
    };
    static const Sample samples[] = {
        {69, "Vexlo QR", 6},     {25, "Vexlo Data Matrix", 6}, {10, "CODE128-TEST-42", 3},
        {33, "590123412345", 3}, {62, "Vexlo PDF417", 3},      {4, "Vexlo Aztec", 6},
    };
    const int which = int(state.range(0));
    const bool onBenchPicture = which == 1 || which == 8;
    QImage picture =
        onBenchPicture ? benchPicture().copy() : QImage(1800, 900, QImage::Format_ARGB32);
    if (!onBenchPicture) picture.fill(Qt::white);
    if (which >= 2) {
        const Sample& sample = samples[which == 8 ? 0 : which - 2];
        barcodes::BarcodeRequest request;
        request.symbologyIndex = sample.row + 1;
        request.data = QString::fromLatin1(sample.data);
        const QImage code = barcodes::generateBarcode(request).picture;
        const QImage scaled =
            code.scaled(code.size() * sample.scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QPoint at = onBenchPicture
                              ? QPoint(500, 400)
                              : QPoint(900 - scaled.width() / 2, 450 - scaled.height() / 2);
        QPainter(&picture).drawImage(at, scaled);
    }
    static const char* const labels[] = {"white page",  "bench picture", "QR",
                                         "Data Matrix", "Code 128",      "EAN-13",
                                         "PDF417",      "Aztec",         "bench picture with QR"};
    qsizetype found = 0;
    for (auto _ : state) found = barcodes::detectBarcodes(picture).size();
    state.counters["codes"] = double(found);
    state.SetLabel(labels[which]);
}
BENCHMARK(BM_Barcodes_ReadNoneOrOne)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// Whole pages: an A4 sheet at 300 dpi with codes of many kinds on it, and label
// columns of 20 and of 120 labels, each a product code over its serial number.
// The time per code found should not grow with the column.
static void BM_Barcodes_Sheets(benchmark::State& state) {
    const auto codePicture = [](int row, const QString& data, double scale, bool showText) {
        barcodes::BarcodeRequest request;
        request.symbologyIndex = row + 1;
        request.data = data;
        request.showText = showText;
        request.whiteSpace = false;
        const QImage picture = barcodes::generateBarcode(request).picture;
        return picture.scaled((QSizeF(picture.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                              Qt::FastTransformation);
    };
    const int labels = int(state.range(0));
    QImage page;
    if (labels == 0) {
        struct Placed {
            int row;
            const char* data;
            double scale;
            QPoint at;
        };
        static const Placed sheet[] = {
            {69, "Vexlo QR on a mixed sheet", 6, {200, 200}},
            {25, "Vexlo Data Matrix", 6, {1400, 250}},
            {4, "Vexlo Aztec", 6, {250, 1300}},
            {62, "Vexlo PDF417 on a mixed sheet", 3, {1100, 1300}},
            {10, "VEXLO-SHEET-128", 3, {200, 2200}},
            {33, "590123412345", 3, {1500, 2200}},
            {16, "VEXLO39", 3, {300, 3000}},
            {10, "SHEET-2", 2, {1500, 3000}},
        };
        page = QImage(2480, 3508, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        for (const Placed& code : sheet)
            painter.drawImage(
                code.at, codePicture(code.row, QString::fromLatin1(code.data), code.scale, true));
    } else {
        std::vector<QImage> codes;
        int width = 0, height = 0;
        for (int label = 0; label < labels; ++label)
            for (const bool serial : {false, true}) {
                const QString text = serial ? QStringLiteral("SN%1").arg(40'017'300 + 7 * label)
                                            : QStringLiteral("PRD-%1").arg(318'000 + label % 3);
                codes.push_back(codePicture(10, text, 2, true));
                width = std::max(width, codes.back().width());
                height += codes.back().height() + 30;
            }
        page = QImage(width + 120, height + 90, QImage::Format_ARGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        int y = 60;
        for (const QImage& code : codes) {
            painter.drawImage(60, y, code);
            y += code.height() + 30;
        }
    }
    qsizetype found = 0;
    for (auto _ : state) found = barcodes::detectBarcodes(page).size();
    state.counters["codes"] = double(found);
    state.counters["per code"] = benchmark::Counter(
        double(found), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(labels == 0 ? "mixed A4 sheet" : std::to_string(labels) + " labels");
}
BENCHMARK(BM_Barcodes_Sheets)
    ->Arg(0)
    ->Arg(20)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Generating a symbol and fitting it to the generator's view, for some of the
// larger symbols; each should take well under 50 ms.
static void BM_Barcodes_GenerateAndFit(benchmark::State& state) {
    struct Sample {
        int row;
        const char* data;
    };
    static const Sample samples[] = {
        {69, "A longer text for a QR Code, so that the symbol has a good many modules in it"},
        {41, "Han Xin Code carrying a sentence of some length"},
        {86, "Ultracode with a sentence"},
        {62, "PDF 417 carrying a sentence of some length"},
        {57, "Maxicode"},
        {10, "Code-128-with-some-length"},
        {28, "DotCode with a sentence"},
    };
    const Sample& sample = samples[state.range(0)];
    barcodes::BarcodeRequest request;
    request.symbologyIndex = sample.row + 1;
    request.data = QString::fromLatin1(sample.data);
    for (auto _ : state) {
        const QImage barcode = barcodes::generateBarcode(request).picture;
        benchmark::DoNotOptimize(barcodes::fitBarcode(barcode, QSize(600, 187)).bits());
    }
}
BENCHMARK(BM_Barcodes_GenerateAndFit)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
