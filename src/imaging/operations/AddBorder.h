#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// A frame of BorderWidth pixels (1..32767) on every side in the colour
// BorderRed/Green/Blue (0..255 each), with an inner and an outer bevel that
// together fit in the width.
struct AddBorder {
    int64_t BorderWidth = 0;
    int64_t BorderInnerBevel = 0;
    int64_t BorderOuterBevel = 0;
    int64_t BorderRed = 0, BorderGreen = 0, BorderBlue = 0;
};

QImage apply(const QImage& picture, const AddBorder& params);

}  // namespace imaging::operations
