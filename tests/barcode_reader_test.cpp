#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "barcodes/BarcodeGenerator.h"
#include "barcodes/BarcodeReader.h"

using barcodes::DecoderResult;
using barcodes::detectBarcodes;

namespace {

QImage barcodePicture(int row, const QString& data) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = row + 1;
    request.data = data;
    return barcodes::generateBarcode(request).picture;
}

QList<DecoderResult> codesOnly(const QList<DecoderResult>& results) {
    QList<DecoderResult> codes;
    for (const DecoderResult& result : results)
        if (!result.isNotice) codes << result;
    return codes;
}

}  // namespace

TEST(BarcodeReader, ReadsBackEveryFormatTheGeneratorWritesAndTheReaderKnows) {
    struct Case {
        int row;
        const char* data;
        int format;
        const char* text;
    };
    const Case cases[] = {
        {4, "Vexlo", 1 << 0, "Vexlo"},                    // Aztec
        {8, "A123456B", 1 << 1, "123456"},                // Codabar
        {16, "VEXLO39", 1 << 2, "VEXLO39"},               // Code 39
        {19, "VEXLO93", 1 << 3, "VEXLO93"},               // Code 93
        {10, "Vexlo-128", 1 << 4, "Vexlo-128"},           // Code 128
        {77, "1234567890123", 1 << 5, "12345678901231"},  // DataBar
        {71, "[01]90012345678908[3103]001750", 1 << 6, "(01)90012345678908(3103)001750"},
        {25, "Vexlo", 1 << 7, "Vexlo"},                 // Data Matrix
        {35, "1234567", 1 << 8, "12345670"},            // EAN-8
        {33, "123456789012", 1 << 9, "1234567890128"},  // EAN-13
        {50, "12345678", 1 << 10, "12345678"},          // Interleaved 2 of 5
        {57, "Vexlo", 1 << 11, "Vexlo"},                // MaxiCode
        {62, "Vexlo", 1 << 12, "Vexlo"},                // PDF 417
        {69, "Vexlo", 1 << 13, "Vexlo"},                // QR Code
        {87, "72527270270", 1 << 14, "725272702703"},   // UPC-A
        {90, "123456", 1 << 15, "01234565"},            // UPC-E
        {59, "12345", 1 << 16, "12345"},                // Micro QR Code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const QImage picture = barcodePicture(c.row, QString::fromLatin1(c.data));
        ASSERT_FALSE(picture.isNull());
        const QList<DecoderResult> codes = codesOnly(detectBarcodes(picture));
        ASSERT_EQ(codes.size(), 1);
        EXPECT_TRUE(codes[0].IsValid);
        EXPECT_EQ(codes[0].BarCodeFormat, c.format);
        EXPECT_EQ(codes[0].Text, QString::fromLatin1(c.text));
        EXPECT_EQ(codes[0].points.size(), 4);
    }
}

TEST(BarcodeReader, DataBarStackedDoesNotTakeTheViewerDownAndIsStillRead) {
    // The library's multi-code read aborts on these; the child program dies
    // instead of the viewer and the picture is read again family by family,
    // the aborting family one code at a time, which loses nothing.
    for (int row : {80, 82}) {  // Zint 79 and 80
        SCOPED_TRACE(row);
        const QList<DecoderResult> results =
            detectBarcodes(barcodePicture(row, QStringLiteral("1234567890123")));
        ASSERT_EQ(results.size(), 1);
        EXPECT_FALSE(results[0].isNotice);
        EXPECT_EQ(results[0].BarCodeFormat, 1 << 5);
        EXPECT_EQ(results[0].Text, QStringLiteral("12345678901231"));
    }
}

TEST(BarcodeReader, FindsLightCodesOnDarkGround) {
    QImage picture = barcodePicture(69, QStringLiteral("inverted"));
    picture.invertPixels();
    const QList<DecoderResult> codes = codesOnly(detectBarcodes(picture));
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].Text, QStringLiteral("inverted"));
}

