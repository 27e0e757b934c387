#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "barcodes/BarcodeScan.h"
#include "barcodes/RowPixels.h"
#include "barcodes/SearchAreas.h"

// Finding linear codes from the library's reads of single rows and columns of
// pixels. Read whole, the library joins every line it read one code on into one
// band, across whatever lies between (other codes, more copies of the code), and
// drops a find whose box meets a larger one's: copies stacked in a column and
// codes between them were lost. Read one line at a time it does neither, and a
// page's rows cost about as much as one whole read. The reads are then grouped
// into codes here: each code is followed along its own bars, line by line, as
// far as they go, so copies are told apart by what lies across the whole code's
// length between them (ground, or another code's bars) and a code with a label
// stuck over the middle of its bars stays one. Plain C++, no library code.
namespace barcodes {

// One code read along one row of pixels: where its first and its last bar lie
// along the row, in the order read (from > to when it lies backwards).
struct RowRead {
    int format = 0;
    std::string text;
    double from = 0, to = 0;
};

// The library's read of one row of grey samples: every linear code it reads there.
using RowReader =
    std::function<void(const std::uint8_t* row, int length, std::vector<RowRead>& reads)>;

// The library's row reader for the linear codes of `formats` (ZXing's flags).
RowReader libraryRowReader(int formats);

// Interleaved 2 of 5 (ZXing's flag) has no fixed length and no check digit the
// library asks for: a row that crosses only part of a turned code reads as a
// shorter valid code, the first or last digits of the code.
constexpr int kNoFixedLength = 1 << 10;

// Whether a read of `part` may be a part read of a code of `text`.
bool mayBePartRead(int partFormat, const std::string& part, int format, const std::string& text);

// Whether a read of `part` may be what a row across only the left half and the
// middle guard of a code of `text` reads as (a top or bottom row of a turned
// EAN-13): the left digits of an EAN-13 beginning with 1 to 9 are as wide as
// those of a UPC-E of number system 1 whose check digit is that first digit,
// and its middle guard with the next bar make a UPC-E's end.
bool mayBeLeftHalfRead(int partFormat, const std::string& part, int format,
                       const std::string& text);

class LinearCodeFinder {
public:
    // `original` is the picture as it came, on which codes are followed and part
    // reads recognised; what is read may have codes painted out of it. Codes are
    // numbered on from `nextId`. Past the deadline no more rows are read, and the
    // codes of the rows read are given as read, not followed.
    LinearCodeFinder(const GreyPicture& original, RowReader readRow, int& nextId,
                     const SearchDeadline& deadline);

    // Whether the deadline stopped a read before its last row.
    bool stopped() const { return stopped_; }

    // The original picture turned over its diagonal: its columns as rows.
    const GreyPicture& transposed() const { return transposed_; }

    // The original picture reduced by 3 (reducedByThree), or that turned over its
    // diagonal, made once.
    const std::vector<std::uint8_t>& reducedOriginal(bool transposed = false);

    // The linear codes in `area` of `source` (the original picture, or a copy of it
    // with found codes painted out) that were not found before, each given once.
    // A code found before with more of its outline found now is given again, its
    // outline grown. A part read or a misread of a found code is not given.
    std::vector<ScanHit> find(const GreyPicture& source, const SearchArea& area);

    // The outline of a code the library read over `read` in the original picture
    // (a line along a row or a column of it, or a band of them), followed along its
    // bars from the read's middle row as codes read on rows are, each row told dark
    // from light window by window: the code no row read gave is one that no one
    // threshold a row fits (a blurred photo under uneven light). False when there
    // is nothing to follow: a read across rows, too short, or without contrast.
    bool followRead(const std::array<int, 8>& read, std::array<int, 8>& outline) const;

    // What codes are read and followed in: the picture, its transposed copy (for
    // codes read down its columns), or a part of either sheared so that its rows
    // run along a code turned a few degrees: point (x, y) of the plane is point
    // (left + x, top + y + shear * x) of the picture or its transposed copy.
    struct Plane {
        const GreyPicture* pixels = nullptr;
        bool transposed = false;
        double left = 0, top = 0, shear = 0;
    };

