#pragma once

#include <QImage>
#include <array>
#include <cstdint>

namespace imaging::operations {

// Two bytes of a levels range, Minimum at or below Maximum.
struct UInt8Range {
    uint8_t Minimum = 0;
    uint8_t Maximum = 255;
    bool operator==(const UInt8Range& o) const {
        return Minimum == o.Minimum && Maximum == o.Maximum;
    }
    bool operator!=(const UInt8Range& o) const { return !(*this == o); }
};

// The levels dialog's ranges: each channel's input range is spread over its
// output range. Full ranges leave the picture as it is; equal input bounds make
// a step.
struct Levels {
    UInt8Range InRangeRed, InRangeGreen, InRangeBlue;
    UInt8Range OutRangeRed, OutRangeGreen, OutRangeBlue;
};

QImage apply(const QImage& picture, const Levels& params);

// The counts of one channel's 256 levels; Maximum is the largest count, the
// one that gets a full bar (0 only when every count is 0).
struct ChannelHistogram {
    std::array<uint64_t, 256> counts{};
    uint64_t Maximum = 0;
    uint64_t Value(int level) const { return counts[size_t(level)]; }
};

// What the levels dialog shows: the three channels together and each alone.
struct LevelsHistograms {
    ChannelHistogram RGBHistogram, RedHistogram, GreenHistogram, BlueHistogram;
};

LevelsHistograms CreateHistograms(const QImage& picture);

}  // namespace imaging::operations