TEST(BarcodeReader, PicturesWithoutCodesGiveAnEmptyList) {
    QImage tiny(1, 1, QImage::Format_ARGB32);
    tiny.fill(Qt::white);
    EXPECT_TRUE(detectBarcodes(tiny).isEmpty());
    EXPECT_TRUE(detectBarcodes(QImage()).isEmpty());
    QImage noise(400, 300, QImage::Format_ARGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255));
        }
    EXPECT_TRUE(detectBarcodes(noise).isEmpty());
}

namespace {
// `count` QR codes, holding "00", "01"..., ten to a row.
QImage pageOfCodes(int count, QSize& cell) {
    cell = barcodePicture(69, QStringLiteral("00")).size();
    QImage page(10 * cell.width(), ((count + 9) / 10) * cell.height(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (int i = 0; i < count; ++i)
        painter.drawImage((i % 10) * cell.width(), (i / 10) * cell.height(),
                          barcodePicture(69, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))));
    return page;
}
}  // namespace

TEST(BarcodeReader, ManyCodesEachWithItsOwnOutline) {
    for (int count : {10, 50}) {
        SCOPED_TRACE(count);
        QSize cell;
        const QList<DecoderResult> codes = codesOnly(detectBarcodes(pageOfCodes(count, cell)));
        // ZXing-C++ 1.4.0 gives up on most of fifty at once; ten it finds all.
        if (count == 10) {
            EXPECT_EQ(codes.size(), 10);
        }
        for (const DecoderResult& found : codes) {
            const int i = found.Text.toInt();
            const QRect place((i % 10) * cell.width(), (i / 10) * cell.height(), cell.width(),
                              cell.height());
            for (const QPoint& corner : found.points) EXPECT_TRUE(place.contains(corner)) << i;
        }
    }
}

namespace {

struct CodeOnPage {
    const char* name;
    int row;  // in the generator's list
    const char* data;
    int scale;  // the generator's picture enlarged so many times
    int format;
    const char* text;
};

const CodeOnPage kQr{"QR", 69, "Vexlo QR", 6, 1 << 13, "Vexlo QR"};
const CodeOnPage kDataMatrix{"DataMatrix", 25, "DataMatrix here", 6, 1 << 7, "DataMatrix here"};
const CodeOnPage kCode128{"Code128", 10, "CODE128-TEST-42", 3, 1 << 4, "CODE128-TEST-42"};
const CodeOnPage kEan13{"EAN13", 33, "590123412345", 3, 1 << 9, "5901234123457"};
const CodeOnPage kPdf417{"PDF417", 62, "Vexlo PDF417", 3, 1 << 12, "Vexlo PDF417"};
const CodeOnPage kAztec{"Aztec", 4, "Vexlo Aztec", 6, 1 << 0, "Vexlo Aztec"};
const CodeOnPage kSecondQr{"SecondQR", 69, "Second QR", 6, 1 << 13, "Second QR"};

// Several codes on one white page, left to right in rows at least 1800 by 900
// pixels, a few hundred pixels apart, the second a row lower than the first.
struct Page {
    std::vector<const CodeOnPage*> codes;
    int perRow;
};

std::string pageName(const testing::TestParamInfo<Page>& info) {
    std::string name;
    for (const CodeOnPage* code : info.param.codes)
        name += std::string(name.empty() ? "" : "_") + code->name;
    return name;
}

std::vector<Page> pages() {
    const CodeOnPage* six[] = {&kQr, &kDataMatrix, &kCode128, &kEan13, &kPdf417, &kAztec};
    std::vector<Page> list;
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            list.push_back({{six[a], six[b]}, 2});
            list.push_back({{six[b], six[a]}, 2});
        }
    list.push_back({{six, six + 6}, 3});
    list.push_back({{&kQr, &kSecondQr, &kCode128, &kEan13, &kDataMatrix}, 3});
    return list;
}

