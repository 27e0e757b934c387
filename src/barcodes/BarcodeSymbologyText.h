#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

// The help text that lists what the barcode reader reads and the generator
// writes: two headings, each followed by its list of entries.
struct BarcodeSymbologyText {
    // A range of characters shown bold and underlined.
    struct Run {
        int start = 0;
        int length = 0;
    };

    QString text;
    QList<Run> runs;  // exactly the two headings
};

// The symbology names of each list, in the order shown (without bullets).
const QStringList& readableSymbologies();
const QStringList& writableSymbologies();

// Builds the text: heading 1, the readable block, heading 2, the writable
// block. Each block is two line ends, one "· name" line per entry and one more
// line end; the line end is "\n".
BarcodeSymbologyText buildBarcodeSymbologyText();

// Puts the text into a document, replacing what it held, with the two headings
// bold and underlined and every other character unstyled.
void applyBarcodeSymbologyText(QTextDocument& document, const BarcodeSymbologyText& styled);
