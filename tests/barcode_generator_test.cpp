/*
 * Drives generateBarcode with a sample for each of the 96 symbologies and with input it must
 * refuse, then checks rotation, the white space and text options, and the fitting of a barcode
 * into a view. Where only row, data and rotation matter, generateRow builds the request and turns
 * a row counted from 0 into the index counted from 1 that the generator expects. Accepted data
 * gives code 0 and an ARGB32 picture; refused data gives an error message and a null picture. The
 * tests share nothing but the constant sample table.
 */
#include <gtest/gtest.h>

#include "barcodes/BarcodeGenerator.h"

using barcodes::BarcodeOutcome;
using barcodes::BarcodeRequest;
using barcodes::generateBarcode;

namespace {

BarcodeOutcome generateRow(int row, const QString& data, bool rotate = false) {
    BarcodeRequest request;
    // Row 69 becomes index 70, the QR Code; index 0 stands for no symbology and is refused.
    request.symbologyIndex = row + 1;
    request.data = data;
    request.rotate90 = rotate;
    return generateBarcode(request);
}

// One line of the sample table. The row is stored, not taken from the position in the table, and
// serves both as index into generatorSymbologies() and as argument to generateRow.
struct RowSample {
    int row;
    const char* data;
    int zintCode;  // 0 success (or a warning below 5), else Zint's error
};

// Sample data each symbology accepts, row by row in the window's order.
const RowSample kRowSamples[] = {
    {0, "12345678", 0},
    {1, "12345678", 0},
    {2, "12345678", 0},
    {3, "12345678", 0},
    {4, "Vexlo", 0},
    {5, "25", 0},
    {6, "1234", 0},
    {7, "Vexlo 123", 0},
    {8, "A123456B", 0},
    {9, "12345", 0},
    {10, "Vexlo-128", 0},
    {11, "Vexlo", 0},
    {12, "Vexlo16K", 0},
    {13, "123456", 0},
    {14, "123456", 0},
    {15, "123456", 0},
    {16, "VEXLO39", 0},
    {17, "12345678", 0},
    {18, "VEXLO49", 0},
    {19, "VEXLO93", 0},
    {20, "Vexlo", 0},
    {21, "Vexlo", 0},
    {22, "331234567890|[99]1234-abcd", 0},
    {23, "[01]03312345678903|[99]1234-abcd", 0},
    {24, "DAFTFDATF", 0},
    {25, "Vexlo", 0},
    {26, "12345678901", 0},
    {27, "1234567890123", 0},
    {28, "Vexlo", 0},
    {29, "%000393206219912345678101040", 0},
    {30, "2500GG30250", 0},
    {31, "123456789012", 0},
    {32, "1234567890128", 0},
    {33, "123456789012", 0},
    {34, "1234567890123", 0},
    {35, "1234567", 0},
    {36, "Vexlo", 0},
    {37, "A", 0},
    {38, "1234", 0},
    {39, "Vexlo", 0},
    {40, "[01]03312345678903", 0},
    {41, "Vexlo", 0},
    {42, "A123BJC5D6E71", 0},
    {43, "A123BJC5D6E71", 0},
    {44, "A123BJC5D6E71", 0},
    {45, "A123BJC5D6E71", 0},
    {46, "A123BJC5D6E71", 0},
    {47, "A123BJC5D6E71", 0},
    {48, "A123BJC5D6E71", 0},
    {49, "A123BJC5D6E71", 0},
    {50, "12345678", 0},
    {51, "0306406152", 0},
    {52, "1234567890123", 0},
    {53, "15400233-16-4-205", 0},
    {54, "123456", 0},
    {55, "VEXLO", 0},
    {56, "11210012341234567AB19XY1A", 0},
    {57, "Vexlo", 0},
    {58, "Vexlo", 0},
    {59, "12345", 0},
    {60, "123456", 0},
    {61, "12345678901234567", 0},
    {62, "Vexlo", 0},
    {63, "1234", 0},
    {64, "1234", 0},
    {65, "12345678901", 0},
    {66, "12345ABCDEF", 0},
    {67, "12345", 0},
    {68, "123456", 0},
    {69, "Vexlo", 0},
    {70, "W1J0TR01", 0},
    {71, "[01]98898765432106", 0},
    {72, "[01]98898765432106|[21]12345", 0},
    {73, "[01]98898765432106", 0},
    {74, "[01]98898765432106|[21]12345", 0},
    {75, "1234567890123", 0},
    {76, "1234567890123|[21]12345", 0},
    {77, "1234567890123", 0},
    {78, "1234567890123|[21]12345", 0},
    {79, "1234567890123|[21]12345", 0},
    {80, "1234567890123", 0},
    {81, "1234567890123|[21]12345", 0},
    {82, "1234567890123", 0},
    {83, "123456", 0},
    {84, "Vexlo", 0},
    {85, "123456", 0},
    {86, "Vexlo", 0},
    {87, "72527270270", 0},
    {88, "72527270270|[21]12345", 0},
    {89, "725272702703", 0},
    {90, "123456", 0},
    {91, "123456|[21]12345", 0},
    {92, "01234565", 0},
    {93, "Vexlo", 0},
    {94, "01234567094987654321", 0},
    {95, "1M8GDM9AXKP042788", 0},
};

}  // namespace

