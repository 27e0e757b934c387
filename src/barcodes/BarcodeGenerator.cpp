/*
 * Turns a request from the symbology list into a picture with Zint, and sizes such a picture for a
 * view. A request's list position is checked and mapped to Zint's number, the options are set on a
 * fresh symbol, the text is encoded and rasterised in one call, and the raster is copied into a
 * QImage before the symbol is freed. Failures Zint reports come back as a message with a null
 * picture, while failed allocations throw std::bad_alloc. Fitting to a view is a separate step
 * that works on the finished picture alone.
 */
#include "barcodes/BarcodeGenerator.h"

#include <zint.h>

#include <QTransform>
#include <cmath>
#include <memory>

namespace barcodes {

namespace {

// Lets unique_ptr free the symbol, and the bitmap it owns, on each early return and on exceptions.
// Anything kept from the symbol must be copied out first.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Relies on Zint numbering its composite symbologies in one unbroken run, 130 to 139, with both
// ends included.
bool isComposite(int zint) {
    return zint >= BARCODE_EANX_CC && zint <= BARCODE_DBAR_EXPSTK_CC;
}

QString zintMessage(int code, const char* zintText) {
    static const char* const texts[] = {
        "Error: Too Long",       "Error: Invalid Data",     "Error: Invalid Check",
        "Error: Invalid Option", "Error: Encoding Problem", "Error: File Access",
        "Error: Memory"};
    // The texts follow the order of Zint's error codes, from 5 for too long to 11 for memory: code
    // 6 takes texts[1], "Error: Invalid Data". Codes outside that range fall through to Zint's own
    // text.
    if (code >= ZINT_ERROR_TOO_LONG && code <= ZINT_ERROR_MEMORY)
        return QString::fromLatin1(texts[code - ZINT_ERROR_TOO_LONG]);
    return QStringLiteral("Error: ") + QString::fromUtf8(zintText);
}

// Zint's raster: three bytes a pixel, rows packed.
QImage fromZintBitmap(const zint_symbol& symbol) {
    const int width = symbol.bitmap_width, height = symbol.bitmap_height;
    // No raster gives a null picture, which the caller reports as an error; running out of memory
    // for the copy throws instead.
    if (!symbol.bitmap || width < 1 || height < 1) return QImage();
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    for (int y = 0; y < height; ++y) {
        // The offset is computed in size_t so that a large raster does not overflow int. At width
        // 5, row 2 starts at byte 30. The target goes through scanLine because QImage sets its own
        // row stride.
        const unsigned char* in = symbol.bitmap + size_t(y) * size_t(width) * 3;
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // qRgb sets alpha to 255, so the picture is fully opaque.
        for (int x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[0], in[1], in[2]);
    }
    return picture;
}

}  // namespace

const std::vector<GeneratorSymbology>& generatorSymbologies() {
    // Built once, on the first call, so the returned reference stays good. A row's position is its
    // identity: inserting or sorting rows changes what existing indexes mean. Numbers repeat (EAN,
    // EAN13 and EAN8 all have 13), so a number does not lead back to one row.
    static const std::vector<GeneratorSymbology> rows = {
        {"Australia Post Redirection", 68},
        {"Australia Post Reply Paid", 66},
        {"Australia Post Routing", 67},
        {"Australia Post Standard Customer", 63},
        {"Aztec Code", 92},
        {"Aztec Runes", 128},
        {"Channel Code", 140},
        {"Coda Block F", 74},
        {"Codabar", 18},
        {"Code 11", 1},
        {"Code 128 (automatic subset switching)", 20},
        {"Code 128 (Subset B)", 60},
        {"Code 16K", 23},
        {"Code 2 of 5 Data Logic", 6},
        {"Code 2 of 5 IATA", 4},
        {"Code 2 of 5 Industrial", 7},
        {"Code 3 of 9 (Code 39)", 8},
        {"Code 32", 129},
        {"Code 49", 24},
        {"Code 93", 25},
        {"Code One", 141},
        {"Compact PDF417", 56},
        {"Composite Symbol with EAN linear component", 130},
        {"Composite Symbol with GS1-128 linear component", 131},
        {"DAFT Code", 93},
        {"Data Matrix", 71},
        {"Deutsche Post Identcode", 22},
        {"Deutsche Post Leitcode", 21},
        {"DotCode", 115},
        {"DPD Code.", 96},
        {"Dutch Post KIX Code", 90},
        {"EAN", 13},
        {"EAN Checks", 14},
        {"EAN13", 13},
        {"EAN-14", 72},
        {"EAN8", 13},
        {"Extended Code 3 of 9 (Code 39+)", 9},
        {"FIM", 49},
        {"Flattermarken", 28},
        {"Grid Matrix", 142},
        {"GS1-128 (EAN128)", 16},
        {"HanXin", 116},
        {"HIBC Aztec Code", 112},
        {"HIBC Block F", 110},
        {"HIBC Code 128", 98},
        {"HIBC Code 39", 99},
        {"HIBC Data Matrix", 102},
        {"HIBC MicroPDF417", 108},
        {"HIBC PDF417", 106},
        {"HIBC QR Code", 104},
        {"Interleaved 2 of 5", 3},
        {"ISBN (EAN-13 with verification stage)", 69},
        {"ITF-14", 89},
        {"Japanese Post", 76},
        {"Korea Post", 77},
        {"LOGMARS", 50},
        {"Mailmark", 121},
        {"Maxicode", 57},
        {"Micro PDF 417", 84},
        {"Micro QR Code", 97},
        {"MSI Plessey barcode", 47},
        {"NVE-18 barcode", 75},
        {"PDF 417", 55},
        {"Pharmacode barcode", 51},
        {"Pharmacode Two-Track barcode (PSN-8)", 53},
        {"PLANET barcode (USPS)", 82},
        {"Plessey barcode", 86},
        {"POSTNET barcode (USPS)", 40},
        {"PZN barcode (German pharmaceutical)", 52},
        {"QR Code", 58},
        {"RM4SCC barcode (Royal Mail 4-State Customer Code)", 70},
        {"RSS Expanded", 31},
        {"RSS Expanded Composite", 134},
        {"RSS Expanded Stacked", 81},
        {"RSS Expanded Stacked Composite", 139},
        {"RSS Limited", 30},
        {"RSS Limited Composite", 133},
        {"RSS-14 barcode (GS1 DataBar)", 29},
        {"RSS-14 Composite barcode", 132},
        {"RSS-14 Omni-directional Composite", 138},
        {"RSS-14 Stacked", 79},
        {"RSS-14 Stacked Composite", 137},
        {"RSS-14 Stacked Omnidirectional", 80},
        {"Standard Code 2 of 5", 2},
        {"Telepen", 32},
        {"Telepen Numeric", 87},
        {"Ultracode", 144},
        {"UPC-A", 34},
        {"UPC-A Composite", 135},
        {"UPC-A with Check Digit", 35},
        {"UPC-E", 37},
        {"UPC-E Composite", 136},
        {"UPC-E with Check Digit", 38},
        {"UPN QR", 143},
        {"USPS OneCode barcode", 85},
        {"VIN (Vehicle Identification Number)", 73},
    };
    return rows;
}

BarcodeOutcome generateBarcode(const BarcodeRequest& request) {
    BarcodeOutcome outcome;
    const auto& rows = generatorSymbologies();
    // The index counts from 1, so 0 is refused too. zintCode stays 0 here, although there is no
    // picture.
    if (request.symbologyIndex < 1 || request.symbologyIndex > int(rows.size())) {
        outcome.message = QStringLiteral("Error in sybology type");
        return outcome;
    }
    Symbol symbol(ZBarcode_Create());
    if (!symbol) throw std::bad_alloc();
    if (request.whiteSpace) {
        symbol->whitespace_height = 10;
        symbol->whitespace_width = 10;
    }
    symbol->show_hrt = request.showText ? 1 : 0;
    // Index 5 takes rows[4], "Aztec Code", Zint's number 92.
    symbol->symbology = rows[size_t(request.symbologyIndex - 1)].zint;
    symbol->input_mode = UNICODE_MODE;  // the text as typed, not its raw bytes

    QByteArray data = request.data.toUtf8();
    if (isComposite(symbol->symbology)) {
        // "linear|composite": the linear component goes into Zint's primary message.
        const qsizetype bar = data.indexOf('|');
        // The first bar splits the text: "1234|AB|C" gives "1234" as linear part and "AB|C" as
        // data. Without a bar the linear part is empty and the whole text stays as data.
        const QByteArray linear = bar < 0 ? QByteArray() : data.left(bar);
        // Counted in UTF-8 bytes, with >= to leave room for the closing zero. Without this test
        // qstrncpy would silently cut the linear part and another code would be encoded.
        if (linear.size() >= qsizetype(sizeof symbol->primary)) {
            outcome.zintCode = ZINT_ERROR_TOO_LONG;
            outcome.message = zintMessage(outcome.zintCode, "");
            return outcome;
        }
        qstrncpy(symbol->primary, linear.constData(), sizeof symbol->primary);
        if (bar >= 0) data = data.mid(bar + 1);
    }
    // The last argument is Zint's own rotation, left at 0 because the picture is turned below.
    outcome.zintCode = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        0);
    // Checked before anything is done with the picture: after an error there is none.
    if (outcome.zintCode >= ZINT_ERROR) {
        outcome.message = zintMessage(outcome.zintCode, symbol->errtxt);
        return outcome;
    }
    QImage picture = fromZintBitmap(*symbol);
    // A code below ZINT_ERROR can still arrive here without a raster, so callers must test the
    // picture and not zintCode alone.
    if (picture.isNull()) {
        outcome.message = QStringLiteral("Error: ") + QString::fromUtf8(symbol->errtxt);
        return outcome;
    }
    if (request.rotate90) picture = picture.transformed(QTransform().rotate(90));  // clockwise
    // Holds the promised format whatever the turn gave back; a picture already in it is unchanged.
    outcome.picture = picture.convertToFormat(QImage::Format_ARGB32);
    return outcome;
}

QImage fitBarcode(const QImage& barcode, QSize view) {
    if (barcode.isNull() || view.isEmpty()) return QImage();
    // The smaller ratio wins so that both sides fit: 200 x 100 in a view of 500 x 300 gives
    // min(2.5, 3) = 2.5, hence 500 x 250.
    const double scale =
        std::min(double(view.width()) / barcode.width(), double(view.height()) / barcode.height());
    const int width = int(barcode.width() * scale), height = int(barcode.height() * scale);
    // Fractions are dropped, so a very flat picture can vanish: 1000 x 2 in 400 x 400 scales by
    // 0.4 to a height of 0.8, which becomes 0.
    if (width < 1 || height < 1) return QImage();
    // Enlarged bars stay sharp; a reduced barcode is smoothed.
    const Qt::TransformationMode mode =
        scale >= 1.0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return barcode.scaled(width, height, Qt::IgnoreAspectRatio, mode);
}

}  // namespace barcodes
