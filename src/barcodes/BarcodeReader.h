#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>
#include <atomic>
#include <optional>

// Finding every barcode in a picture, for the Read Barcodes window. The search
// runs in the reader's child program (vexlo-barcode-reader, beside the running
// executable), so a library abort can never take the viewer down; when the one
// all-formats read aborts, the picture is read again symbology by symbology,
// and what still could not be read is said in a notice.
namespace barcodes {

// One barcode found (or a notice about the search, which is never valid).
struct DecoderResult {
    bool IsValid = false;
    QString Text;            // the decoded data
    QString ErrorText;       // why it could not be decoded, or the notice's text
    int BarCodeFormat = 0;   // ZXing's one-bit symbology flag, 0 for none
    QVector<QPoint> points;  // the code's outline, in pixels of the picture
    bool isNotice = false;   // says what could not be read; not a code
};

// How long a search may take: one run of the reader's child program, and all of
// them for one picture together (so a hostile picture cannot hang the window).
struct SearchLimits {
    int runMs = 30'000;
    int searchMs = 90'000;
};

// Every code in the picture, in the reader's order, and at the end a notice when
// part of the picture could not be searched. Codes drawn light on dark are
// found too (the inverted picture is searched when the plain one gives nothing).
// A search stopped by its time limit lists what it found until then, with the
// notice. A null or empty picture gives an empty list. Once `stop` (when given)
// becomes true the reader's child program is ended and the search stops early;
// what it gives back then is incomplete, for the caller to drop.
QList<DecoderResult> detectBarcodes(const QImage& picture, const std::atomic<bool>* stop = nullptr,
                                    const SearchLimits& limits = {});

// The line naming a symbology flag ("QR Code detected"; "No code detected" for 0);
// nothing for a value that is not one flag the reader knows.
std::optional<QString> symbologyLine(int format);

// The text of "Copy data + symbology to clipboard".
QString dataAndSymbologyText(const QString& data, const QString& symbologyLine);

// Where the reader's child program is looked for.
QString readerProgramPath();

}  // namespace barcodes