    // A code found, in the plane it was read in. Its bars lean by `lean` pixels
    // along the rows per row down.
    struct Code {
        ScanHit hit;
        int plane = 0;
        bool backwards = false;  // read from its last bar to its first
        double lean = 0;
        double firstBar = 0;                       // where its first bar crosses row 0
        double rowLength = 0;                      // how long a row across it is
        double top = 0, bottom = 0;                // its first and last row
        double readTop = 0, readBottom = 0;        // and those it was read on
        double middleRow = 0;                      // the row its bars were followed from
        double middleStart = 0;                    // and where the code begins on it
        std::vector<std::uint8_t> darkBars;        // that row across the code: 1 where dark
        int middle = 128;                          // between its dark and its light
        std::vector<std::array<double, 3>> reads;  // its rows read: row, first and last pixel
        double rowsRead = 0;                       // how many rows of the picture those stand for
    };

private:
    struct LineHit;
    void readPlane(bool transposed, const GreyPicture& source, const SearchArea& area,
                   std::vector<LineHit>& hits);
    // Reads every `step`-th of `height` rows, each read kept at `scale` times
    // where it was read plus `shift`, from `left` and `top` on; false when the
    // deadline stopped it. With `alsoBetweenPixels`, a row that reads nothing
    // is read again with a sample between each two pixels, of their mean grey;
    // with `alsoAtLocalGrey`, every few rows one that still reads nothing is
    // read again told dark from light at the grey round each pixel
    // (toldAtLocalGrey), its reads standing for those few rows; with
    // `alsoPale`, so again one of a pale print told at its own parting grey
    // (toldAtPaleParting).
    bool readRows(const std::uint8_t* pixels, int width, int height, int stride, int step,
                  double scale, double shift, double left, double top, std::vector<LineHit>& hits,
                  bool alsoBetweenPixels = false, bool alsoAtLocalGrey = false,
                  bool alsoPale = false);
    // Pairs of keys (part, whole) where a read of `part` may be a part read of a
    // code of `whole`, sorted.
    std::vector<std::pair<int, int>> partReads() const;
    std::vector<Code> codesOf(int plane, int rowStep, std::vector<LineHit>& hits) const;
    // The reads of `key` on the rows of plane `plane` near `read` (its row, first
    // and last pixel) over its stretch, each row told dark from light at the
    // halfway grey of that stretch there.
    std::vector<std::array<double, 3>> readsNear(int plane, int key,
                                                 const std::array<double, 3>& read) const;
    std::vector<Code> alongTurnedCodes(const std::vector<Code>& found);
    std::vector<Code> alongTurnedBars(const std::vector<Code>& found);
    // Codes read along rows leaning by `lean` over `box` of plane `base`, and
    // `alsoBetweenPixels` (readRows).
    std::vector<Code> alongRowsOf(int base, const SearchArea& box, double lean,
                                  bool alsoBetweenPixels = false);
    bool partReadOf(const Code& candidate, const Code& code) const;
    // Ends the code's rows short of another code read over `otherRead` (its
    // corners in the picture), when that lies inside its outline beyond the rows
    // the code was read on, over half its length or more; true when it did.
    // With `clearOfRead`, only when all of `otherRead` lies beyond those rows.
    bool endShortOf(Code& code, const std::array<int, 8>& otherRead, bool clearOfRead) const;
    std::array<int, 8> outlineOf(const Code& code, double top, double bottom) const;
    std::array<int, 8> inPicture(const Code& code, const std::array<double, 8>& corners) const;

    const GreyPicture& original_;
    GreyPicture transposed_;
    std::vector<Plane> planes_;             // the picture, its transposed copy, sheared parts
    std::deque<GreyPicture> shearedParts_;  // their pixels
    std::vector<std::uint8_t> reducedOriginal_[2];
    RowReader readRow_;
    int& nextId_;
    const SearchDeadline& deadline_;
    bool stopped_ = false;
    std::vector<std::pair<int, std::string>> keys_;     // format and text of each code read
    std::map<std::pair<int, std::string>, int> keyOf_;  // and back
    std::vector<Code> found_;
    std::vector<Code> alsoFound_;  // found codes found again in other planes
};

}  // namespace barcodes