TEST(BarcodeGenerator, EveryRowEncodesDataValidForIt) {
    // Both sizes are fatal checks: the loop indexes the symbology list by the sample's row, and a
    // symbology added without a sample should show up here.
    ASSERT_EQ(barcodes::generatorSymbologies().size(), 96u);
    ASSERT_EQ(std::size(kRowSamples), 96u);
    for (const RowSample& sample : kRowSamples) {
        SCOPED_TRACE(barcodes::generatorSymbologies()[size_t(sample.row)].name);
        const BarcodeOutcome outcome = generateRow(sample.row, QString::fromUtf8(sample.data));
        // On a mismatch the generator's own message is printed, which tells why the sample was
        // refused.
        EXPECT_EQ(outcome.zintCode, sample.zintCode) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.picture.isNull());
        EXPECT_EQ(outcome.picture.format(), QImage::Format_ARGB32);
    }
}

TEST(BarcodeGenerator, DataASymbologyCannotEncodeGivesItsMessageAndNoPicture) {
    struct Case {
        int row;
        QString data;
        int zintCode;
        const char* message;
    };
    // The check digit case differs from the accepted sample of row 89 in its last digit only. Of
    // 72527270270, the digits in odd places sum to 28, times 3 is 84, and the even places add 13,
    // which makes 97: the check digit is 3, not 6.
    const Case cases[] = {
        {33, "12345ABC", 6, "Error: Invalid Data"},                   // letters in EAN
        {69, QString(8000, QLatin1Char('A')), 5, "Error: Too Long"},  // too long for QR
        {89, "725272702706", 7, "Error: Invalid Check"},              // wrong check digit
        {69, "", 6, "Error: Invalid Data"},                           // nothing to encode
        {50, "", 6, "Error: Invalid Data"},
        {78, "1234567890123", 6, "Error: Invalid Data"},  // composite without its "|"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const BarcodeOutcome outcome = generateRow(c.row, c.data);
        EXPECT_EQ(outcome.zintCode, c.zintCode);
        EXPECT_EQ(outcome.message, QString::fromLatin1(c.message));
        EXPECT_TRUE(outcome.picture.isNull());
    }
    // Valid indices run from 1 to 96, so 0 and 97 are the nearest ones outside. They are refused
    // with the generator's own message, whatever the data.
    for (int index : {0, 97, -1}) {
        BarcodeRequest request;
        request.symbologyIndex = index;
        request.data = QStringLiteral("123");
        EXPECT_EQ(generateBarcode(request).message, QStringLiteral("Error in sybology type"));
    }
}

