#pragma once

#include <QImage>
#include <array>
#include <cstdint>

namespace imaging::operations {

// A 5x5 kernel of whole-number weights. Each colour channel of a pixel becomes
// Displacement plus the weighted sum of its 5x5 neighbourhood; unless
// ScaleFactor is exactly 1 that is multiplied by it and truncated toward zero;
// the result is held to 0..255 (never wrapped). Entry (x, y), at Matrix[x + 5 * y],
// weighs the neighbour x - 2 columns right of and y - 2 rows below the pixel,
// never mirrored; an entry of 255 or more weighs nothing (kNoWeight marks an
// empty cell). Written pixels are opaque; the two outermost rows and columns
// keep the source's pixels, so a picture under 5 pixels wide or high comes
// back unchanged.
struct MatrixFilter {
    static constexpr int64_t kNoWeight = 256;
    std::array<int64_t, 25> Matrix{};
    int64_t Displacement = 0;
    double ScaleFactor = 1.0;
};

QImage apply(const QImage& picture, const MatrixFilter& params);

}  // namespace imaging::operations
