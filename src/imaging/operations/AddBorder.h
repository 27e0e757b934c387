#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

namespace imaging::operations {

// A frame of BorderWidth pixels (0..32767; 0 leaves the picture as it is) on
// every side in the colour BorderRed/Green/Blue (0..255 each), with an inner
// and an outer bevel that together fit in the width.
struct AddBorder {
    int64_t BorderWidth = 0;
    int64_t BorderInnerBevel = 0;
    int64_t BorderOuterBevel = 0;
    int64_t BorderRed = 0, BorderGreen = 0, BorderBlue = 0;
};

QImage apply(const QImage& picture, const AddBorder& params);

// Why a picture of `picture`'s size cannot take a border `width` pixels wide
// (0 or more): the result would be too large. Empty when it can.
QString borderSizeRefusal(QSize picture, int64_t width);

}  // namespace imaging::operations
