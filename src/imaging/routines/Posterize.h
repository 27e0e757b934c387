#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>

// Reduces every colour channel to evenly spaced steps of 255 / (level - 1),
// truncated to a whole step; each value goes to the nearest step.
namespace imaging::posterize {

// The step for a level (2..256; other levels are brought into that range).
int stepFor(int level);

// A new opaque picture; the source is not changed.
QImage apply(const QImage& source, int level);

// The level as its dialog hands it back.
struct Params {
    int64_t PosterizeLevel = 128;
};
inline QImage apply(const QImage& source, const Params& params) {
    return apply(source, int(std::clamp<int64_t>(params.PosterizeLevel, 2, 256)));
}

}  // namespace imaging::posterize
