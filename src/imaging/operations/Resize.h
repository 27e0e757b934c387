#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

namespace imaging::operations {

// GraphicsMagick resize to width x height (each 1..32767). Filter 0 lets
// GraphicsMagick choose; 1 Lanczos, 2 Cubic, 3 Box, 4 Triangle, 5 Gaussian.
// AspectRatio true: exactly this size, the aspect ratio NOT kept; false: the
// largest size of the same aspect ratio within width x height.
struct Resize {
    int64_t width = 0;
    int64_t height = 0;
    int64_t ImageResizeFilter = 0;
    bool AspectRatio = false;
};

QImage apply(const QImage& picture, const Resize& params);

// Why resizing a picture of `picture`'s size with these sides (each 1..32767)
// cannot be done: the result would have too many pixels. Empty when it can.
QString resizeSizeRefusal(QSize picture, const Resize& params);

}  // namespace imaging::operations
