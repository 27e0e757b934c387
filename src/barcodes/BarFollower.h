#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "barcodes/SearchAreas.h"

// Following a linear code along its bars, row by row, from a row it was read on:
// how far its bars go, past a label stuck over its middle or white scratches
// across it, up to another code or the ground. Plain C++, no library code.
namespace barcodes {

// std::lround without its call, which the loops over samples spend much of their
// time in.
inline int nearest(double value) {
    return value >= 0 ? int(value + 0.5) : -int(0.5 - value);
}

// A row is followed only when it is this long.
constexpr int kShortestLine = 16;

// Where the reads of other codes lie along the rows of a plane, to tell a code
// stuck over another's bars from the end of those bars.
class OtherReads {
public:
    struct Read {
        double row, low, high;
        int key;
    };
    // Rows were read every `rowStep` rows. `partReads` holds pairs of keys (a, b)
    // where a read of `a` may be a part of a code of `b` (pairs sorted).
    OtherReads(std::vector<Read> reads, int rowStep,
               std::vector<std::pair<int, int>> partReads = {});

    // The stretches along `row` that codes of other keys than `key` cover, but
    // for part reads of `key`'s code, which lie on its own bars.
    void along(double row, int key, std::vector<std::pair<double, double>>& stretches) const;

    // Whether a code of another key than `key` was read within `reach` rows of
    // `row` from end to end of the stretch from `low` to `high`, give or take
    // `slack`: another code there, however like this one it looks (a copy of it
    // with a digit of its own). A part read of the code reaches one of its ends only.
    bool readOver(double row, int key, double reach, double low, double high, double slack) const;

    // Whether one code of another key was read across the whole stretch from
    // `low` to `high`, give or take `slack`, within `reach` rows of `row` on at
    // least half of the rows read there: a code as long or longer lies there (a
    // code printed there is read row after row, a misread of this code through a
    // sticker on a row or two).
    bool codeReadAcross(double row, int key, double reach, double low, double high,
                        double slack) const;

private:
    std::vector<Read> reads_;
    int rowStep_;
    std::vector<std::pair<int, int>> partReads_;
};

// Following a code along its bars from its middle row, both ways, row by row,
// each row slid along to where it matches best (a code turned a little more
// than its reads showed drifts along), window by window. The code goes on past
// rows that do not match it when they are plain (a white scratch) or when one
// of its ends still shows on them and all it lacks there is hidden by white or
// by another code read on those rows (a label stuck over its middle); it ends on
// the last row that matches. A code between copies of another never shows their
// ends beside it, so copies stay apart.
class BarFollower {
public:
    struct End {
        double offset = 0, slide = 0;
    };

    // The code's middle row is row `row` of `picture`, from `start` on for
    // `length` pixels; `key` is what was read there, `others` what else was read.
    // Each row is told dark from light at the middle row's halfway grey, or, `byWindow`,
    // window by window at the halfway grey of its own there: a blurred photo under
    // uneven light has bars on one row as light as the ground on another.
    BarFollower(const GreyPicture& picture, double start, double row, int length,
                const OtherReads& others, int key, bool byWindow = false);

    // False when there is nothing to follow: a row too short, or without contrast.
    bool valid() const { return valid_; }
    int middle() const { return middle_; }
    const std::vector<std::uint8_t>& darkBars() const { return darkBars_; }

    // Bars known to lean by `lean` pixels along per row down (the whole code
    // followed) are looked for there first: a part of the code, of few windows,
    // matches wholly without sliding until it matches too little.
    void setLean(double lean) { lean_ = lean; }

    // The last row going `direction` across the bars that still matches the code.
    End end(int direction);

private:
    bool sampleLine(int offset, std::vector<std::uint8_t>& samples, double slide = 0) const;
    bool sampleStretch(int offset, double slide, int from, int count,
                       std::vector<std::uint8_t>& samples) const;
    void findQuietZones();
    bool quietZonesShow(int offset, double slide);
    void darkOrLight(std::vector<std::uint8_t>& samples) const;
    size_t windowStart(int window) const;
    bool windowMatches(const std::vector<std::uint8_t>& line, int w) const;
    int matchedWindows() const;
    bool onTheWrongEnd(int offset, double slide) const;
    bool matchesCode(int offset, double slide, int matched);
    void findCovers(int offset, double slide);
    bool coveredAt(double from, double to) const;
    bool isPlain(double slide) const;
    // How a row that does not match the code may still lie on it.
    enum class Cover { None, BothEnds, OneEnd, OneEndUnderRead };
    Cover coverOf(int offset, double slide, bool underCover);

    const GreyPicture& picture_;
    double start_, row_;
    int length_;
    const OtherReads& others_;
    int key_;
    double nearOther_;  // rows
    double lean_ = 0;
    End followed_;  // how far the code was followed the other way, if it was
    std::vector<std::uint8_t> line_, best_, darkBars_, beside_;
    // Where the middle row is light just past each end of the code (its quiet
    // zone), from the code's first sample on; none where it is not.
    struct Quiet {
        int from = 0, count = 0;
    };
    Quiet quietBefore_, quietAfter_;
    std::vector<std::pair<double, double>> covers_;
    int middle_ = 128, windows_ = 0;
    int bothEnds_ = 0;  // the last row followed that showed both ends of the code
    bool byWindow_, valid_ = false;
};

}  // namespace barcodes