TEST(BarcodeGenerator, RotationIsAClockwiseQuarterTurn) {
    // Both pictures come from the same row and data, so the rotation is the only difference
    // between them.
    const QImage upright = generateRow(69, QStringLiteral("Vexlo")).picture;
    const QImage turned = generateRow(69, QStringLiteral("Vexlo"), true).picture;
    // A quarter turn swaps width and height. This must hold before the loop, which uses the
    // upright height to index the turned width.
    ASSERT_EQ(turned.size(), upright.size().transposed());
    // Clockwise: the upright picture's bottom-left corner comes to the top-left.
    const int h = upright.height();
    // Steps of 7 and 5 sample the picture instead of reading all of it. Turned pixel (0, 0) comes
    // from upright (0, h - 1), and since x stays below h, the row h - 1 - x never leaves the
    // picture.
    for (int y = 0; y < turned.height(); y += 7)
        for (int x = 0; x < turned.width(); x += 5)
            ASSERT_EQ(turned.pixel(x, y), upright.pixel(y, h - 1 - x)) << x << "," << y;
}

TEST(BarcodeGenerator, OptionsReachZint) {
    BarcodeRequest request;
    request.symbologyIndex = 70;  // QR Code
    request.data = QStringLiteral("Vexlo");
    // White space is not set here, so this picture relies on it being on by default.
    const QImage spaced = generateBarcode(request).picture;
    request.whiteSpace = false;
    const QImage tight = generateBarcode(request).picture;
    // Ten modules of white space on every side, two pixels a module.
    EXPECT_EQ(spaced.width() - tight.width(), 40);
    // 10 modules * 2 pixels * 2 sides = 40, in height as in width.
    EXPECT_EQ(spaced.height() - tight.height(), 40);

    // The request is used again with its white space still off, so the two pictures that follow
    // differ only in the printed text.
    request.symbologyIndex = 51;  // Interleaved 2 of 5, with and without its text
    request.data = QStringLiteral("12345678");
    request.showText = true;
    const QImage withText = generateBarcode(request).picture;
    request.showText = false;
    // Only the order of the heights is checked, since the room the text takes depends on how it is
    // drawn.
    EXPECT_GT(withText.height(), generateBarcode(request).picture.height());
}

TEST(BarcodeGenerator, FitTouchesTheViewInOneDirection) {
    struct Case {
        QSize barcode, view, fitted;
    };
    // The smaller of the two ratios sets the scale, and fractions are cut off. For 250 by 120 in
    // 600 by 187 the ratios are 2.4 and 1.558, so the height fills the view and the width is
    // 389.6, cut to 389. For 5000 by 10 the scale is 0.12 and the height of 1.2 becomes 1.
    const Case cases[] = {
        {{250, 120}, {600, 187}, {389, 187}}, {{1000, 300}, {600, 187}, {600, 180}},
        {{46, 46}, {600, 187}, {187, 187}},   {{900, 100}, {600, 187}, {600, 66}},
        {{286, 100}, {600, 187}, {534, 187}}, {{5000, 10}, {600, 187}, {600, 1}},
    };
    for (const Case& c : cases) {
        QImage barcode(c.barcode, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; the colour itself does not matter, as only sizes
        // are compared.
        barcode.fill(Qt::white);
        EXPECT_EQ(barcodes::fitBarcode(barcode, c.view).size(), c.fitted);
    }
    // The width sets a scale of 600 / 20000 = 0.03, which leaves the single row with a height of
    // 0, and the result is a null picture.
    QImage thin(20000, 1, QImage::Format_ARGB32);
    thin.fill(Qt::white);
    EXPECT_TRUE(barcodes::fitBarcode(thin, {600, 187}).isNull());  // no pixel high
    // An empty view, as before a layout has given it a size, also gives a null picture.
    EXPECT_TRUE(barcodes::fitBarcode(thin, {0, 0}).isNull());
}
