#include <gtest/gtest.h>
#include <zint.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "barcodes/BarcodeGenerator.h"
#include "barcodes/BarcodeReader.h"
#include "barcodes/BarcodeScan.h"
#include "barcodes/FindMerging.h"
#include "barcodes/LinearCodes.h"
#include "barcodes/PixelHandover.h"
#include "barcodes/SearchAreas.h"

using barcodes::DecoderResult;
using barcodes::detectBarcodes;

namespace {

QImage barcodePicture(int row, const QString& data, bool whiteSpace = true) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = row + 1;
    request.data = data;
    request.whiteSpace = whiteSpace;
    return barcodes::generateBarcode(request).picture;
}

QList<DecoderResult> codesOnly(const QList<DecoderResult>& results) {
    QList<DecoderResult> codes;
    for (const DecoderResult& result : results)
        if (!result.isNotice) codes << result;
    return codes;
}

// A code's picture and where it lies on the page.
struct PlacedCode {
    QImage picture;
    QTransform toPage;
};

// The distance from a point to an outline's edge, 0 inside it.
double distanceOutside(const QPolygonF& outline, QPointF point) {
    if (outline.containsPoint(point, Qt::OddEvenFill)) return 0;
    double nearest = 1e9;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        const QPointF ab = b - a;
        const double length = QPointF::dotProduct(ab, ab);
        const double t =
            length > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length, 0.0, 1.0) : 0;
        const QPointF off = point - (a + t * ab);
        nearest = std::min(nearest, std::hypot(off.x(), off.y()));
    }
    return nearest;
}

// How closely an outline follows its code: its corners at most `slack` pixels
// past the code (the library's may lie on the first pixel past it), and covering
// at least `covered` of its marks.
struct Fit {
    double slack = 1.5;
    double covered = 0.9;
};
// On a page turned a few degrees.
constexpr Fit kTurnedFit{4, 0.9};

// The outline lies on the code and covers its marks across its length and from
// 15 to 70 % of its height (above a linear code's printed text).
void expectOutlineOn(const PlacedCode& code, const QList<QPoint>& points, Fit fit = {}) {
    const QRectF place(QPointF(0, 0), QSizeF(code.picture.size()));
    const QPolygonF area = code.toPage.map(QPolygonF(place));
    for (const QPoint& corner : points)
        EXPECT_LE(distanceOutside(area, corner), fit.slack) << corner.x() << ',' << corner.y();
    QPolygonF outline;
    for (const QPoint& corner : points) outline << QPointF(corner);
    int marks = 0, covered = 0;
    for (int y = code.picture.height() * 15 / 100; y < code.picture.height() * 70 / 100; y += 2)
        for (int x = 0; x < code.picture.width(); x += 2) {
            const QRgb pixel = code.picture.pixel(x, y);
            if (qAlpha(pixel) < 128 || qGray(pixel) >= 128) continue;
            ++marks;
            covered += distanceOutside(outline, code.toPage.map(QPointF(x + 0.5, y + 0.5))) <= 1.5;
        }
    EXPECT_GE(covered, fit.covered * marks) << covered << " of " << marks << " marks";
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

// A PDF417 turned a quarter and cut short by the bottom edge of a noisy
// picture: the library cannot place the corners of its far end.
TEST(BarcodeReader, CodeCutByThePictureEdgeIsListedOnceWhereItIs) {
    QImage picture(600, 500, QImage::Format_ARGB32);
    quint32 seed = 11;
    const auto noise = [&seed] {  // roughly normal, up to 80 either way
        int sum = 0;
        for (int i = 0; i < 2; ++i) {
            seed = seed * 1664525u + 1013904223u;
            sum += int(seed >> 24) * 80 / 255 - 40;
        }
        return sum;
    };
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const auto channel = [&](int top, int bottom) {
                return std::clamp(top + (bottom - top) * y / picture.height() + noise(), 0, 255);
            };
            picture.setPixel(x, y, qRgb(channel(70, 255), channel(130, 165), channel(180, 0)));
        }
    QImage code = barcodePicture(62, QStringLiteral("PDF417 test data"), false);
    code = code.scaled(code.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
               .transformed(QTransform().rotate(90));
    const QRect place(230, 30, code.width(), code.height());
    ASSERT_GT(place.bottom(), picture.height());
    QPainter painter(&picture);
    painter.fillRect(place.adjusted(-30, -30, 30, 30), Qt::white);
    painter.drawImage(place.topLeft(), code);
    painter.end();

    const QList<DecoderResult> codes = codesOnly(detectBarcodes(picture));
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].BarCodeFormat, 1 << 12);
    EXPECT_EQ(codes[0].Text, QStringLiteral("PDF417 test data"));
    const QRect seen = place.intersected(picture.rect());
    for (const QPoint& corner : codes[0].points)
        EXPECT_TRUE(seen.adjusted(-8, -8, 8, 8).contains(corner))
            << corner.x() << ',' << corner.y();
    // And reaching the cut, not short of it.
    const auto lowest = std::max_element(codes[0].points.cbegin(), codes[0].points.cend(),
                                         [](QPoint a, QPoint b) { return a.y() < b.y(); });
    EXPECT_GE(lowest->y(), picture.height() - 20);
}

TEST(BarcodeReader, PicturesWithoutCodesGiveAnEmptyList) {
    QImage tiny(1, 1, QImage::Format_ARGB32);
    tiny.fill(Qt::white);
    EXPECT_TRUE(detectBarcodes(tiny).isEmpty());
    EXPECT_TRUE(detectBarcodes(QImage()).isEmpty());
    // Colour noise, and black and white noise, on a row of which the library
    // reads some code now and then: a code is one only when read on two rows.
    for (const bool blackAndWhite : {false, true}) {
        QImage noise(blackAndWhite ? QSize(4000, 3000) : QSize(400, 300), QImage::Format_ARGB32);
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                row[x] = blackAndWhite ? ((seed >> 31) ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                                       : qRgb(seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255);
            }
        }
        EXPECT_TRUE(detectBarcodes(noise).isEmpty()) << noise.width();
    }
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
    double scale;  // the generator's picture enlarged so many times (its modules are 2 pixels)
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
const CodeOnPage kSmallAztec{"SmallAztec", 4, "Small Aztec", 3, 1 << 0, "Small Aztec"};
const CodeOnPage kSecondPdf417{"SecondPDF417", 62, "Second PDF417", 3, 1 << 12, "Second PDF417"};
const CodeOnPage kSmallPdf417{"SmallPDF417", 62, "Small PDF417", 2, 1 << 12, "Small PDF417"};
// A sheet as a user makes one, the codes at the generator's own size or with
// modules of 3 pixels.
const CodeOnPage kSheetQr{"QR", 69, "Vexlo QR", 1.5, 1 << 13, "Vexlo QR"};
const CodeOnPage kSheetDataMatrix{"DataMatrix", 25,     "DataMatrix here",
                                  1.5,          1 << 7, "DataMatrix here"};
const CodeOnPage kSheetAztec{"Aztec", 4, "Vexlo Aztec", 1.5, 1 << 0, "Vexlo Aztec"};
const CodeOnPage kSheetCode128{"Code128", 10, "Vexlo-128", 1.5, 1 << 4, "Vexlo-128"};
const CodeOnPage kSheetPdf417{"PDF417", 62, "Vexlo PDF417", 1, 1 << 12, "Vexlo PDF417"};
const CodeOnPage kSheetEan13{"EAN13", 33, "590123412345", 1, 1 << 9, "5901234123457"};

// Several codes on one white page at least 1800 by 900 pixels, left to right in
// rows `gap` pixels apart, every second code `shift` pixels lower (a row lower,
// or a little higher), with or without the white space of their own.
struct Spacing {
    const char* name;
    int gap;
    int shift;
    bool whiteSpace;
};
const Spacing kStaggered{"", 200, 300, true};
const Spacing kRaised{"Raised_", 200, -40, false};
const Spacing kClose{"Close_", 12, 0, false};

struct Page {
    std::vector<const CodeOnPage*> codes;
    int perRow;
    const Spacing* spacing = &kStaggered;
    int turn = 0;  // the whole page, degrees clockwise, after the codes are laid
};

std::string pageName(const testing::TestParamInfo<Page>& info) {
    std::string name = info.param.spacing->name;
    if (info.param.turn != 0)
        name += (info.param.turn < 0 ? "TurnedBack" : "Turned") +
                std::to_string(std::abs(info.param.turn)) + "_";
    for (const CodeOnPage* code : info.param.codes)
        name += std::string(name.empty() || name.back() == '_' ? "" : "_") + code->name;
    return name;
}

std::vector<Page> pages() {
    const CodeOnPage* six[] = {&kQr, &kDataMatrix, &kCode128, &kEan13, &kPdf417, &kAztec};
    std::vector<Page> list;
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) list.push_back({{six[a], six[b]}, 2});
    list.push_back({{six, six + 6}, 3});
    list.push_back({{&kQr, &kSecondQr, &kCode128, &kEan13, &kDataMatrix}, 3});
    // Close together: a long linear code painted out must not take a bite of the
    // code beside it, and a code the library reads only near the middle of what
    // it is given, beside another, is read once the other is painted out.
    list.push_back({{&kAztec, &kCode128}, 2, &kClose});
    list.push_back({{&kAztec, &kSmallAztec}, 2, &kClose});
    // The library's read of the whole page passes over a PDF417 beside and a
    // little below another; the parts searched again hold it whole, however
    // wide its bars and spaces.
    list.push_back({{&kPdf417, &kSecondPdf417}, 2, &kRaised});
    list.push_back({{&kSmallPdf417, &kPdf417}, 2, &kRaised});
    // A linear code with a neighbour along part of its bars is read where its
    // ends are clear; the rest of it is the same code, found again, whether the
    // page is turned.
    const std::vector<const CodeOnPage*> sheet{&kSheetQr,     &kSheetDataMatrix, &kSheetCode128,
                                               &kSheetPdf417, &kSheetAztec,      &kSheetEan13};
    list.push_back({sheet, 6, &kClose});
    list.push_back({sheet, 6, &kClose, 90});
    // Turned a little, as a page laid on a scanner: the bars lean across the
    // rows the library reads along. (Turned so, the library misses the Aztec
    // code of 3-pixel modules, on its own too.)
    const std::vector<const CodeOnPage*> turnedSheet{&kSheetQr, &kSheetDataMatrix, &kSheetCode128,
                                                     &kSheetPdf417, &kSheetEan13};
    list.push_back({turnedSheet, 5, &kClose, -3});
    list.push_back({turnedSheet, 5, &kClose, 2});
    return list;
}

void PrintTo(const Page& page, std::ostream* out) {
    for (const CodeOnPage* code : page.codes) *out << code->name << ' ';
}

class BarcodeTable : public testing::TestWithParam<Page> {};

}  // namespace

