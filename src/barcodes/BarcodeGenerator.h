#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

// Making barcode pictures with Zint, for the Generate Barcode window.
namespace barcodes {

// One row of the generator's symbology list: its name and Zint's number.
struct GeneratorSymbology {
    const char* name;
    int zint;
};

// The 96 rows, in the order the window lists them; row r is symbology index r + 1.
const std::vector<GeneratorSymbology>& generatorSymbologies();

struct BarcodeRequest {
    bool showText = true;
    int symbologyIndex = 51;  // 1 to 96
    QString data;
    bool rotate90 = false;
    bool whiteSpace = true;
};

// A barcode, or the message saying why there is none (the picture is then null).
struct BarcodeOutcome {
    QImage picture;  // Format_ARGB32, full size, turned when asked
    int zintCode = 0;
    QString message;
};

// Encodes the data (UTF-8 text as typed; composite symbologies take
// "linear|composite"). Zint's warnings (codes below 5) still give a picture.
BarcodeOutcome generateBarcode(const BarcodeRequest& request);

// The picture scaled, aspect kept and possibly enlarged, to touch the view's
// edges in one direction; null when a side would come out below one pixel.
QImage fitBarcode(const QImage& barcode, QSize view);

}  // namespace barcodes