void PrintTo(const Page& page, std::ostream* out) {
    for (const CodeOnPage* code : page.codes) *out << code->name << ' ';
}

class BarcodeTable : public testing::TestWithParam<Page> {};

}  // namespace

// Every code that is read alone is read beside others, once each, where it is.
TEST_P(BarcodeTable, ReadsEveryCodeOnceWhereItIs) {
    const Page& layout = GetParam();
    std::vector<QImage> pictures;
    std::vector<QRect> places;
    QPoint at(100, 100);
    int rowHeight = 0, width = 1800, height = 900;
    for (size_t i = 0; i < layout.codes.size(); ++i) {
        const CodeOnPage& code = *layout.codes[i];
        const QImage picture = barcodePicture(code.row, QString::fromLatin1(code.data));
        pictures.push_back(picture.scaled(picture.size() * code.scale, Qt::IgnoreAspectRatio,
                                          Qt::FastTransformation));
        if (i > 0 && i % size_t(layout.perRow) == 0) at = QPoint(100, at.y() + rowHeight + 100);
        places.emplace_back(at + QPoint(0, i % 2 ? 300 : 0), pictures.back().size());
        at.rx() += pictures.back().width() + 200;
        rowHeight = std::max(rowHeight, places.back().bottom() - at.y() + 1);
        width = std::max(width, places.back().right() + 101);
        height = std::max(height, places.back().bottom() + 101);
    }
    QImage page(width, height, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (size_t i = 0; i < pictures.size(); ++i)
        painter.drawImage(places[i].topLeft(), pictures[i]);
    painter.end();

    const QList<DecoderResult> results = detectBarcodes(page);
    for (const DecoderResult& result : results)
        EXPECT_FALSE(result.isNotice) << result.ErrorText.toStdString();
    EXPECT_EQ(codesOnly(results).size(), qsizetype(layout.codes.size()));
    for (size_t i = 0; i < layout.codes.size(); ++i) {
        const CodeOnPage& code = *layout.codes[i];
        SCOPED_TRACE(code.name);
        int found = 0;
        for (const DecoderResult& result : codesOnly(results)) {
            if (result.BarCodeFormat != code.format ||
                result.Text != QString::fromLatin1(code.text))
                continue;
            ++found;
            for (const QPoint& corner : result.points) EXPECT_TRUE(places[i].contains(corner));
        }
        EXPECT_EQ(found, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(CodesSideBySide, BarcodeTable, testing::ValuesIn(pages()), pageName);

TEST(BarcodeReader, SymbologyLinesAndCopyTexts) {
    const std::pair<int, const char*> lines[] = {
        {0, "No code detected"},       {1, "AZTEC detected"},
        {2, "CODABAR detected"},       {4, "CODE 39 detected"},
        {8, "CODE 93 detected"},       {16, "CODE 128 detected"},
        {32, "DATABAR detected"},      {64, "DATABAR EXPANDED detected"},
        {128, "Data Matrix detected"}, {256, "EAN 8 detected"},
        {512, "EAN 13 detected"},      {1024, "Interleaved 2 of 5 detected"},
        {2048, "Maxicode detected"},   {4096, "PDF 417 detected"},
        {8192, "QR Code detected"},    {16384, "UPC A detected"},
        {32768, "UPC E detected"},     {65536, "Micro QRCode detected"},
    };
    for (const auto& [format, line] : lines)
        EXPECT_EQ(barcodes::symbologyLine(format), QString::fromLatin1(line)) << format;
    for (int unknown : {3, 131072, -1})
        EXPECT_FALSE(barcodes::symbologyLine(unknown).has_value()) << unknown;

    EXPECT_EQ(
        barcodes::dataAndSymbologyText(QStringLiteral("a\nb"), QStringLiteral("QR Code detected")),
        QStringLiteral("Data: a\nb   Symbology: QR Code detected"));
    EXPECT_EQ(barcodes::dataAndSymbologyText(QString(), QString()),
              QStringLiteral("Data:    Symbology: "));
}
