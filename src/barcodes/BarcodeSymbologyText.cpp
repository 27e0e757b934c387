/*
 * Joins two fixed lists of names and their headings into one string, notes where each heading
 * falls in it, and later puts that string into a text document and styles the noted ranges.
 * Building touches no document, so one result can be applied to several. The ranges are plain
 * character offsets and hold only while the document contains exactly the built string, so
 * applying replaces the contents first and formats afterwards.
 */
#include "barcodes/BarcodeSymbologyText.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kReadableHeading = QStringLiteral("Readable Barcode Symbologies");
const QString kWritableHeading = QStringLiteral("Writable Barcode Symbologies");
// This has to be one character. The document turns "\r\n" into a single break, so with that the
// second heading's offset would land 20 characters too far, one for each line end in the block of
// seventeen readable names.
const QString kLineEnd = QStringLiteral("\n");
const QString kBullet = QStringLiteral("\u00B7 ");

// An entry takes its name's length plus three characters: bullet, space and line end. The single
// name "EAN 8" gives 2 + 8 + 1 = 11 characters, and an empty list still gives three line ends.
// Names are neither sorted nor checked for duplicates.
QString block(const QStringList& names) {
    QString text = kLineEnd + kLineEnd;
    for (const QString& name : names) text += kBullet + name + kLineEnd;
    return text + kLineEnd;
}

}  // namespace

// The names stand exactly as the reader and the generator have always shown
// them, spellings included.
const QStringList& readableSymbologies() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entries can be added or removed without touching any offset, since those are computed
    // from the finished strings.
    static const QStringList names = {
        QStringLiteral("Aztec"),
        QStringLiteral("CODE 39"),
        QStringLiteral("CODE 93"),
        QStringLiteral("CODE 128"),
        QStringLiteral("Codebar"),
        QStringLiteral("Data Matrix"),
        QStringLiteral("DATABAR"),
        QStringLiteral("DATABAR EXPANDED"),
        QStringLiteral("EAN 13"),
        QStringLiteral("EAN 8"),
        QStringLiteral("Interleave 2 of 5"),
        QStringLiteral("Maxicode"),
        QStringLiteral("Micro QR Code"),
        QStringLiteral("PDF 417"),
        QStringLiteral("QR Code"),
        QStringLiteral("UPC A"),
        QStringLiteral("UPC E"),
    };
    return names;
}

