#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Oil paint of brush size 0..20 (0 is the identity) and smoothness in hundredths.
struct OilPaint {
    int64_t OilBrushSize = 0;
    int64_t OilSmoothness = 0;
};

QImage apply(const QImage& picture, const OilPaint& params);

}  // namespace imaging::operations