// Every code that is read alone is read beside others, once each, where it is,
// its outline covering it.
TEST_P(BarcodeTable, ReadsEveryCodeOnceWhereItIs) {
    const Page& layout = GetParam();
    std::vector<QImage> pictures;
    std::vector<QPoint> places;
    QPoint at(100, 100);
    const Spacing& spacing = *layout.spacing;
    int rowHeight = 0, width = 1800, height = 900;
    for (size_t i = 0; i < layout.codes.size(); ++i) {
        const CodeOnPage& code = *layout.codes[i];
        const QImage picture =
            barcodePicture(code.row, QString::fromLatin1(code.data), spacing.whiteSpace);
        pictures.push_back(picture.scaled((QSizeF(picture.size()) * code.scale).toSize(),
                                          Qt::IgnoreAspectRatio, Qt::FastTransformation));
        if (i > 0 && i % size_t(layout.perRow) == 0) at = QPoint(100, at.y() + rowHeight + 100);
        const QRect place(at + QPoint(0, i % 2 ? spacing.shift : 0), pictures.back().size());
        places.push_back(place.topLeft());
        at.rx() += pictures.back().width() + spacing.gap;
        rowHeight = std::max(rowHeight, place.bottom() - at.y() + 1);
        width = std::max(width, place.right() + 101);
        height = std::max(height, place.bottom() + 101);
    }
    QImage page(width, height, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (size_t i = 0; i < pictures.size(); ++i) painter.drawImage(places[i], pictures[i]);
    painter.end();
    QTransform onPage;
    if (layout.turn != 0) {
        const QTransform turn = QTransform().rotate(layout.turn);
        onPage = QImage::trueMatrix(turn, page.width(), page.height());
        page = page.transformed(turn);
    }

    const QList<DecoderResult> results = detectBarcodes(page);
    for (const DecoderResult& result : results)
        EXPECT_FALSE(result.isNotice) << result.ErrorText.toStdString();
    EXPECT_EQ(codesOnly(results).size(), qsizetype(layout.codes.size()));
    for (size_t i = 0; i < layout.codes.size(); ++i) {
        const CodeOnPage& code = *layout.codes[i];
        SCOPED_TRACE(code.name);
        const PlacedCode placed{pictures[i],
                                QTransform::fromTranslate(places[i].x(), places[i].y()) * onPage};
        int found = 0;
        for (const DecoderResult& result : codesOnly(results)) {
            if (result.BarCodeFormat != code.format ||
                result.Text != QString::fromLatin1(code.text))
                continue;
            ++found;
            expectOutlineOn(placed, result.points, layout.turn % 90 != 0 ? kTurnedFit : Fit{});
        }
        EXPECT_EQ(found, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(CodesSideBySide, BarcodeTable, testing::ValuesIn(pages()), pageName);

namespace {

QImage turnedPage(QImage page, double turn, int quality, std::vector<PlacedCode>& placed);

// A white page with codes laid in rows `gap` pixels apart, as many to a row as
// fit in `rowWidth` pixels (one at least), turned and saved as turnedPage says,
// and where each code lies on it.
QImage pageOf(const std::vector<QImage>& codes, int rowWidth, int gap, double turn, int quality,
              std::vector<PlacedCode>& placed) {
    QPoint at(60, 60);
    int rowHeight = 0, width = 0;
    placed.clear();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0 && at.x() + codes[i].width() > rowWidth) {
            at = QPoint(60, at.y() + rowHeight + gap);
            rowHeight = 0;
        }
        placed.push_back({codes[i], QTransform::fromTranslate(at.x(), at.y())});
        at.rx() += codes[i].width() + gap;
        rowHeight = std::max(rowHeight, codes[i].height());
        width = std::max(width, at.x());
    }
    QImage page(width + 60, at.y() + rowHeight + 60, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (const PlacedCode& code : placed)
        painter.drawImage(code.toPage.map(QPoint(0, 0)), code.picture);
    painter.end();
    return turnedPage(page, turn, quality, placed);
}

// A page turned `turn` degrees (smoothly, as a scanner or camera would) and saved
// as JPEG of `quality` when it is above 0, its codes moved with it.
QImage turnedPage(QImage page, double turn, int quality, std::vector<PlacedCode>& placed) {
    if (turn != 0) {
        const QTransform turning = QTransform().rotate(turn);
        const QTransform onPage = QImage::trueMatrix(turning, page.width(), page.height());
        for (PlacedCode& code : placed) code.toPage *= onPage;
        const QImage turned = page.transformed(turning, Qt::SmoothTransformation);
        page = QImage(turned.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter(&page).drawImage(0, 0, turned);
    }
    if (quality > 0) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        page.save(&file, "JPEG", quality);
        page = QImage::fromData(file.data(), "JPEG");
    }
    return page;
}

// A picture of the fixtures' pages.
QImage pageFixture(const char* name) {
    return QImage(QStringLiteral(VEXLO_TEST_FIXTURES "/pages/") + QString::fromLatin1(name));
}

QImage codePicture(int row, const QString& data, double scale, bool showText) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = row + 1;
    request.data = data;
    request.whiteSpace = false;
    request.showText = showText;
    const QImage picture = barcodes::generateBarcode(request).picture;
    return picture.scaled((QSizeF(picture.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                          Qt::FastTransformation);
}

}  // namespace

// A code the library reads in part, or misreads, on some lines across it (as it
// does on a page turned and compressed) is listed once, as read over the most
// of it, and whole.
TEST(BarcodeReader, PartReadsAndMisreadsOfACodeAreNotListed) {
    struct Code {
        int row;
        const char* data;
        bool showText;
        int format;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Code> codes;
        Fit fit = kTurnedFit;
    };
    const Code code128{10, "VCN4RJZ", true, 1 << 4, "VCN4RJZ"};
    const Case cases[] = {
        {"Interleaved 2 of 5 read in part first",
         {{50, "5774161986", false, 1 << 10, "5774161986"}}},
        {"Interleaved 2 of 5 read in part also below its outline",
         {{50, "9266241928", false, 1 << 10, "9266241928"}}},
        {"EAN-13 misread on some lines", {{33, "184412054857", true, 1 << 9, "1844120548573"}}},
        // Rows that leave a turned code through its top or bottom read its first or
        // last digits as a shorter code.
        {"Interleaved 2 of 5 read in part at either end",
         {{50, "370070366956", true, 1 << 10, "370070366956"},
          {50, "37013643604447", true, 1 << 10, "37013643604447"},
          {50, "37051174546188", true, 1 << 10, "37051174546188"}}},
        // The part reads widen the search as codes do: without, a Code 39 here
        // is listed only as the one line across it that was read first.
        {"a sheet of linear codes",
         {code128,
          {16, "IV5YN4A", false, 1 << 2, "IV5YN4A"},
          {50, "9645036262", true, 1 << 10, "9645036262"},
          {33, "010786684242", false, 1 << 14, "107866842420"},
          {10, "VE9KLX1N", true, 1 << 4, "VE9KLX1N"},
          {16, "MFIKIGGM", false, 1 << 2, "MFIKIGGM"},
          {50, "4403394709", true, 1 << 10, "4403394709"},
          {33, "746455173767", false, 1 << 9, "7464551737670"},
          {10, "VLPAFHOM81", true, 1 << 4, "VLPAFHOM81"},
          {16, "D44KUKXEV", false, 1 << 2, "D44KUKXEV"},
          {50, "9266241928", true, 1 << 10, "9266241928"},
          {33, "439064997974", false, 1 << 9, "4390649979741"}},
         // Outlines there may end a few bars short, or past the code.
         {8, 2.0 / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QImage> pictures;
        for (const Code& code : c.codes)
            pictures.push_back(
                codePicture(code.row, QString::fromLatin1(code.data), 1.5, code.showText));
        std::vector<PlacedCode> placed;
        const QImage page = pageOf(pictures, 1600, 12, 10, 70, placed);
        const QList<DecoderResult> codes = codesOnly(detectBarcodes(page));
        QStringList listed;
        for (const DecoderResult& found : codes) listed << found.Text;
        EXPECT_EQ(codes.size(), qsizetype(c.codes.size()))
            << listed.join(QStringLiteral(", ")).toStdString();
        for (size_t i = 0; i < c.codes.size(); ++i) {
            SCOPED_TRACE(c.codes[i].data);
            int found = 0;
            for (const DecoderResult& code : codes)
                if (code.BarCodeFormat == c.codes[i].format &&
                    code.Text == QString::fromLatin1(c.codes[i].text)) {
                    ++found;
                    expectOutlineOn(placed[i], code.points, c.fit);
                }
            EXPECT_EQ(found, 1);
        }
    }
}

// Two copies of an EAN-13 side by side on a sheet turned 3.4 degrees, 2 px a
// module: rows leaving one across its last digits read other digits there on
// a few rows, and the follow from them runs over the copy's own bars. That is a
// misread of the copy, not a code.
TEST(BarcodeReader, AMisreadFollowedOverACodesOwnBarsIsNotListed) {
    const QImage page = pageFixture("ean13-copies-turned-misread-at-their-end.png");
    ASSERT_FALSE(page.isNull());
    QStringList listed;
    for (const DecoderResult& code : codesOnly(detectBarcodes(page)))
        if (code.Text.startsWith(QLatin1String("89497"))) listed << code.Text;
    EXPECT_EQ(listed.join(QStringLiteral(", ")).toStdString(), "8949724329887, 8949724329887");
}

// The library's EAN and UPC readers read a turned Code 39 of 59 bars and spaces,
// as many as a UPC-A's, as a valid UPC-A on most rows across it: bars of two
// widths are no EAN or UPC, and the code is listed as it is, once, and whole.
TEST(BarcodeReader, ACode39ThatRowsReadAsAUpcAIsListedAsItIs) {
    const QImage page = pageFixture("code39-misread-as-upca.png");
    ASSERT_FALSE(page.isNull());
    const QList<DecoderResult> found = codesOnly(detectBarcodes(page));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Text, QStringLiteral("OPLO"));
    EXPECT_EQ(found[0].BarCodeFormat, 1 << 2);
    QPolygonF outline;
    for (const QPoint& corner : found[0].points) outline << QPointF(corner);
    EXPECT_TRUE(outline.containsPoint({182, 63}, Qt::OddEvenFill));
}

namespace {

// Zint's symbol with modules of `module` pixels (a MaxiCode's are Zint's own);
// `option1` and `option2` as Zint numbers them (error correction, size), -1 and
// 0 for its own choice.
QImage zintPicture(int symbology, const char* data, int module, int option1 = -1, int option2 = 0) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->option_1 = option1;
    symbol->option_2 = option2;
    symbol->scale = float(module) / 2;
    const int error = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data), int(std::strlen(data)), 0);
    if (error >= ZINT_ERROR) return QImage();
    QImage picture(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const unsigned char* rgb = symbol->bitmap + (size_t(y) * picture.width() + x) * 3;
            picture.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    return picture;
}

}  // namespace

// A matrix code is read wherever it stands on a white page, alone or beside
// other codes, and listed once where it is. The library reads these only near
// the middle of what it is given, and the search finds them in the parts of the
// page it marks, which must hold codes whose modules are as wide as the cells it
// marks by (8 pixels, or 16) lying on the cells' lines, so that the edges fall
// between cells. A MaxiCode, which the library reads without its corners, is
// listed where its marks are.
TEST(BarcodeReader, MatrixCodesAreReadWhereverTheyStand) {
    struct Laid {
        QImage picture;
        QPoint at;
        int format;
        const char* text;
    };
    struct Case {
        const char* name;
        QSize page;
        std::vector<Laid> codes;
    };
    const char* const squareText = "Vexlo DataMatrix test 0123456789";
    const Laid square{
        zintPicture(BARCODE_DATAMATRIX, squareText, 8, -1, 10), {40, 40}, 1 << 7, squareText};
    const Laid qr{
        codePicture(69, QStringLiteral("Vexlo QR"), 3, false), {600, 40}, 1 << 13, "Vexlo QR"};
    const QImage maxiCode = zintPicture(BARCODE_MAXICODE, "Vexlo MaxiCode", 2);
    const auto small = [](int symbology, int format, const char* text, QPoint at) {
        return Laid{zintPicture(symbology, text, 2), at, format, text};
    };
    const Case cases[] = {
        {"square Data Matrix, 32 modules of 8 pixels", {800, 600}, {square}},
        {"rectangular Data Matrix, 8 by 32 modules of 8 pixels",
         {800, 600},
         {{zintPicture(BARCODE_DATAMATRIX, "Vexlo DM 8", 8, -1, 26),
           {504, 496},
           1 << 7,
           "Vexlo DM 8"}}},
        {"Data Matrix of 16-pixel modules",
         {800, 600},
         {{zintPicture(BARCODE_DATAMATRIX, "Short DM", 16, -1, 4), {496, 40}, 1 << 7, "Short DM"}}},
        {"Aztec code of 8-pixel modules",
         {800, 600},
         {{zintPicture(BARCODE_AZTEC, "Vexlo Aztec code", 8),
           {40, 400},
           1 << 0,
           "Vexlo Aztec code"}}},
        {"Data Matrix beside a QR code, an EAN-13 and a Code 39",
         {1200, 800},
         {square,
          qr,
          {codePicture(33, QStringLiteral("590123412345"), 2, false),
           {40, 500},
           1 << 9,
           "5901234123457"},
          {codePicture(16, QStringLiteral("VEXLO39"), 2, false), {600, 500}, 1 << 2, "VEXLO39"}}},
        {"MaxiCode", {800, 600}, {{maxiCode, {200, 120}, 1 << 11, "Vexlo MaxiCode"}}},
        {"MaxiCode beside a QR code",
         {1000, 600},
         {{maxiCode, {40, 40}, 1 << 11, "Vexlo MaxiCode"}, qr}},
        // Codes two cells and a little apart, the second beginning on a cell's
        // line: the widened cells before it take in its first pixels and join
        // the codes into one part, in which the library reads none; the plain
        // cells keep them apart.
        {"two Aztec codes 18 pixels apart",
         {240, 120},
         {small(BARCODE_AZTEC, 1 << 0, "Aztec one", {40, 40}),
          small(BARCODE_AZTEC, 1 << 0, "Aztec two", {88, 40})}},
        {"four Data Matrix codes 20 pixels apart",
         {240, 240},
         {small(BARCODE_DATAMATRIX, 1 << 7, "DM one", {40, 40}),
          small(BARCODE_DATAMATRIX, 1 << 7, "DM two", {88, 40}),
          small(BARCODE_DATAMATRIX, 1 << 7, "DM three", {40, 88}),
          small(BARCODE_DATAMATRIX, 1 << 7, "DM four", {88, 88})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage page(c.page, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        for (const Laid& code : c.codes) {
            ASSERT_FALSE(code.picture.isNull());
            painter.drawImage(code.at, code.picture);
        }
        painter.end();
        const QList<DecoderResult> codes = codesOnly(detectBarcodes(page));
        EXPECT_EQ(codes.size(), qsizetype(c.codes.size()));
        for (const Laid& code : c.codes) {
            SCOPED_TRACE(code.text);
            int found = 0;
            for (const DecoderResult& result : codes) {
                if (result.BarCodeFormat != code.format ||
                    result.Text != QString::fromLatin1(code.text))
                    continue;
                ++found;
                expectOutlineOn({code.picture, QTransform::fromTranslate(code.at.x(), code.at.y())},
                                result.points);
            }
            EXPECT_EQ(found, 1);
        }
    }
}

// Two equal matrix codes a few pixels apart are two codes, as the library reads
// them.
TEST(BarcodeReader, EqualMatrixCodesCloseTogetherAreListedApart) {
    struct Case {
        int row;
        int format;
        int apart;
        bool below;
    };
    std::vector<Case> cases;
    for (int apart = 1; apart <= 4; ++apart)
        for (bool below : {false, true}) cases.push_back({69, 1 << 13, apart, below});
    // The library reads no Data Matrix with another right below it.
    for (int apart = 2; apart <= 4; ++apart) cases.push_back({25, 1 << 7, apart, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", " << c.apart << " px "
                                        << (c.below ? "below" : "beside"));
        const QImage code = codePicture(c.row, QStringLiteral("Same code"), 1.5, false);
        std::vector<PlacedCode> placed;
        const QImage page = pageOf({code, code}, c.below ? 0 : 1000, c.apart, 0, 0, placed);
        const QList<DecoderResult> codes = codesOnly(detectBarcodes(page));
        ASSERT_EQ(codes.size(), 2);
        std::vector<bool> seen(placed.size());
        for (const DecoderResult& found : codes) {
            EXPECT_EQ(found.BarCodeFormat, c.format);
            const QPolygon outline(found.points);
            const QPoint middle = outline.boundingRect().center();
            for (size_t i = 0; i < placed.size(); ++i)
                if (placed[i].toPage.mapRect(placed[i].picture.rect()).contains(middle)) {
                    seen[i] = true;
                    expectOutlineOn(placed[i], found.points);
                }
        }
        EXPECT_TRUE(seen[0] && seen[1]);
    }
}

namespace {

// A QR code of `module`-pixel modules at Zint's highest error correction (H),
// so that a quarter of it may be covered and it still reads.
QImage qrAtHighestCorrection(const char* data, int module) {
    return zintPicture(BARCODE_QRCODE, data, module, 4);
}

// A white page with codes stacked one above another `gap` pixels apart, each
// against the left or right edge of the widest, or in its middle, as `align` says.
QImage stackOf(const std::vector<QImage>& codes, const std::vector<Qt::AlignmentFlag>& align,
               int gap, std::vector<PlacedCode>& placed) {
    int width = 0, height = 0;
    for (const QImage& code : codes) {
        width = std::max(width, code.width());
        height += code.height() + gap;
    }
    QImage page(width + 120, height - gap + 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    placed.clear();
    int y = 60;
    for (size_t i = 0; i < codes.size(); ++i) {
        const int room = width - codes[i].width();
        const int x = 60 + (align[i] == Qt::AlignRight     ? room
                            : align[i] == Qt::AlignHCenter ? room / 2
                                                           : 0);
        painter.drawImage(x, y, codes[i]);
        placed.push_back({codes[i], QTransform::fromTranslate(x, y)});
        y += codes[i].height() + gap;
    }
    return page;
}

// A white page with a code, and another printed over its middle on a white
// patch `margin` larger each way, as a label is stuck on.
QImage codeOver(const QImage& under, const QImage& over, QSize margin,
                std::vector<PlacedCode>& placed) {
    QImage page(under.width() + 80, under.height() + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QPoint middle =
        QPoint(40, 40) + QPoint(under.width() - over.width(), under.height() - over.height()) / 2;
    QPainter painter(&page);
    painter.drawImage(40, 40, under);
    painter.fillRect(
        QRect(middle - QPoint(margin.width(), margin.height()), over.size() + 2 * margin),
        Qt::white);
    painter.drawImage(middle, over);
    painter.end();
    placed = {{under, QTransform::fromTranslate(40, 40)},
              {over, QTransform::fromTranslate(middle.x(), middle.y())}};
    return page;
}

// The codes of a label column: each label a product code over its serial
// number, the product codes taking turns down the column.
std::vector<QString> labelColumnTexts(int labels) {
    std::vector<QString> texts;
    for (int label = 0; label < labels; ++label) {
        texts.push_back(QStringLiteral("PRD-%1").arg(318'000 + label % 2));
        texts.push_back(QStringLiteral("SN%1").arg(40'017'300 + 7 * label));
    }
    return texts;
}

QPolygonF areaOf(const PlacedCode& code) {
    return code.toPage.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(code.picture.size()))));
}

}  // namespace

// A code printed inside another, or between copies of another, is listed, and
// each outline covers its own code and no other (one may lie inside it).
TEST(BarcodeReader, CodesInsideOrBetweenCopiesOfAnotherAreListed) {
    struct Code {
        int format;
        QString text;
    };
    struct Case {
        std::string name;
        QImage page;
        std::vector<PlacedCode> placed;
        std::vector<Code> codes;
        Fit fit{};
    };
    std::vector<Case> cases;
    {
        // A small QR code in the middle of a large one, as printed to show both.
        Case c{"QR code inside a QR code", {}, {}, {}};
        const char* const outerText = "https://vexlo.example/outer/code/with/some/more/text";
        const QImage outer = qrAtHighestCorrection(outerText, 4);
        const QImage inner = qrAtHighestCorrection("Inner code", 2);
        ASSERT_FALSE(outer.isNull() || inner.isNull());
        c.page = codeOver(outer, inner, {4, 4}, c.placed);
        c.codes = {{1 << 13, outerText}, {1 << 13, "Inner code"}};
        cases.push_back(c);
    }
    // One Code 128 three times, with another between each two (A B A C A),
    // the others shorter and against either edge.
    const QString a = QStringLiteral("VEXLO-STACK-AAA"), b = QStringLiteral("B-12"),
                  other = QStringLiteral("C-345");
    for (const int gap : {4, 20})
        for (const bool right : {false, true}) {
            Case c{"A B A C A " + std::to_string(gap) + " px apart, others " +
                       (right ? "right" : "left"),
                   {},
                   {},
                   {}};
            const std::vector<QString> texts{a, b, a, other, a};
            std::vector<QImage> codes;
            for (const QString& text : texts) {
                codes.push_back(codePicture(10, text, 1.5, false));
                c.codes.push_back({1 << 4, text});
            }
            const Qt::AlignmentFlag others = right ? Qt::AlignRight : Qt::AlignLeft;
            c.page = stackOf(codes, {Qt::AlignLeft, others, Qt::AlignLeft, others, Qt::AlignLeft},
                             gap, c.placed);
            cases.push_back(c);
        }
    // Copies with codes between that reach past both their ends, upright and on
    // a page turned as scans are.
    for (const double turn : {0.0, 2.0, -3.0}) {
        Case c{"A B A C A, B and C longer, turned " + std::to_string(int(turn)), {}, {}, {}};
        const std::vector<QString> texts{a, QStringLiteral("B-LONGER-THAN-ITS-NEIGHBOURS"), a,
                                         QStringLiteral("C-LONGER-THAN-ITS-NEIGHBOURS"), a};
        std::vector<QImage> codes;
        for (const QString& text : texts) {
            codes.push_back(codePicture(10, text, 1.5, false));
            c.codes.push_back({1 << 4, text});
        }
        c.page = stackOf(codes, std::vector<Qt::AlignmentFlag>(codes.size(), Qt::AlignHCenter), 6,
                         c.placed);
        c.page = turnedPage(c.page, turn, 0, c.placed);
        if (turn != 0) c.fit = kTurnedFit;
        cases.push_back(c);
    }
    {
        // Rows of a long code without a quiet zone (which nothing reads, its bars
        // touching the next column's) between rows of copies of a shorter one,
        // touching, two columns: the long code's bars happen to match the short
        // one's at both its ends, but run on over its quiet zone.
        Case c{"rows of copies between touching rows of an unread code", {}, {}, {}};
        const QImage unread = codePicture(10, QStringLiteral("8F8LLY0CMX7QPBR2JTA"), 1.5, false),
                     copy = codePicture(10, QStringLiteral("30C2TLKU11VN7"), 1.5, false);
        const int pitch = std::max(unread.width(), copy.width());
        c.page = QImage(2 * pitch, 6 * copy.height(), QImage::Format_RGB32);
        c.page.fill(Qt::white);
        QPainter painter(&c.page);
        for (int column = 0; column < 2; ++column)
            for (int row = 0; row < 6; ++row) {
                const QPoint at(column * pitch, row * copy.height());
                painter.drawImage(at, row % 2 ? copy : unread);
                if (row % 2 == 0) continue;
                c.placed.push_back({copy, QTransform::fromTranslate(at.x(), at.y())});
                c.codes.push_back({1 << 4, QStringLiteral("30C2TLKU11VN7")});
            }
        painter.end();
        cases.push_back(c);
    }
    // Serial, lot and part numbers of one product stacked a few pixels apart, as
    // they come off one printer: alike at both ends (the same length, the same
    // first characters and code set), each its own code, upright and turned as
    // scans are; and Code 39 beginning alike, each shorter one against a longer
    // one's first bars.
    struct LookAlikes {
        int row, format;
        std::vector<QString> texts;
        int gap;
        double turn;
        double scale = 1.5;
    };
    for (const LookAlikes& alike :
         {LookAlikes{10, 1 << 4, {"SN40017300", "SN40017377", "SN40017300"}, 6, 0},
          LookAlikes{10, 1 << 4, {"PRD-318000", "PRD-318007", "PRD-318000"}, 3, 3},
          LookAlikes{10, 1 << 4, {"LOT-2026-0412", "LOT-2026-0419", "LOT-2026-0412"}, 12, -3},
          LookAlikes{16, 1 << 2, {"S42K01X9028", "S42K02Y2", "S42K046ACF"}, 5, 90, 1}}) {
        Case c{"look-alikes " + alike.texts[0].toStdString() + " and " +
                   alike.texts[1].toStdString() + " " + std::to_string(alike.gap) +
                   " px apart, turned " + std::to_string(int(alike.turn)),
               {},
               {},
               {}};
        std::vector<QImage> codes;
        for (const QString& text : alike.texts) {
            codes.push_back(codePicture(alike.row, text, alike.scale, false));
            c.codes.push_back({alike.format, text});
        }
        c.page = stackOf(codes, std::vector<Qt::AlignmentFlag>(codes.size(), Qt::AlignLeft),
                         alike.gap, c.placed);
        if (alike.turn != 0) {
            c.page = turnedPage(c.page, alike.turn, 0, c.placed);
            c.fit = kTurnedFit;
        }
        cases.push_back(c);
    }
    // Label sheets: each label a product code over its serial number, the
    // product codes repeating down a column; one column upright, and turned
    // 2 degrees and saved as JPEG as a scan is; three columns side by side.
    struct Sheet {
        const char* name;
        int labels, perRow;
        double turn;
        int quality;
    };
    for (const Sheet& sheet : {Sheet{"a label column", 6, 1, 0, 0},
                               Sheet{"a label column turned 2 degrees, JPEG", 6, 1, 2, 60},
                               Sheet{"three label columns", 9, 3, 0, 0}}) {
        Case c{sheet.name, {}, {}, {}};
        std::vector<QImage> codes;
        for (int row = 0; row < sheet.labels / sheet.perRow; ++row)
            for (const bool serial : {false, true})
                for (int column = 0; column < sheet.perRow; ++column) {
                    const int label = row * sheet.perRow + column;
                    const QString text =
                        serial ? QStringLiteral("SN%1").arg(40'017'300 + 7 * label)
                               : QStringLiteral("PRD-%1").arg(318'000 + 5 * column + row % 2);
                    codes.push_back(codePicture(10, text, 1.5, true));
                    c.codes.push_back({1 << 4, text});
                }
        int rowWidth = 0;
        for (int column = 0; column < sheet.perRow; ++column)
            rowWidth += codes[size_t(column)].width() + 40;
        c.page = pageOf(codes, rowWidth + 60, 40, sheet.turn, sheet.quality, c.placed);
        if (sheet.turn != 0) c.fit = kTurnedFit;
        cases.push_back(c);
    }
    // A tall code with a label stuck over the middle of its bars: the code
    // goes on past the label, which holds a code of its own or none.
    struct Sticker {
        const char* name;
        int row;  // the label's code in the generator's list, -1 for a white label
        const char* text;
        double scale;
        int format;
        double turn;
        int quality = 0;    // saved as JPEG of this quality, once turned
        int whitePart = 0;  // a white label's width, in per cent of the code's
        // Printed without the white of its quiet zone, its bars against the
        // code's, so that nothing reads it.
        bool quietZone = true;
    };
    for (const Sticker& sticker :
         {Sticker{"QR code", 69, "Sticker QR", 2, 1 << 13, 0},
          Sticker{"EAN-13", 33, "590123412345", 1.5, 1 << 9, 0},
          Sticker{"short Code 128", 10, "LOT-7", 1.5, 1 << 4, 0},
          // Followed along its bars a pixel further every twenty rows.
          Sticker{"short Code 128, turned 3 degrees,", 10, "LOT-7", 1.5, 1 << 4, 3},
          // Read along its own turned rows: straight ones never cross its bars.
          Sticker{"short Code 128, turned 5 degrees,", 10, "LOT-7", 1.5, 1 << 4, 5},
          // Most of its width covered: followed past the label on its ends.
          Sticker{"Code 128 468 pixels wide", 10, "STICKER-0378", 1.5, 1 << 4, 0},
          Sticker{"Code 128 468 pixels wide, turned 2 degrees and saved as JPEG,", 10,
                  "STICKER-0378", 1.5, 1 << 4, 2, 60},
          Sticker{"Code 128 666 pixels wide, turned 5 degrees,", 10, "STICKER-LABEL-466", 1.5,
                  1 << 4, 5},
          Sticker{"white label over 80 % of its width", -1, "", 0, 0, 0, 0, 80},
          Sticker{"white label over 65 % of its width, turned 2 degrees and saved as JPEG,", -1, "",
                  0, 0, 2, 60, 65},
          // Nothing read over the label: the code's rows there are its own while
          // both its ends show.
          Sticker{"Code 128 over 62 % of its width without its quiet zone", 10, "NO-QUIET-ZONE",
                  1.5, 1 << 4, 0, 0, 0, false},
          Sticker{"Code 128 over 77 % of its width without its quiet zone", 10, "NO-QUIET-ZONE-XYZ",
                  1.5, 1 << 4, 0, 0, 0, false},
          Sticker{"Code 128 over 62 % of its width without its quiet zone, turned 2 degrees and "
                  "saved as JPEG,",
                  10, "NO-QUIET-ZONE", 1.5, 1 << 4, 2, 60, 0, false},
          Sticker{"Code 128 over 77 % of its width without its quiet zone, turned 5 degrees,", 10,
                  "NO-QUIET-ZONE-XYZ", 1.5, 1 << 4, 5, 0, 0, false},
          Sticker{"Code 128 over 62 % of its width without its quiet zone, turned back 5 degrees,",
                  10, "NO-QUIET-ZONE", 1.5, 1 << 4, -5, 0, 0, false}}) {
        Case c{std::string("a tall Code 128 with a ") + sticker.name + " stuck over its bars",
               {},
               {},
               {}};
        const QString tallText = QStringLiteral("TALL-CODE-UNDER-A-LABEL");
        const QImage wide = codePicture(10, tallText, 1.5, false);
        const QImage tall = wide.scaled(wide.width(), 240, Qt::IgnoreAspectRatio);
        c.codes = {{1 << 4, tallText}};
        if (sticker.row < 0) {
            QImage white(tall.width() * sticker.whitePart / 100, 90, QImage::Format_RGB32);
            white.fill(Qt::white);
            c.page = codeOver(tall, white, {0, 0}, c.placed);
            c.placed.pop_back();
        } else {
            const QImage label =
                codePicture(sticker.row, QString::fromLatin1(sticker.text), sticker.scale, false);
            c.page =
                codeOver(tall, label, sticker.quietZone ? QSize(16, 8) : QSize(0, 0), c.placed);
            if (sticker.quietZone)
                c.codes.push_back({sticker.format, sticker.format == 1 << 9
                                                       ? QStringLiteral("5901234123457")
                                                       : QString::fromLatin1(sticker.text)});
        }
        if (sticker.turn != 0 || sticker.quality != 0) {
            c.page = turnedPage(c.page, sticker.turn, sticker.quality, c.placed);
            // The corners of a long code turned 5 degrees may lie a pixel further off.
            c.fit = std::abs(sticker.turn) >= 5 ? Fit{6, 0.9} : kTurnedFit;
        }
        cases.push_back(c);
    }
    // White scratches across the whole length of a tall code, every 60 rows: one
    // code, also turned so far that no straight row crosses it between them.
    // Scratches 20 rows high, a twelfth of the code's height, are passed as well;
    // turned, the rows across them show only one of the code's ends, near or far.
    struct Scratches {
        const char* text;
        int height;
        double turn;
        int quality;
    };
    for (const Scratches& scratches :
         {Scratches{"TALL-CODE-WITH-SCRATCHES", 10, 0, 0},
          Scratches{"TALL-CODE-WITH-SCRATCHES", 6, 2, 60}, Scratches{"TALL-SCRATCH-42", 10, 5, 0},
          Scratches{"TALL-CODE-WITH-SCRATCHES", 20, 0, 0},
          Scratches{"TALL-CODE-WITH-SCRATCHES", 20, 2, 0}, Scratches{"TALL-SCRATCH-42", 20, -3, 0},
          // Its first bars read as an ITF on the straight rows, which leaves the
          // rest of them, read along their turn, without their start.
          Scratches{"S8BE43UKUJQM2Y028PVPU-1SQ2DQ", 12, 5.16, 64},
          // Read along their turn, where its ends lean past the bars at its
          // corners, and followed across each scratch as its bars lean on there.
          Scratches{"TALL-CODE-0123456789", 20, 5.16, 0}}) {
        Case c{"a tall Code 128 with white scratches " + std::to_string(scratches.height) +
                   " pixels high, turned " + std::to_string(int(scratches.turn)),
               {},
               {},
               {}};
        const QString text = QString::fromLatin1(scratches.text);
        const QImage wide = codePicture(10, text, 1.5, false);
        const QImage tall = wide.scaled(wide.width(), 240, Qt::IgnoreAspectRatio);
        c.page = pageOf({tall}, 0, 0, 0, 0, c.placed);
        QPainter painter(&c.page);
        for (int y = 30; y < tall.height(); y += 60)
            painter.fillRect(
                QRect(40, 60 + y - scratches.height / 2, tall.width() + 40, scratches.height),
                Qt::white);
        painter.end();
        c.codes = {{1 << 4, text}};
        if (scratches.turn != 0 || scratches.quality != 0) {
            c.page = turnedPage(c.page, scratches.turn, scratches.quality, c.placed);
            c.fit = kTurnedFit;
        }
        cases.push_back(c);
    }
    // Printed pale: bars only 20 or 30 grey levels darker than the paper, alone
    // and down a label column, upright and turned and saved as JPEG; and a pale
    // code followed across a white scratch or label, whose rows hold little more
    // than paper.
    struct Pale {
        const char* name;
        int labels;
        int contrast;
        double turn;
        int quality;
        int scratch = 0;    // a white scratch across its bars, so many rows high
        int whitePart = 0;  // a white label over its bars' middle, in per cent of its width
    };
    for (const Pale& pale :
         {Pale{"a pale code", 0, 20, 0, 0},
          Pale{"a pale code turned 2 degrees, JPEG", 0, 20, 2, 60},
          Pale{"a pale label column", 5, 30, 0, 0},
          Pale{"a pale code with a white scratch 6 pixels high, turned 2 degrees, JPEG", 0, 20, 2,
               60, 6},
          Pale{"a pale code with a white label over 65 % of its width", 0, 20, 0, 0, 0, 65}}) {
        Case c{std::string(pale.name) + ", contrast " + std::to_string(pale.contrast), {}, {}, {}};
        std::vector<QImage> codes;
        const std::vector<QString> texts =
            pale.labels == 0 ? std::vector<QString>{QStringLiteral("PALE-PRINT-CODE-42")}
                             : labelColumnTexts(pale.labels);
        for (const QString& text : texts) {
            codes.push_back(codePicture(10, text, 1.5, true));
            c.codes.push_back({1 << 4, text});
        }
        c.page = pageOf(codes, 0, 40, 0, 0, c.placed);
        if (pale.scratch > 0 || pale.whitePart > 0) {
            const QRect code = c.placed[0].toPage.mapRect(c.placed[0].picture.rect());
            const QPoint bars(code.center().x(), code.top() + code.height() * 2 / 5);
            QPainter painter(&c.page);
            if (pale.scratch > 0)
                painter.fillRect(QRect(code.left() - 20, bars.y() - pale.scratch / 2,
                                       code.width() + 40, pale.scratch),
                                 Qt::white);
            const QSize label(code.width() * pale.whitePart / 100, code.height() / 3);
            if (pale.whitePart > 0)
                painter.fillRect(QRect(bars - QPoint(label.width(), label.height()) / 2, label),
                                 Qt::white);
        }
        for (int y = 0; y < c.page.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(c.page.scanLine(y));
            for (int x = 0; x < c.page.width(); ++x) {
                const int grey = 200 - pale.contrast + (qGray(row[x]) * pale.contrast + 127) / 255;
                row[x] = qRgb(grey, grey, grey);
            }
        }
        if (pale.turn != 0 || pale.quality != 0) {
            c.page = turnedPage(c.page, pale.turn, pale.quality, c.placed);
            c.fit = kTurnedFit;
        }
        cases.push_back(c);
    }
    {
        // Codes of one length and all but their last digits alike, 4 pixels apart
        // on a page turned 3 degrees: rows run from one onto the next, whose bars
        // match most of the first's; where the library reads the next, the first ends.
        Case c{"look-alike codes 4 pixels apart, turned 3 degrees", {}, {}, {}};
        std::vector<QImage> codes;
        for (int i = 0; i < 6; ++i) {
            const QString text = QStringLiteral("NEAR-%1").arg(1000 + 37 * i);
            codes.push_back(codePicture(10, text, 1.5, false));
            c.codes.push_back({1 << 4, text});
        }
        c.page = turnedPage(pageOf(codes, 0, 4, 0, 0, c.placed), 3, 0, c.placed);
        c.fit = kTurnedFit;
        cases.push_back(c);
    }
    {
        // Label rows with one product code in every column, and a grid of one
        // code: reads side by side are never one code.
        Case c{"label rows with one product code across", {}, {}, {}};
        std::vector<QImage> codes;
        for (int row = 0; row < 3; ++row)
            for (const bool serial : {false, true})
                for (int column = 0; column < 3; ++column) {
                    const QString text = serial
                                             ? QStringLiteral("SN%1").arg(5000 + 3 * row + column)
                                             : QStringLiteral("PRD-%1").arg(700 + row);
                    codes.push_back(codePicture(10, text, 1.5, true));
                    c.codes.push_back({1 << 4, text});
                }
        c.page = pageOf(codes, 3 * (codes[0].width() + 40) + 60, 40, 0, 0, c.placed);
        cases.push_back(c);
        Case grid{"a grid of one code, 3 by 4", {}, {}, {}};
        const QImage code = codePicture(10, QStringLiteral("SAME-CODE"), 1.5, true);
        grid.page = pageOf(std::vector<QImage>(12, code), 3 * (code.width() + 30) + 60, 30, 0, 0,
                           grid.placed);
        grid.codes.assign(12, {1 << 4, QStringLiteral("SAME-CODE")});
        cases.push_back(grid);
    }
    {
        // DataBar codes 10 pixels apart along a row, one of them twice: the
        // library reads one DataBar a row however many the row crosses.
        Case c{"DataBar codes side by side, one twice", {}, {}, {}};
        std::vector<QImage> codes;
        for (const char* text : {"04012345000016", "09501101530003", "04012345000016"}) {
            codes.push_back(codePicture(77, QString::fromLatin1(text).left(13), 1, false));
            c.codes.push_back({1 << 5, QString::fromLatin1(text)});
        }
        c.page = pageOf(codes, 4000, 10, 0, 0, c.placed);
        cases.push_back(c);
    }
    {
        // Codes 12 pixels high down a page 6800 pixels tall, 56 pixels apart (one
        // part of marks when searched again), of whose rows only every fourth is
        // read: each is still read on three (its modules of 2 pixels are too thin
        // for the reduced copy).
        Case c{"thin codes down a tall page", {}, {}, {}};
        std::vector<QImage> codes;
        for (int i = 0; i < 100; ++i) {
            const QString text = QStringLiteral("THIN-%1").arg(i);
            const QImage wide = codePicture(10, text, 1, false);
            codes.push_back(wide.scaled(wide.width(), 12, Qt::IgnoreAspectRatio));
            c.codes.push_back({1 << 4, text});
        }
        c.page = pageOf(codes, 0, 56, 0, 0, c.placed);
        cases.push_back(c);
    }
    {
        // A sheet turned upside down: one code three times with its printed text,
        // two others between the copies, and a PDF417 beside them.
        Case c{"a sheet turned upside down", {}, {}, {}};
        const QString x = QStringLiteral("SHEET-CODE-X-99");
        const std::vector<QString> texts{x, QStringLiteral("Y1"), x, QStringLiteral("Y-22"), x};
        std::vector<QImage> codes;
        for (const QString& text : texts) {
            codes.push_back(codePicture(10, text, 1.5, true));
            c.codes.push_back({1 << 4, text});
        }
        const QImage stack = stackOf(
            codes, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft},
            10, c.placed);
        const QImage pdf417 = codePicture(62, QStringLiteral("Vexlo PDF417"), 1.5, false);
        QImage page(stack.width() + pdf417.width() - 30, stack.height(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawImage(0, 0, stack);
        painter.drawImage(stack.width() - 50, 60, pdf417);
        painter.end();
        c.placed.push_back({pdf417, QTransform::fromTranslate(stack.width() - 50, 60)});
        c.codes.push_back({1 << 12, QStringLiteral("Vexlo PDF417")});
        const QTransform turn = QTransform().rotate(180);
        for (PlacedCode& code : c.placed)
            code.toPage *= QImage::trueMatrix(turn, page.width(), page.height());
        c.page = page.transformed(turn);
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DecoderResult> found = codesOnly(detectBarcodes(c.page));
        QStringList listed;
        for (const DecoderResult& code : found) listed << code.Text;
        EXPECT_EQ(found.size(), qsizetype(c.codes.size()))
            << listed.join(QStringLiteral(", ")).toStdString();
        for (size_t i = 0; i < c.codes.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "code " << i << ' ' << c.codes[i].text.toStdString());
            const QPolygonF area = areaOf(c.placed[i]);
            int listings = 0;
            for (const DecoderResult& code : found) {
                QPolygonF outline;
                for (const QPoint& corner : code.points) outline << QPointF(corner);
                if (code.BarCodeFormat != c.codes[i].format || code.Text != c.codes[i].text ||
                    !outline.boundingRect().intersects(area.boundingRect()) ||
                    distanceOutside(area, outline.boundingRect().center()) > 0)
                    continue;
                ++listings;
                expectOutlineOn(c.placed[i], code.points, c.fit);
                for (size_t j = 0; j < c.placed.size(); ++j) {
                    const QPolygonF otherArea = areaOf(c.placed[j]);
                    const QPointF otherMiddle = otherArea.boundingRect().center();
                    const bool nested = area.boundingRect().contains(otherArea.boundingRect()) ||
                                        otherArea.boundingRect().contains(area.boundingRect());
                    if (j != i && !nested) {
                        EXPECT_GT(distanceOutside(outline, otherMiddle), 0)
                            << "the outline covers code " << j;
                    }
                }
            }
            EXPECT_EQ(listings, 1);
        }
    }
}

// Pictures read family by family: a DataBar Stacked beside a column of EAN-13s
// makes the library's read of all formats at once abort.
namespace {

// A column of seven EAN-13s beginning with 0.
std::vector<QImage> upcAColumn() {
    std::vector<QImage> column;
    for (int i = 0; i < 7; ++i) {
        const QString data = QLatin1Char('0') + QString::number(72130206187LL + 1111 * i);
        column.push_back(codePicture(33, data, 1.5, true));
    }
    return column;
}

// The pictures one under another, 5 px apart.
QImage columnOf(const std::vector<QImage>& pictures) {
    std::vector<PlacedCode> placed;
    return pageOf(pictures, 0, 5, 0, 0, placed);
}

// The pictures side by side, 40 px apart, their tops in line.
QImage sideBySide(const QImage& left, const QImage& right) {
    QImage page(left.width() + 40 + right.width(), std::max(left.height(), right.height()),
                QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + 40, 0, right);
    painter.end();
    return page;
}

// The page with a DataBar Stacked (`12345678901231`) beside it half way down.
QImage besideDataBarStacked(const QImage& page) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = 81;
    request.data = QStringLiteral("1234567890123");
    request.showText = false;
    const QImage dataBar = barcodes::generateBarcode(request).picture;
    QImage wide(page.width() + dataBar.width() + 120, page.height(), QImage::Format_RGB32);
    wide.fill(Qt::white);
    QPainter painter(&wide);
    painter.drawImage(0, 0, page);
    painter.drawImage(page.width() + 60, (page.height() - dataBar.height()) / 2, dataBar);
    painter.end();
    return wide;
}

// The formats and texts listed, sorted.
std::string listingOf(const QImage& picture) {
    QStringList listed;
    for (const DecoderResult& code : codesOnly(detectBarcodes(picture)))
        listed << QStringLiteral("%1 %2").arg(code.BarCodeFormat).arg(code.Text);
    listed.sort();
    return listed.join(QStringLiteral(", ")).toStdString();
}

const char* const kUpcAColumnListed =
    "16384 721302061871, 16384 721302072983, 16384 721302084092, 16384 721302095203, "
    "16384 721302106312, 16384 721302117424, 16384 721302128536";

}  // namespace

// An EAN-13 beginning with 0 is listed as UPC-A, as when it stands alone, also
// when the picture is read family by family.
TEST(BarcodeReader, EanBeginningWithZeroIsListedOnceAsUpcA) {
    const std::vector<QImage> column = upcAColumn();
    EXPECT_EQ(listingOf(columnOf({column[0]})), "16384 721302061871");
    EXPECT_EQ(listingOf(besideDataBarStacked(columnOf(column))),
              std::string(kUpcAColumnListed) + ", 32 12345678901231");
}

// A scan of an EAN-13 turned 1.5°: its top rows cross the left half and the
// middle guard only, and those read as a UPC-E (`11821779`), the EAN's first
// digit being that UPC-E's check digit. It is listed once, as the EAN-13, also
// when the picture is read family by family, the UPC-E reader on its own.
TEST(BarcodeReader, ATurnedEanIsNotAlsoListedAsAUpcE) {
    const QImage scan = pageFixture("ean13-turned-upce-left-half.png");
    ASSERT_FALSE(scan.isNull());
    EXPECT_EQ(listingOf(scan), "512 9182177393183");
    EXPECT_EQ(listingOf(besideDataBarStacked(sideBySide(columnOf(upcAColumn()), scan))),
              std::string(kUpcAColumnListed) + ", 32 12345678901231, 512 9182177393183");
}

// A noisy scan of an EAN-13 of 4 px modules on a page 2100 px tall: the rows of
// the page reduced by three read it as a valid UPC-A of other digits on every
// row, and those are more than the page's own rows, read every fourth, which
// read it right. It is listed as the EAN-13 it is.
TEST(BarcodeReader, AnEanIsNotListedAsTheUpcAThatTheReducedRowsMisreadItAs) {
    const QImage scan = pageFixture("ean13-noisy-scan-tall-page.png");
    ASSERT_FALSE(scan.isNull());
    EXPECT_EQ(listingOf(scan), "512 5487419474694");
}

// On a sheet of ITF turned 10.9 degrees, codes 4 px apart, a few rows along a
// code's edge run across the gap into the next code's bars and read as a longer
// ITF beginning with the code's digits. The code, read on many times as many
// rows, is listed, and the longer read is not.
TEST(BarcodeReader, AnItfIsNotTakenForAPartOfALongerMisreadOfIt) {
    const QImage page = pageFixture("itf-turned-sheet-read-into-neighbour.png");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(listingOf(page),
              "1024 37024658616400, 1024 3705309782, 1024 37069193, 1024 37087076029566");
}

// A phone photo of a book's EAN-13, blurred to about 2 pixels a module and
// unevenly lit: no row the finder reads gives the code, and the library's read of
// the whole picture, once the rest is searched, lists it, outlined over its bars.
// Taken from aside, its bars lean but their ends run level: from row 48 down to
// row 205 at its left end and 217 at its right, below the ISBN line and above
// the digits, and its add-on begins at column 288.
TEST(BarcodeReader, ABlurredPhotoOfAnEanIsListed) {
    const QImage photo(QStringLiteral(VEXLO_TEST_FIXTURES "/photos/blurred-ean13-photo.png"));
    ASSERT_FALSE(photo.isNull());
    const QList<DecoderResult> codes = codesOnly(detectBarcodes(photo));
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0].BarCodeFormat, 1 << 9);
    EXPECT_EQ(codes[0].Text, QStringLiteral("9780345348036"));
    ASSERT_EQ(codes[0].points.size(), 4);
    // Its corners on the bars' ends, to a tenth of their height inside them and
    // 8 pixels past them.
    std::vector<int> rows;
    for (const QPoint& corner : codes[0].points) {
        rows.push_back(corner.y());
        EXPECT_LT(corner.x(), 288);
    }
    std::sort(rows.begin(), rows.end());
    for (const int top : {rows[0], rows[1]}) {
        EXPECT_GE(top, 48 - 8);
        EXPECT_LE(top, 48 + 16);
    }
    for (const int bottom : {rows[2], rows[3]}) {
        EXPECT_GE(bottom, 205 - 16);
        EXPECT_LE(bottom, 217 + 8);
    }
}

// A code whose spaces lie below the library's threshold on most rows across it
// (on a photograph darker under part of it; on a label page scaled to 200 dpi,
// its modules about a pixel and its spaces grey) reads on a row here and there
// only, or on none: it is listed, once, where it is.
TEST(BarcodeReader, ACodeFewRowsReadAtTheLibrarysThresholdIsListedWhereItIs) {
    struct Case {
        const char* fixture;
        const char* text;
        QPointF middle;
        int copies = 1;
    };
    const Case cases[] = {
        {"itf-on-photo-darker-under-its-start.png", "29046090762478", {908, 80}},
        {"code128-labels-200-dpi.png", "TvPBRjN6", {202, 60}},
        {"code128-labels-200-dpi.png", "57R5QC9HQLM", {235, 111}},
        // Not a misread: on a sheet of ITF turned 9.68 degrees, 4 px apart, all
        // beginning with 370, straight rows misread a few of a code's digits on
        // a row here and there, and a row or two near them as well.
        {"itf-sheet-turned-look-alikes.png", "370027211780", {1220, 573}, 3},
        // Nor one read on most of its rows, where a few rows along its turned
        // bars misread them backwards as a shorter code, which is no code.
        {"itf-sheet-turned-11-degrees.png", "3701940194", {375, 1026}},
        {"itf-sheet-turned-11-degrees.png", "926792", {424, 917}, 0},
        // Nor where rows along its turned bars read its first digits as a
        // shorter code: that is the part read, not the code read straight.
        {"itf-sheet-turned-11-degrees-part-reads.png", "3704625272", {1326, 428}, 3},
        {"itf-sheet-turned-11-degrees-part-reads.png", "37046252", {1280, 408}, 0},
        // Read on no row at the library's threshold: a long Code 128 turned 3.5
        // degrees, across a photograph's light and dark, as JPEG.
        {"code128-long-turned-over-photo-jpeg.png",
         "C128-s19-k01-e21f4egac9966ej7a8649cgfj7h1",
         {781, 72}},
        // Nor at the reduced copy's: printed pale (ink 177 on paper 200), tall,
        // turned 2.7 degrees on a white page, saved as JPEG 53.
        {"code128-pale-tall-turned-jpeg-53.jpg", "AWVLYG7XZGP", {282, 173}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QImage page = pageFixture(c.fixture);
        ASSERT_FALSE(page.isNull());
        int listed = 0;
        bool held = false;
        for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
            if (code.Text != QLatin1String(c.text)) continue;
            ++listed;
            QPolygonF outline;
            for (const QPoint& corner : code.points) outline << QPointF(corner);
            held = held || outline.containsPoint(c.middle, Qt::OddEvenFill);
        }
        EXPECT_EQ(listed, c.copies);
        EXPECT_EQ(held, c.copies > 0);
    }
}

// An outline ends at its own code, clear of a code beside it that the library
// or the rows across it run on to.
TEST(BarcodeReader, AnOutlineEndsAtItsOwnCode) {
    struct Case {
        const char* fixture;
        const char* text;
        QPointF own, onOther;  // the middle of its own marks, a point on the other code's
    };
    const Case cases[] = {
        // On a turned page, rows past a Code 128's edge run on over the first bars
        // of a longer code above that begins with the same characters, which
        // straight rows do not read; below, one past its far edge too.
        {"turned-code128-stack.png", "C128-s44-k01-b736fa55j", {311, 225}, {581, 94}},
        {"turned-code128-column.png", "C128-s44-k03-h96", {268, 99}, {150, 208}},
        // The library's PDF417 detector runs on to another PDF417 stacked 6 px
        // above, and to one 5 px beside it at one end.
        {"pdf417-stacked-sheet.png", "PDF-s33-k05-0f7437k63j6121jcbk8d7a", {968, 463}, {968, 275}},
        {"pdf417-side-by-side.png",
         "PDF-s25-k01-bbb661d78jd09bj2kdgjc2ehhg3c12cfe12fk190cj",
         {255, 312},
         {98, 278}},
        // Two copies of a PDF417 with another between them, which the library
        // outlines as one: each copy is listed, at its own place.
        {"pdf417-copies-column.png", "PDF-s33-k05-hk16fehcc0kjk", {556, 83}, {556, 200}},
        // On a sheet of them in rows and columns 6 px apart, it outlines a code
        // over two copies of another above it, read on their own; and once the
        // column is painted out, it runs on slantwise across the sheet.
        {"pdf417-sheet-rows-and-columns.png",
         "PDF-s33-k03-ae0bad5k6160aea5fk46d",
         {1270, 493},
         {654, 297}},
        // A Code 128 24 px below a longer one that begins with the same
        // characters, over a photograph: the longer one is read on a few of its
        // rows only, and its other rows match half of the shorter one's windows.
        {"code128-over-longer-code.jpg", "C128-s08-k06-h468h5kc3j962dg18", {986, 456}, {1481, 169}},
        // An upright Code 128 24 px above a longer one beginning alike, which
        // no row reads (JPEG over a photograph): past the white between them,
        // the longer one's rows match only half of its windows, an upright
        // code's own rows past white nearly all.
        {"code128-over-unread-longer-code.jpg", "C128-s08-k00-k561", {508, 144}, {860, 348}},
        // ITF 2 px apart on a page turned 10 degrees, with look-alikes among them
        // (the same first digits): a code is looked for as far on as its bars
        // lean only past a white scratch, not past the few rows between
        // neighbours, or rows sheared along one run on over those beyond.
        {"itf-sheet-turned-10-degrees.png", "20009259380370", {323, 507}, {362, 716}},
        // On a sheet of PDF417 9 px apart with their ends in line, the detector
        // runs on along the column of them from one copy of a code to the next
        // and on; each copy is listed at its own place.
        {"pdf417-sheet-copies-in-line.png", "PDF-s33-k07-gh14a8af", {1568, 412}, {1568, 611}},
        {"pdf417-sheet-copies-in-line.png", "PDF-s33-k07-gh14a8af", {1568, 611}, {1525, 765}},
        // Two copies of a Code 39 on a page turned 10 degrees, 80 px of white
        // between them along their bars: rows there show one end of a copy,
        // as across a white scratch, but more of them than a scratch is wide.
        {"code39-copies-turned-far-apart.png", "S20K03ZF6Y", {385, 347}, {420, 547}},
        // On a sheet turned 10 degrees, rows past the edge of a Code 128 cross a
        // longer code 5 px below that begins with the same characters, whose
        // windows match half of them: past half the edge's drift beyond the
        // last row that showed both its ends, less than half a row lies on it.
        {"code128-turned-above-look-alike.png", "C128-s06-k06-f1899e", {294, 245}, {383, 310}},
        // Two copies of a Code 128 on a label page scaled to 200 dpi, a serial
        // that nothing reads between them: the library's read of what is left
        // joins the rows it read them on into one band across the serial.
        {"code128-copies-across-unread-serial.png", "b-71gAGL8", {1311, 73}, {1301, 124}},
        {"code128-copies-across-unread-serial.png", "b-71gAGL8", {1311, 190}, {1301, 124}},
        // Two copies of a Code 128 stacked 39 px apart over a photograph, on a
        // page turned 2.9 degrees: each found, a part holding one and the top of
        // the other reads both in one run of rows, which is the two found again.
        {"code128-copies-stacked-on-photo.jpg", "C128-s19-k11-9a", {559, 401}, {572, 650}},
        {"code128-copies-stacked-on-photo.jpg", "C128-s19-k11-9a", {572, 650}, {559, 401}},
        // On a sheet of PDF417 7 px apart, three codes with their ends in line in
        // a column 17 px beside another: the detector runs up the tall outline
        // of the column beside, whose paint must not take the codes' ends, and
        // up the column from the bottom code over the one above, whose own read
        // is sheared down the same way into the top rows of the one below.
        {"pdf417-packed-sheet-ends-in-line.png",
         "PDF-s33-k03-dke966j9fce726625616a94f3fg6b4c1gd89",
         {902, 466},
         {1200, 260}},
        {"pdf417-packed-sheet-ends-in-line.png",
         "PDF-s33-k05-546h3ej62gbg919",
         {945, 284},
         {1225, 395}},
        // Read in a part that cuts it, a PDF417 is outlined from its start
        // pattern's outer bar on, not over a Data Matrix 2 px past it.
        {"pdf417-beside-datamatrix.png",
         "PDF-s26-k02-e8jgege95h54cf0g99j673g",
         {358, 139},
         {206, 132}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage page = pageFixture(c.fixture);
        ASSERT_FALSE(page.isNull());
        int listed = 0;
        for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
            if (code.Text != QString::fromLatin1(c.text)) continue;
            QPolygonF outline;
            for (const QPoint& corner : code.points) outline << QPointF(corner);
            if (!outline.containsPoint(c.own, Qt::OddEvenFill)) continue;  // another copy
            ++listed;
            const QRectF box = outline.boundingRect();
            EXPECT_FALSE(outline.containsPoint(c.onOther, Qt::OddEvenFill))
                << box.left() << ".." << box.right() << ", " << box.top() << ".." << box.bottom();
        }
        EXPECT_EQ(listed, 1);
    }
}

// A MaxiCode 5 px from an Aztec code on a sheet: read with the blocks of marks
// near it alone, the library would outline it round all the marks kept, the
// Aztec code's too. Whatever is listed, only the Aztec's own outline holds it.
TEST(BarcodeReader, NoCodeIsListedOverAnAztecBesideAMaxiCode) {
    const QImage page = pageFixture("maxicode-beside-aztec-sheet.png");
    ASSERT_FALSE(page.isNull());
    const QPointF aztec(338, 264);
    int own = 0;
    for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
        QPolygonF outline;
        for (const QPoint& corner : code.points) outline << QPointF(corner);
        if (!outline.containsPoint(aztec, Qt::OddEvenFill)) continue;
        EXPECT_EQ(code.BarCodeFormat, 1) << code.Text.toStdString();
        own += code.BarCodeFormat == 1;
    }
    EXPECT_EQ(own, 1);
}

// Rows sheared along the codes of a turned sheet (read where bars stand beside a
// code) add what straight rows missed, and nothing else.
TEST(BarcodeReader, RowsAlongTurnedCodesListEachCodeOnce) {
    struct Case {
        const char* fixture;
        const char* listed;  // the texts listed, sorted
    };
    const Case cases[] = {
        // They cross a label's bars on a slant, and one of them misreads it as a
        // code of digits: a read lying on a code found is no code, in whichever plane.
        {"turned-label-sheet.png",
         "8HE3SG6U9 AKDKMH40URENKE EYC6Q4OCI7-N7 X2CZ8F2K3 X2CZ8F2K3 X2CZ8F2K3 X2CZ8F2K3 YS1VJBXB"},
        // They read an ITF a few rows past where its straight rows end: the code
        // found again, not a copy below it.
        {"itf-turned-sheet.png",
         "37000843190702 370133420571 37028558 37037395445172 37037395445172 37037395445172 "
         "3704285353 370556680637 370556680637 370556680637 370556680637 370630315943 3707026045 "
         "37089894 37092849 3710979093 37116821887103"},
        // Pale (ink 181 on paper 200), tall, turned 1.1 degrees, JPEG: no straight
        // row reads it, a few along its turn do, as they are; read between their
        // pixels, their greys fill the gap between its dark and light.
        {"code128-pale-tall-turned.jpg", "OSQPNIZD29FZOFFW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage page = pageFixture(c.fixture);
        ASSERT_FALSE(page.isNull());
        QStringList listed;
        for (const DecoderResult& code : codesOnly(detectBarcodes(page))) listed << code.Text;
        listed.sort();
        EXPECT_EQ(listed.join(QLatin1Char(' ')).toStdString(), c.listed);
    }
}

// Long part numbers of thin bars (2 px a module) stacked 3 px apart on a page
// turned a few degrees: no straight row crosses one from end to end, and rows
// along them cross their bars square, each edge at the same part of a pixel
// over long stretches. Each is listed once, round its own middle.
TEST(BarcodeReader, LongCodesOfThinBarsStackedCloseOnATurnedPageAreEachListed) {
    const std::vector<QString> texts{QStringLiteral("PN-44710093-AX7-REV-C-LOT-2026-11-04-A"),
                                     QStringLiteral("PN-44710093-BX2-REV-D-LOT-2026-11-05-B"),
                                     QStringLiteral("PN-44710094-CX9-REV-A-LOT-2026-11-06-C"),
                                     QStringLiteral("PN-44710095-DX1-REV-B-LOT-2026-11-07-D")};
    std::vector<QImage> codes;
    for (const QString& text : texts) {
        const QImage code = codePicture(10, text, 1, false);
        codes.push_back(code.scaled(code.width(), 60));
    }
    for (const double turn : {3.0, -3.58, 4.0}) {
        SCOPED_TRACE(turn);
        std::vector<PlacedCode> placed;
        QImage page =
            stackOf(codes, std::vector<Qt::AlignmentFlag>(codes.size(), Qt::AlignLeft), 3, placed);
        page = turnedPage(page, turn, 0, placed);
        const QList<DecoderResult> listed = codesOnly(detectBarcodes(page));
        ASSERT_EQ(listed.size(), qsizetype(texts.size()));
        for (const DecoderResult& code : listed) {
            QPolygonF outline;
            for (const QPoint& corner : code.points) outline << QPointF(corner);
            for (size_t i = 0; i < texts.size(); ++i) {
                const QPointF middle = placed[i].toPage.map(
                    QRectF(QPointF(0, 0), QSizeF(placed[i].picture.size())).center());
                EXPECT_EQ(outline.containsPoint(middle, Qt::OddEvenFill), code.Text == texts[i])
                    << code.Text.toStdString() << " and " << texts[i].toStdString();
            }
        }
    }
}

// A tall code with a label stuck over it, or white scratches across it, is one
// code, listed once with its outline above them and below.
TEST(BarcodeReader, ATallCodeUnderALabelOrScratchesIsListedOnce) {
    struct Case {
        const char* fixture;
        const char* text;
        const char* listed;  // the texts listed, sorted
        QPointF above, below;
    };
    const Case cases[] = {
        // A label over its left end: rows across it, which show only the right
        // end, slide half a pixel now and then as well as not, which tells no turn.
        {"code128-label-over-left-end.png",
         "12TUXQB0VCM3OHXCIFHNNW5",
         "12TUXQB0VCM3OHXCIFHNNW5",
         {472, 60},
         {472, 260}},
        // An ITF with a Code 128 label over its left end, 40 rows high: rows
        // across it show its right end only, the rest under the code read there,
        // which is no white scratch, however tall.
        {"itf-under-code128-label-over-left-end.png",
         "14238245991668",
         "14238245991668 9Z85CZ4BAU8G",
         {242, 60},
         {242, 260}},
        // A QR code over its middle, whose modules a few rows misread as other
        // characters of the code: no code of its own there, nor one below the sticker.
        {"code128-misread-through-qr-sticker.png",
         "M5LOIHHMN8ZPK34FHN40R3KR9",
         "M5LOIHHMN8ZPK34FHN40R3KR9 XTIDQVQWSHHPL",
         {505, 60},
         {505, 260}},
        // Turned 5 degrees, with scratches 16 px high: rows across a scratch run
        // into the bars at one end, which is no mark in the white beyond the code.
        {"code128-turned-with-scratches.png",
         "W0BTHOD0AIFF40R-K7WDLD",
         "W0BTHOD0AIFF40R-K7WDLD",
         {460, 110},
         {460, 280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage page = pageFixture(c.fixture);
        ASSERT_FALSE(page.isNull());
        QStringList listed;
        for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
            listed << code.Text;
            if (code.Text != QString::fromLatin1(c.text)) continue;
            QPolygonF outline;
            for (const QPoint& corner : code.points) outline << QPointF(corner);
            EXPECT_TRUE(outline.containsPoint(c.above, Qt::OddEvenFill));
            EXPECT_TRUE(outline.containsPoint(c.below, Qt::OddEvenFill));
        }
        listed.sort();
        EXPECT_EQ(listed.join(QLatin1Char(' ')).toStdString(), c.listed);
    }
}

// Two copies of a Code 128 turned a quarter, 6 px apart across their bars, the
// second a sixth of their length further along them: the columns read over the
// two lie over mostly the same pixels, but they are two codes, each outlined
// round its own bars.
TEST(BarcodeReader, CopiesBesideEachOtherFurtherAlongAreListedApart) {
    const QImage page = pageFixture("code128-copies-side-by-side-offset.png");
    ASSERT_FALSE(page.isNull());
    std::vector<QPolygonF> outlines;
    for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
        EXPECT_EQ(code.Text, QStringLiteral("C128-s11-k03-1588"));
        QPolygonF outline;
        for (const QPoint& corner : code.points) outline << QPointF(corner);
        outlines.push_back(outline);
    }
    ASSERT_EQ(outlines.size(), 2u);
    for (const QPointF middle : {QPointF(121, 327), QPointF(307, 427)}) {
        SCOPED_TRACE(middle.x());
        EXPECT_NE(outlines[0].containsPoint(middle, Qt::OddEvenFill),
                  outlines[1].containsPoint(middle, Qt::OddEvenFill));
    }
    EXPECT_FALSE(outlines[0].containsPoint({121, 327}, Qt::OddEvenFill) &&
                 outlines[0].containsPoint({307, 427}, Qt::OddEvenFill));
}

// A PDF417 turned a quarter on a sheet over a photograph, which the library reads
// only with the codes beside it, and places turned half round in what it read,
// over the photograph: it is listed once, where its bars are.
TEST(BarcodeReader, APdf417PlacedTurnedHalfRoundIsListedWhereItLies) {
    const QImage page = pageFixture("pdf417-placed-turned-on-photo-sheet.png");
    ASSERT_FALSE(page.isNull());
    int listed = 0;
    for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
        if (code.Text != QStringLiteral("PDF-s16-k02-460g515f96k971a")) continue;
        ++listed;
        QPolygonF outline;
        for (const QPoint& corner : code.points) outline << QPointF(corner);
        EXPECT_TRUE(outline.containsPoint({53, 310}, Qt::OddEvenFill));
        EXPECT_FALSE(outline.containsPoint({300, 290}, Qt::OddEvenFill));
    }
    EXPECT_EQ(listed, 1);
}

// On a sheet of PDF417 with copies of one code among others, the library's
// detector pairs one copy's start pattern with the stop pattern of a code below
// and beside it, and reads the copy's text over an outline far from square
// across the code between. Each copy is listed once, and nothing over that code.
TEST(BarcodeReader, APdf417ReadAcrossFromACopyIsNotListedOverTheCodeBetween) {
    const QImage page = pageFixture("pdf417-sheet-copies-paired-across.png");
    ASSERT_FALSE(page.isNull());
    const QPointF between(1166, 311);  // the middle of a copy of another code
    int copies = 0;
    for (const DecoderResult& code : codesOnly(detectBarcodes(page))) {
        copies += code.Text == QStringLiteral("PDF-s33-k02-j7c9706h0k1ehf17afj4c");
        QPolygonF outline;
        for (const QPoint& corner : code.points) outline << QPointF(corner);
        if (outline.containsPoint(between, Qt::OddEvenFill)) {
            EXPECT_TRUE(code.Text.startsWith(QStringLiteral("PDF-s33-k05-")))
                << code.Text.toStdString();
        }
    }
    EXPECT_EQ(copies, 5);
}

// On sheets of PDF417 packed 6 to 11 px apart and turned half round, the
// library's detector runs on from one code's start or stop pattern to another's,
// beside it or stacked on it. Each code listed is listed where it lies, and no
// outline covers the middle of another code.
TEST(BarcodeReader, OnAPackedPdf417SheetEachOutlineHoldsItsOwnCodeOnly) {
    struct Code {
        const char* key;  // the start of its text
        QPointF middle;
        bool listed;  // the codes no build reads are still not covered
    };
    struct Case {
        const char* fixture;
        std::vector<Code> codes;
    };
    const Case cases[] = {
        // Codes side by side 8 px apart: a start pattern paired with the stop
        // pattern of the code beside it; pieces of that outline as wide as the
        // shorter code it runs over, which cut off the far end of a longer one.
        {"pdf417-packed-sheet-side-by-side.png",
         {{"PDF-s33-k03-", {1940, 842}, true},
          {"PDF-s33-k01-", {1322, 820}, true},
          {"PDF-s33-k00-", {704, 835}, true},
          {"PDF-s33-k01-", {1940, 652}, true},
          {"PDF-s33-k03-", {1322, 674}, true},
          {"PDF-s33-k02-", {661, 652}, true},
          {"PDF-s33-k03-", {1940, 506}, true},
          {"PDF-s33-k04-", {1279, 469}, false},
          {"PDF-s33-k05-", {619, 491}, true},
          {"PDF-s33-k06-", {1940, 271}, true},
          {"PDF-s33-k01-", {1322, 286}, true},
          {"PDF-s33-k09-", {704, 301}, true},
          {"PDF-s33-k07-", {1940, 88}, true},
          {"PDF-s33-k08-", {1279, 88}, false},
          {"PDF-s33-k09-", {619, 103}, true}}},
        // Three copies in a column 6 px apart, a code close beside the first: the
        // outline of the last runs up the column to the top of the page, and a
        // part holding the first ends on a side the library could not place.
        {"pdf417-packed-sheet-copies-in-column.png",
         {{"PDF-s33-k05-", {1523, 93}, true},
          {"PDF-s33-k04-", {907, 282}, true},
          {"PDF-s33-k00-", {1566, 289}, true},
          {"PDF-s33-k02-", {1523, 478}, false},
          {"PDF-s33-k03-", {865, 485}, false},
          {"PDF-s33-k02-", {907, 674}, false},
          {"PDF-s33-k00-", {1566, 681}, true},
          {"PDF-s33-k01-", {907, 892}, false},
          {"PDF-s33-k00-", {1566, 922}, true}}},
        // A code under two shorter ones 11 px apart: the detector runs up its
        // start column over both, and its stop column over one.
        {"pdf417-packed-sheet-shorter-stacked.png",
         {{"PDF-s33-k08-", {495, 81}, true},
          {"PDF-s33-k06-", {1300, 81}, true},
          {"PDF-s33-k07-", {898, 95}, true},
          {"PDF-s33-k06-", {923, 233}, false},
          {"PDF-s33-k07-", {521, 247}, true},
          {"PDF-s33-k05-", {1326, 265}, true},
          {"PDF-s33-k07-", {521, 372}, true},
          {"PDF-s33-k07-", {898, 372}, true},
          {"PDF-s33-k04-", {1300, 372}, true},
          {"PDF-s33-k06-", {1300, 510}, true},
          {"PDF-s33-k03-", {495, 528}, false},
          {"PDF-s33-k02-", {898, 542}, true},
          {"PDF-s33-k07-", {470, 649}, true},
          {"PDF-s33-k01-", {872, 653}, true},
          {"PDF-s33-k00-", {1300, 658}, true}}},
        // A code between two longer ones 11 px apart: the detector runs its
        // start column up into the bottom rows of the code above and down into
        // the one below, and the outline fans out from its stop column.
        {"pdf417-packed-sheet-run-on-both-ways.png",
         {{"PDF-s33-k00-", {1267, 1244}, true},
          {"PDF-s33-k01-", {561, 1252}, true},
          {"PDF-s33-k08-", {1310, 1058}, true},
          {"PDF-s33-k02-", {689, 1058}, true},
          {"PDF-s33-k09-", {1267, 865}, true},
          {"PDF-s33-k03-", {604, 865}, true},
          {"PDF-s33-k04-", {1310, 694}, true},
          {"PDF-s33-k08-", {689, 671}, false},
          {"PDF-s33-k05-", {1310, 485}, true},
          {"PDF-s33-k06-", {689, 500}, true},
          {"PDF-s33-k07-", {1310, 307}, true},
          {"PDF-s33-k08-", {689, 299}, true},
          {"PDF-s33-k04-", {1310, 136}, true},
          {"PDF-s33-k09-", {646, 106}, false}}},
        // Ten codes 6 px apart, five of them copies: round each code found, most
        // of what its paint's edge crosses is the bars of the codes round it.
        {"pdf417-sheet-rows-and-columns.png",
         {{"PDF-s33-k05-", {1886, 101}, true},
          {"PDF-s33-k04-", {654, 297}, true},
          {"PDF-s33-k03-", {1270, 297}, true},
          {"PDF-s33-k03-", {1886, 297}, true},
          {"PDF-s33-k03-", {654, 493}, true},
          {"PDF-s33-k03-", {1270, 493}, true},
          {"PDF-s33-k02-", {1886, 501}, true},
          {"PDF-s33-k00-", {1270, 689}, true},
          {"PDF-s33-k03-", {1886, 689}, true},
          {"PDF-s33-k01-", {654, 704}, true}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fixture);
        const QImage page = pageFixture(test.fixture);
        ASSERT_FALSE(page.isNull());
        const auto found = codesOnly(detectBarcodes(page));
        std::vector<bool> held(test.codes.size(), false);
        for (const DecoderResult& code : found) {
            QPolygonF outline;
            for (const QPoint& corner : code.points) outline << QPointF(corner);
            int over = 0;
            for (size_t i = 0; i < test.codes.size(); ++i) {
                if (!outline.containsPoint(test.codes[i].middle, Qt::OddEvenFill)) continue;
                ++over;
                held[i] = held[i] || code.Text.startsWith(QLatin1String(test.codes[i].key));
            }
            EXPECT_LE(over, 1) << code.Text.toStdString() << " over " << over << " middles";
        }
        for (size_t i = 0; i < test.codes.size(); ++i) {
            if (!test.codes[i].listed) continue;
            EXPECT_TRUE(held[i]) << test.codes[i].key << " at " << test.codes[i].middle.x() << ","
                                 << test.codes[i].middle.y();
        }
    }
}

// A matrix code close beside other codes is listed once.
TEST(BarcodeReader, AMatrixCodeCloseBesideOtherCodesIsRead) {
    struct Case {
        const char* fixture;
        int format;
        const char* textStart;
        int copies = 1;
    };
    const Case cases[] = {
        // The library looks for a matrix code from the middle of what it is given:
        // where the part of the picture round an Aztec code holds other marks too
        // and reads nothing, the part a few pixels closer round it does.
        {"aztec-beside-qr-sheet.png", 1, "AZ-s17-k10-"},
        // Three pixels below a turned ITF: the ITF's paint, grown past its
        // outline, takes the Data Matrix's top edge; painted out closely, it reads.
        {"datamatrix-below-itf.png", 1 << 7, "DM-s20-k06-"},
        // A Data Matrix under an EAN's digits, beside an ITF, off the middle
        // lines of the part round all three: read round its own block of marks.
        {"datamatrix-beside-ean-text.png", 1 << 7, "DM-s20-k03-"},
        // On a sheet over a photograph, whose marks join into a part too large
        // to read: the block of marks it makes is read round, in no part read.
        {"datamatrix-on-photo-sheet.png", 1 << 7, "DM-s26-k02-"},
        // Three copies of a PDF417 there, one beside an unread Aztec code: no
        // block of marks shows a PDF417 (its rows are taller than a cell), and
        // the library reads it in what is left of the whole picture.
        {"pdf417-on-photo-sheet.png", 1 << 12, "PDF-s26-k01-", 3},
        // Three copies on a sheet of PDF417 10 px apart: one first outlined
        // over a few of its rows, then read whole, is listed once.
        {"pdf417-sheet-sliver.png", 1 << 12, "PDF-s33-k07-", 3},
        // In the white between two copies of a long Code 128 stacked along its
        // bars 120 px apart, at their ends: the gap is no ground to join them across.
        {"datamatrix-between-code128-copies.png", 1 << 7, "DM-s25-k01-"},
        // Three copies of a PDF417, two of them stacked 2 px apart, which the
        // library outlines as one: each piece is read without the first rows of
        // the other, which keep the library from reading it.
        {"pdf417-copies-2px-apart.png", 1 << 12, "PDF-s10-k12-", 3},
        // A column of PDF417 stacked 9 px apart on a sheet of them, in a part
        // the library reads nothing in: read in the pieces between the white
        // lines across the part.
        {"pdf417-sheet-stacked-column.png", 1 << 12, "PDF-s33-k03-", 1},
        {"pdf417-sheet-stacked-column.png", 1 << 12, "PDF-s33-k04-", 1},
        // An Aztec code over a photograph, between a Data Matrix and a PDF417 a
        // few modules away, that comes out as blocks of marks a cell or two
        // apart: the library reads it alone, the blocks gathered and all round
        // them painted white.
        {"aztec-between-codes-on-photo.jpg", 1, "AZ-s08-k00-"},
        // A Data Matrix 3 px past a PDF417's stop pattern, 5 px a module: its
        // marks come out as blocks up to four cells apart.
        {"datamatrix-beside-pdf417-stop.png", 1 << 7, "DM-s00-k04-"},
        // Twelve copies of a QR code 8 px apart: of the copies left once the
        // others are painted out, the library reads some a read.
        {"qr-grid-equal-copies.png", 1 << 13, "LABEL-000123", 12},
        // A Data Matrix and an Aztec code on stickers over a dark photograph,
        // 4 px above the sticker of a PDF417: painted out with its sticker's
        // white, the PDF417 would join their stickers into one block of white.
        {"matrix-codes-above-pdf417-sticker-on-photo.png", 1 << 7, "DM-s16-k03-"},
        {"matrix-codes-above-pdf417-sticker-on-photo.png", 1, "AZ-s16-k02-"},
        // A Data Matrix on the same kind of sheet, the parts round the codes
        // beside it each ending inside it: read round its block of marks, which
        // the part of two of them read joined holds but did not read.
        {"datamatrix-at-the-edge-of-parts-on-photo-sheet.png", 1 << 7, "DM-s26-k07-"},
        // Cells of 2 px: a QR code turned 9 degrees 3 px beside an Aztec code,
        // and a Data Matrix multiplied over a photograph, saved as JPEG 44. The
        // library's threshold, the mean round each few pixels, loses their
        // cells; read alone, each is told dark from light at a grey of its own.
        {"qr-thin-cells-turned-on-sheet.png", 1 << 13, "QR-s20-k01-"},
        {"datamatrix-thin-cells-on-photo-jpeg-sheet.png", 1 << 7, "DM-s19-k08-"},
        // A PDF417 whose stop pattern the library's detector pairs with bars of
        // a Code 128 above it, over an outline far from square that no piece
        // of it reads: stood square on its own stop column, it reads there.
        {"pdf417-stop-paired-with-code-above-on-photo-sheet.png", 1 << 12, "PDF-s19-k12-", 1},
        // A sheet of PDF417 10 px apart, where the detector runs on from one
        // code over the one below it and the top of the next: what it ran over
        // is painted out with the code, which cuts those two until it is shown
        // again, once the rounds found all they could.
        {"pdf417-packed-sheet-codes-run-over.png", 1 << 12, "PDF-s33-k08-", 1},
        {"pdf417-packed-sheet-codes-run-over.png", 1 << 12, "PDF-s33-k06-", 2},
        {"pdf417-packed-sheet-codes-run-over.png", 1 << 12, "PDF-s33-k01-", 1},
        // A sheet of PDF417 7 px apart, whose marks join into one part too large
        // to read: with the codes the reads of the whole picture gave painted
        // out, the marks left part into pieces, read one by one.
        {"pdf417-packed-sheet-parts-after-whole-reads.png", 1 << 12, "PDF-s33-k04-", 1},
        {"pdf417-packed-sheet-parts-after-whole-reads.png", 1 << 12, "PDF-s33-k03-", 2},
        // A Data Matrix over a photograph between a QR and an Aztec code: its
        // marks come out as a block of a few cells at one corner, too small a
        // part round it to hold the code, which a part of more room reads.
        {"datamatrix-in-pieces-on-photo-column.png", 1 << 7, "DM-s19-k03-", 1},
        // Fourteen Data Matrix codes 3 px apart in a column, their marks one
        // part: each block of marks is read round, more than a few a part.
        {"datamatrix-column-3px-apart.png", 1 << 7, "DM-s31-k08-", 4},
        {"datamatrix-column-3px-apart.png", 1 << 7, "DM-s31-k00-", 3},
        // A Data Matrix over a photograph in a column between two QR codes, a
        // long Code 128 either side: the straight edges of their paint, where
        // the library looks for the Data Matrix's own, keep it from finding
        // it; read clear of the paint, it does.
        {"datamatrix-between-painted-codes-on-photo.jpg", 1 << 7, "DM-s09-k06-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QImage page = pageFixture(c.fixture);
        ASSERT_FALSE(page.isNull());
        int listed = 0;
        for (const DecoderResult& code : codesOnly(detectBarcodes(page)))
            listed += code.BarCodeFormat == c.format &&
                      code.Text.startsWith(QString::fromLatin1(c.textStart));
        EXPECT_EQ(listed, c.copies);
    }
}

// A search out of time says so, and lists only codes that are there: with no time
// at all, it stops before its first row.
TEST(BarcodeReader, ASearchStoppedByItsLimitSaysSo) {
    std::vector<PlacedCode> placed;
    const QImage page = pageOf({codePicture(10, QStringLiteral("LIMIT-1"), 1.5, true),
                                codePicture(69, QStringLiteral("limit QR"), 3, false)},
                               0, 30, 0, 0, placed);
    barcodes::SearchLimits limits;
    limits.runMs = 1;
    const QList<DecoderResult> results = detectBarcodes(page, nullptr, limits);
    ASSERT_FALSE(results.isEmpty());
    EXPECT_TRUE(results.back().isNotice);
    EXPECT_EQ(results.back().ErrorText,
              QStringLiteral("The search took too long and was stopped; codes may be missing."));
    for (const DecoderResult& code : codesOnly(results))
        EXPECT_TRUE(code.Text == QStringLiteral("LIMIT-1") ||
                    code.Text == QStringLiteral("limit QR"))
            << code.Text.toStdString();
}

// The clock is read as rows are read: a search whose time runs out half way down
// a page of codes reads no further row, and lists the codes of the rows it read
// (as read, not followed: there is no time for that).
TEST(BarcodeScan, ASearchOutOfTimeWhileItReadsRowsKeepsWhatItRead) {
    std::vector<QImage> column;
    for (int i = 0; i < 8; ++i)
        column.push_back(codePicture(10, QStringLiteral("ROW-%1").arg(100 + 7 * i), 1.5, true));
    std::vector<PlacedCode> placed;
    const QImage page = pageOf(column, 0, 30, 0, 0, placed);
    const barcodes::PixelView view{page.constBits(), page.width(), page.height(),
                                   int(page.bytesPerLine())};
    const barcodes::GreyPicture grey = barcodes::greyPicture(view, false);
    barcodes::SearchDeadline deadline;  // none, until the reader ends it
    const int stopAt = page.height() / 2;
    int lastRow = -1, rowsAfterTheEnd = 0;
    const barcodes::RowReader library = barcodes::libraryRowReader(1 << 4);
    const barcodes::RowReader slowReader = [&](const std::uint8_t* row, int length,
                                               std::vector<barcodes::RowRead>& reads) {
        if (deadline.passed()) ++rowsAfterTheEnd;
        lastRow = int((row - grey.pixels.data()) / grey.width);
        // The time runs out as this row is read.
        if (lastRow >= stopAt) deadline.end();
        library(row, length, reads);
    };
    int nextId = 0;
    barcodes::LinearCodeFinder finder(grey, slowReader, nextId, deadline);
    const std::vector<barcodes::ScanHit> hits = finder.find(grey, {0, 0, grey.width, grey.height});
    EXPECT_TRUE(finder.stopped());
    EXPECT_EQ(rowsAfterTheEnd, 0);
    ASSERT_GE(lastRow, stopAt);
    for (size_t i = 0; i < column.size(); ++i) {
        const QRectF area = placed[i].toPage.mapRect(QRectF(column[i].rect()));
        const std::string text = QStringLiteral("ROW-%1").arg(100 + 7 * i).toStdString();
        SCOPED_TRACE(text);
        const auto listings = std::count_if(hits.begin(), hits.end(),
                                            [&](const auto& hit) { return hit.text == text; });
        if (area.bottom() < lastRow - 10) {
            EXPECT_EQ(listings, 1);
        } else if (area.top() > lastRow) {
            EXPECT_EQ(listings, 0);
        }
    }
}

// What the library read of a code is kept apart from the outline it is widened
// to along its bars (which of two finds of one code was read over more of it
// is told by what was read): a label stuck over the upper part of a code's bars
// leaves its rows there unread, and the code is followed past it to its top.
TEST(BarcodeScan, WhatWasReadIsKeptApartFromTheWidenedOutline) {
    const QImage wide = codePicture(10, QStringLiteral("READ-BELOW-THE-LABEL"), 1.5, false);
    const QImage tall = wide.scaled(wide.width(), 240, Qt::IgnoreAspectRatio);
    QImage page(tall.width() + 80, tall.height() + 80, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(40, 40, tall);
    // Over the top third of the bars, across a third of their length.
    painter.fillRect(QRect(40 + tall.width() / 3, 30, tall.width() / 3, 110), Qt::white);
    painter.end();
    const barcodes::PixelView view{page.constBits(), page.width(), page.height(),
                                   int(page.bytesPerLine())};
    std::vector<barcodes::ScanHit> hits;
    barcodes::searchPicture(barcodes::greyPicture(view, false), 1 << 4, true,
                            barcodes::SearchDeadline(),
                            [&hits](const barcodes::ScanHit& hit) { hits.push_back(hit); });
    ASSERT_EQ(hits.size(), size_t(1));
    const auto top = [](const std::array<int, 8>& outline) {
        return std::min({outline[1], outline[3], outline[5], outline[7]});
    };
    const auto bottom = [](const std::array<int, 8>& outline) {
        return std::max({outline[1], outline[3], outline[5], outline[7]});
    };
    EXPECT_NEAR(top(hits[0].corners), 40, 2);
    EXPECT_NEAR(bottom(hits[0].corners), 279, 2);
    EXPECT_GE(top(hits[0].readCorners), 138);
    EXPECT_NEAR(bottom(hits[0].readCorners), 279, 4);
    EXPECT_NEAR(hits[0].readArea, barcodes::outlineArea(hits[0].readCorners), 1);
}

// A code that wide spaces split into parts giving nothing alone is read from
// two of them joined, however much of the budget the parts read first spent:
// second looks have a budget of their own. The library reads one code a read
// here (a family whose every-code read cannot be trusted), so the first read
// takes only the small code at the top. The budget is the picture's size (and
// four times that code); the patches of noise and the split code's parts spend
// two thirds of it, and with one budget the joined parts would no longer fit.
TEST(BarcodeScan, ACodeReadOnlyAsTwoPartsJoinedIsFoundPastPartsThatGaveNothing) {
    QImage page(640, 520, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(40, 20, zintPicture(BARCODE_PDF417, "Top", 2, -1, 1));
    // Of 6-pixel modules, here the space after the start pattern's narrow bars
    // parts them from the rest of the code.
    painter.drawImage(44, 100, zintPicture(BARCODE_PDF417, "Split", 6, 0, 1));
    std::mt19937 random(7);
    for (int patch = 0; patch < 3; ++patch)
        for (int y = 0; y < 128; y += 4)
            for (int x = 0; x < 128; x += 4)
                if (random() & 1) painter.fillRect(40 + 200 * patch + x, 330 + y, 4, 4, Qt::black);
    painter.end();
    const barcodes::PixelView view{page.constBits(), page.width(), page.height(),
                                   int(page.bytesPerLine())};
    std::vector<std::string> texts;
    barcodes::searchPicture(
        barcodes::greyPicture(view, false), 1 << 12, false, barcodes::SearchDeadline(),
        [&texts](const barcodes::ScanHit& hit) { texts.push_back(hit.text); }, 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Top"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Split"), 1);
}

// The parts of a page searched again are whole codes: a code's thick bars, with
// no contrast inside them, do not split it (wide spaces may: the search reads
// such parts together).
TEST(SearchAreas, EachCodeIsMarkedWhole) {
    const CodeOnPage* codes[] = {&kSmallPdf417, &kDataMatrix, &kQr, &kAztec};
    for (const CodeOnPage* code : codes) {
        SCOPED_TRACE(code->name);
        QImage picture = barcodePicture(code->row, QString::fromLatin1(code->data), false);
        picture = picture.scaled((QSizeF(picture.size()) * code->scale).toSize(),
                                 Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QImage page(1200, 900, QImage::Format_ARGB32);
        page.fill(Qt::white);
        const QRect place(QPoint(100, 100), picture.size());
        QPainter(&page).drawImage(place.topLeft(), picture);
        const barcodes::PixelView view{page.constBits(), page.width(), page.height(),
                                       int(page.bytesPerLine())};
        const std::vector<barcodes::SearchArea> areas =
            barcodes::markedAreas(barcodes::greyPicture(view, false));
        EXPECT_EQ(areas.size(), 1u);
        if (areas.size() != 1) continue;
        const QRect area(areas[0].x, areas[0].y, areas[0].width, areas[0].height);
        EXPECT_TRUE(area.contains(place))
            << area.x() << ',' << area.y() << ' ' << area.width() << 'x' << area.height();
    }
}

// A bar one cell thick lying on the cells' lines shows no contrast inside any
// cell along it: the cells that take in the first row below them and the first
// column right of them mark it along its whole length, as one part.
TEST(SearchAreas, MarksBarsLyingOnTheCellLines) {
    QImage page(320, 320, QImage::Format_ARGB32);
    page.fill(Qt::white);
    const QRect across(20, 40, 170, 8), down(240, 100, 8, 170);
    QPainter painter(&page);
    painter.fillRect(across, Qt::black);
    painter.fillRect(down, Qt::black);
    painter.end();
    const barcodes::PixelView view{page.constBits(), page.width(), page.height(),
                                   int(page.bytesPerLine())};
    const std::vector<barcodes::SearchArea> areas =
        barcodes::markedAreas(barcodes::greyPicture(view, false));
    ASSERT_EQ(areas.size(), 2u);
    for (const QRect& bar : {across, down}) {
        const auto holds = [&bar](const barcodes::SearchArea& area) {
            return QRect(area.x, area.y, area.width, area.height).contains(bar);
        };
        EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), holds))
            << bar.x() << ',' << bar.y() << ' ' << bar.width() << 'x' << bar.height();
    }
}

namespace {

// A picture whose left half is translucent red, right half fully transparent.
QImage translucentPicture() {
    QImage picture(7, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(0, 0, 4, 10, QColor(255, 0, 0, 128));
    return picture;
}

}  // namespace

// The reader's pixels are laid on white and written out a few rows and bytes
// at a time; the whole comes out as one pass would make it.
TEST(BarcodePixelHandover, PartsMakeTheWholePicture) {
    const QImage picture = translucentPicture();
    QImage expected(picture.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, picture);
    int parts = 0;
    const barcodes::HandoverParts small{3, 50, [&parts] { ++parts; }};
    const QImage onWhite = barcodes::readablePixels(picture, nullptr, small);
    EXPECT_EQ(onWhite, expected);
    EXPECT_EQ(parts, 4);  // rows 0-2, 3-5, 6-8, 9

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pixels"));
    parts = 0;
    ASSERT_TRUE(barcodes::writePixels(path, onWhite, nullptr, small));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(reinterpret_cast<const char*>(onWhite.constBits()),
                                            onWhite.sizeInBytes()));
    EXPECT_EQ(parts, 6);  // 280 bytes, 50 at a time
}

// A stop during the preparation is seen before the next part, of either step.
TEST(BarcodePixelHandover, StopsBetweenParts) {
    std::atomic<bool> stop{false};
    int parts = 0;
    const barcodes::HandoverParts small{3, 50, [&] {
                                            ++parts;
                                            stop = true;
                                        }};
    EXPECT_TRUE(barcodes::readablePixels(translucentPicture(), &stop, small).isNull());
    EXPECT_EQ(parts, 1);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pixels"));
    stop = false;
    parts = 0;
    EXPECT_FALSE(barcodes::writePixels(path, translucentPicture(), &stop, small));
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(QFile(path).size(), 50);
}

// One code read twice is listed once, however its outlines differ, and so is a
// part read or a misread over most of it; the same code in two places is two
// codes, a linear one only where its two outlines do not meet.
TEST(FindMerging, WhenTwoFindsAreOneCode) {
    using Outline = std::array<int, 8>;
    const auto box = [](int x, int y, int width, int height) {
        return Outline{x, y, x + width, y, x + width, y + height, x, y + height};
    };
    // A code 400 by 150 pixels, read on ten lines across its upper part.
    const Outline whole = box(100, 100, 400, 150);
    const Outline wholeRead = box(100, 105, 400, 10);
    constexpr int kCode128 = 1 << 4, kQr = 1 << 13, kEan13 = 1 << 9, kUpcA = 1 << 14;
    struct Case {
        const char* name;
        int format;
        const char* otherText;
        Outline other;
        bool same;
        Outline read{};  // what the library read of the other; its outline when not given
    };
    const Case cases[] = {
        {"itself", kCode128, "CODE", whole, true},
        {"one line across it", kCode128, "CODE", box(100, 175, 400, 0), true},
        {"its top band, read apart", kCode128, "CODE", box(101, 40, 398, 58), true},
        {"a band beside it", kCode128, "CODE", box(110, 252, 380, 48), true},
        {"a copy 12 pixels below", kCode128, "CODE", box(100, 262, 400, 150), false},
        {"a copy 12 pixels to the right", kCode128, "CODE", box(512, 100, 400, 150), false},
        // Beside a corner: their upright boxes overlap, the outlines do not.
        {"a turned copy past a corner",
         kCode128,
         "CODE",
         {500, 270, 520, 250, 600, 330, 580, 350},
         false},
        // An equal copy beside it a few pixels off, its ends not in line with its own.
        {"a copy meeting it at a corner on a turned page",
         kCode128,
         "CODE",
         {40, 252, 440, 247, 441, 397, 41, 402},
         false},
        {"a misread over its top half", kCode128, "C0DE", box(100, 100, 400, 75), true},
        {"a part read over its first half", kCode128, "CO", box(100, 100, 200, 150), true},
        {"a misread on one line across it", kCode128, "C0DE", box(100, 175, 400, 0), true},
        {"a part read on lines above those of the whole read", kCode128, "CO",
         box(100, 100, 220, 150), true, box(100, 120, 220, 20)},
        {"another code beside it", kCode128, "OTHER", box(110, 252, 380, 48), false},
        {"another code just over its edge", kCode128, "OTHER", box(100, 240, 400, 150), false},
        // Outlines may be widened over other codes: what was read tells.
        {"another code whose outline reaches over most of it, read below it", kCode128, "OTHER",
         box(100, 140, 400, 150), false, box(100, 280, 400, 10)},
        // Read over a little less, and a little more, than half of each other's bars.
        {"a misread read 45 % over it", kCode128, "C0DE", box(320, 160, 400, 30), false},
        {"a misread read 55 % over it", kCode128, "C0DE", box(280, 160, 400, 30), true},
        {"a copy 3 pixels to the right", kQr, "CODE", box(503, 100, 400, 150), false},
        {"a copy 3 pixels below", kQr, "CODE", box(100, 253, 400, 150), false},
        {"itself a few pixels off", kQr, "CODE", box(104, 103, 400, 150), true},
        // Found twice: outlines sharing a little less, and a little more, than half.
        {"itself, outlines sharing 45 %", kQr, "CODE", box(320, 100, 400, 150), false},
        {"itself, outlines sharing 55 %", kQr, "CODE", box(280, 100, 400, 150), true},
        // A two-dimensional code corrects its errors: other text is another code.
        {"another code inside it", kQr, "INNER", box(250, 125, 100, 100), false},
        {"another code over most of it", kQr, "OTHER", box(104, 103, 400, 150), false},
        {"itself read as UPC-A", kUpcA, "CODE", whole, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        barcodes::ScanHit found;
        found.format = c.format == kUpcA ? kEan13 : c.format;
        found.text = "CODE";
        found.corners = whole;
        found.readCorners = c.format == kQr ? whole : wholeRead;
        barcodes::ScanHit again = found;
        again.format = c.format;
        again.text = c.otherText;
        again.corners = c.other;
        again.readCorners = c.read == Outline{} ? c.other : c.read;
        EXPECT_EQ(barcodes::sameCode(found, again), c.same);
        EXPECT_EQ(barcodes::sameCode(again, found), c.same);
        again.format = c.format == kQr ? kCode128 : kQr;
        EXPECT_FALSE(barcodes::sameCode(found, again));
    }
}

// Of two finds of one code, the list keeps the text read over the more of it and
// the fuller outline, whichever came first.
TEST(FindMerging, KeepsWhatWasReadOverMoreOfTheCode) {
    barcodes::ScanHit whole;
    whole.format = 1 << 10;
    whole.text = "5774161986";
    whole.corners = {88, 117, 387, 117, 369, 221, 70, 221};
    whole.readCorners = {80, 160, 378, 160, 378, 170, 80, 170};
    whole.readArea = 3000;
    barcodes::ScanHit part = whole;
    part.text = "577416";
    part.corners = {90, 101, 281, 101, 261, 218, 70, 218};
    part.readCorners = {80, 120, 260, 120, 260, 124, 80, 124};
    part.readArea = 800;
    // A misread over the whole outline, read on fewer lines.
    barcodes::ScanHit misread = whole;
    misread.text = "5774161985";
    misread.corners = {88, 115, 387, 115, 369, 223, 70, 223};
    misread.readCorners = {80, 190, 378, 190, 378, 193, 80, 193};
    misread.readArea = 900;
    struct Case {
        const char* name;
        const barcodes::ScanHit& first;
        const barcodes::ScanHit& second;
        bool changed;
        std::array<int, 8> corners;
    };
    const Case cases[] = {
        {"the part first", part, whole, true, whole.corners},
        {"the whole first", whole, part, false, whole.corners},
        {"the misread first", misread, whole, true, misread.corners},
        {"the misread second", whole, misread, true, misread.corners},
        {"the same twice", whole, whole, false, whole.corners},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        barcodes::ScanHit listed = c.first;
        EXPECT_EQ(barcodes::foldInto(listed, c.second, 1), c.changed);
        EXPECT_EQ(listed.text, whole.text);
        EXPECT_EQ(listed.corners, c.corners);
        EXPECT_EQ(listed.readArea, whole.readArea);
        EXPECT_EQ(listed.readCorners, whole.readCorners);
    }
}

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