// Spelled independently of the readable list, so a name from one cannot be looked up in the other:
// "PDF 417" there is "PDF417" here.
const QStringList& writableSymbologies() {
    static const QStringList names = {
        QStringLiteral("Australia Post Redirection"),
        QStringLiteral("Australia Post Reply Paid"),
        QStringLiteral("Australia Post Routing"),
        QStringLiteral("Australia Post Standard Customer"),
        QStringLiteral("Aztec Code"),
        QStringLiteral("Aztec Runes"),
        QStringLiteral("Channel Code"),
        QStringLiteral("Codabar"),
        QStringLiteral("Code 11"),
        QStringLiteral("Code 128 (automatic subset switching)"),
        QStringLiteral("Code 128 (Subset B)"),
        QStringLiteral("Code 16K"),
        QStringLiteral("Code 2 of 5 Data Logic"),
        QStringLiteral("Code 2 of 5 IATA"),
        QStringLiteral("Code 2 of 5 Industrial"),
        QStringLiteral("Code 3 of 9 (Code 39)"),
        QStringLiteral("Code 32"),
        QStringLiteral("Code 49"),
        QStringLiteral("Code 93"),
        QStringLiteral("Code One"),
        QStringLiteral("Composite Symbol with EAN linear component"),
        QStringLiteral("Composite Symbol with GS1 DataBar Expanded Stacked component"),
        QStringLiteral("Composite Symbol with GS1 DataBar Extended component"),
        QStringLiteral("Composite Symbol with GS1 DataBar Limited component"),
        QStringLiteral("Composite Symbol with GS1 DataBar-14 linear component"),
        QStringLiteral("Composite Symbol with GS1 DataBar-14 Stacked component"),
        QStringLiteral("Composite Symbol with GS1 DataBar-14 Stacked Omnidirectional component"),
        QStringLiteral("Composite Symbol with GS1-128 linear component"),
        QStringLiteral("Composite Symbol with UPC A linear component"),
        QStringLiteral("Composite Symbol with UPC E linear component"),
        QStringLiteral("DAFT Code"),
        QStringLiteral("Data Matrix"),
        QStringLiteral("Deutshe Post Identcode"),
        QStringLiteral("Deutshe Post Leitcode"),
        QStringLiteral("Dutch Post KIX Code"),
        QStringLiteral("EAN"),
        QStringLiteral("EAN-14"),
        QStringLiteral("Extended Code 3 of 9 (Code 39+)"),
        QStringLiteral("FIM"),
        QStringLiteral("Flattermarken"),
        QStringLiteral("Grid Matrix"),
        QStringLiteral("GS1 DataBar Expanded Stacked"),
        QStringLiteral("GS1 DataBar Extended"),
        QStringLiteral("GS1 DataBar Limited"),
        QStringLiteral("GS1 DataBar-14"),
        QStringLiteral("GS1 DataBar-14 Stacked"),
        QStringLiteral("GS1 DataBar-14 Stacked Omnidirectional"),
        QStringLiteral("GS1-128 (UCC.EAN-128)"),
        QStringLiteral("HIBC Aztec Code"),
        QStringLiteral("HIBC Code 128"),
        QStringLiteral("HIBC Code 39"),
        QStringLiteral("HIBC Data Matrix"),
        QStringLiteral("HIBC MicroPDF417"),
        QStringLiteral("HIBC PDF417"),
        QStringLiteral("HIBC QR Code"),
        QStringLiteral("Interleaved 2 of 5"),
        QStringLiteral("ISBN (EAN-13 with verification stage)"),
        QStringLiteral("ITF-14"),
        QStringLiteral("Japanese Postal Code"),
        QStringLiteral("Korea Post"),
        QStringLiteral("LOGMARS"),
        QStringLiteral("Maxicode"),
        QStringLiteral("Micro QR Code"),
        QStringLiteral("MicroPDF417"),
        QStringLiteral("MSI Plessey"),
        QStringLiteral("NVE-18"),
        QStringLiteral("PDF417"),
        QStringLiteral("PDF417 Truncated"),
        QStringLiteral("Pharmacode One-Track"),
        QStringLiteral("Pharmacode Two-Track"),
        QStringLiteral("PLANET"),
        QStringLiteral("Plessey Code"),
        QStringLiteral("PostNet"),
        QStringLiteral("PZN"),
        QStringLiteral("QR Code"),
        QStringLiteral("Royal Mail 4 State (RM4SCC)"),
        QStringLiteral("Standard Code 2 of 5"),
        QStringLiteral("Telepen Alpha"),
        QStringLiteral("Telepen Numeric"),
        QStringLiteral("UPC A"),
        QStringLiteral("UPC E"),
        QStringLiteral("USPS OneCode"),
    };
    return names;
}

BarcodeSymbologyText buildBarcodeSymbologyText() {
    const QString readable = block(readableSymbologies());
    const QString writable = block(writableSymbologies());

    BarcodeSymbologyText styled;
    // The second run's start below is the length of everything placed before the second heading
    // here, so a piece added or moved in this sum must be counted there too. Both headings have 28
    // characters: after a readable block of 11, the second run would start at 39 with length 28.
    styled.text = kReadableHeading + readable + kWritableHeading + writable;
    // Positions count characters (a bullet is one), taken from the strings themselves.
    styled.runs = {{0, int(kReadableHeading.size())},
                   {int(kReadableHeading.size() + readable.size()), int(kWritableHeading.size())}};
    return styled;
}

void applyBarcodeSymbologyText(QTextDocument& document, const BarcodeSymbologyText& styled) {
    // With "\n" as the line end, every string position is the same document position.
    document.setPlainText(styled.text);
    // Only weight and underline are set, and merging changes just the properties that are set, so
    // the headings keep the document's font family and size.
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontUnderline(true);
    for (const auto& run : styled.runs) {
        QTextCursor cursor(&document);
        // This moves the anchor as well; the next call moves only the position, which leaves the
        // run selected. The end is exclusive: the first run, 0 to 28, covers characters 0 to 27,
        // and the line end after the heading stays unstyled.
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(heading);
    }
}
