#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Brightness, then contrast on its result; each value is a thousandth of the
// effect (brightness -500..500, contrast -600..600 from the dialog).
struct BrightnessContrast {
    int64_t BrightnessValue = 0;
    int64_t ContrastValue = 50;
};

QImage apply(const QImage& picture, const BrightnessContrast& params);

}  // namespace imaging::operations
