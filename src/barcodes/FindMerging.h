#pragma once

#include <array>

#include "barcodes/BarcodeScan.h"

// When two finds in one picture are one code, and what the list keeps of them.
// Plain C++, no library code: the reader's child program and the viewer both use it.
namespace barcodes {

// ZXing's flags of the codes it reads line by line: Codabar, Code 39, 93 and
// 128, DataBar, DataBar Expanded, EAN-8, EAN-13, Interleaved 2 of 5, UPC-A, UPC-E.
constexpr int kLinearFormats = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6) |
                               (1 << 8) | (1 << 9) | (1 << 10) | (1 << 14) | (1 << 15);

// ZXing's flags of the two names one code can be listed under: a UPC-A is an
// EAN-13 beginning with 0.
constexpr int kEan13Format = 1 << 9;
constexpr int kUpcAFormat = 1 << 14;
constexpr int kUpcEFormat = 1 << 15;
// EAN-8, EAN-13, UPC-A and UPC-E: one kind, told apart by length and by the
// pattern of the widths of their digits.
constexpr int kEanUpcFormats = (1 << 8) | kEan13Format | kUpcAFormat | kUpcEFormat;

// Whether codes of the format (ZXing's flag) are read line by line.
bool isLinear(int format);

// Whether two outlines (convex, corners in order), each grown by `margin`, share
// a point.
bool outlinesMeet(const std::array<int, 8>& a, const std::array<int, 8>& b, double margin);

// The area an outline holds.
double outlineArea(const std::array<int, 8>& corners);

// The part of `subject` that `outline` (both convex, corners in order) covers,
// from 0 to 1; a subject without area (a line, a point) counts as covered when
// its middle is, or, when the outline has none either, where they meet.
double insidePart(const std::array<int, 8>& subject, const std::array<int, 8>& outline);

// The part of the smaller of two outlines that the other covers (see insidePart).
double coveredPart(const std::array<int, 8>& a, const std::array<int, 8>& b);

// Two finds of one symbology (EAN-13 and UPC-A count as one) are one code when
//  - both hold the same text and one outline covers most of the other (read
//    twice), or, for a linear code, the outlines meet (read in two bands, or on
//    one line and on many);
//  - for a linear code of other text, most of what the library read of one lies
//    on the other's bars (a part read or a misread).
// A two-dimensional code of other text is always another code, and codes side by
// side are two, however close.
bool sameCode(const ScanHit& a, const ScanHit& b);

// Folds a second find of a listed code into it: the text read over the larger
// part of the code is kept, and the outline of the two that holds more, when it
// holds more than `fuller` times the listed one. True when the listed code changed.
bool foldInto(ScanHit& listed, const ScanHit& again, double fuller);

}  // namespace barcodes
