#pragma once

#include <QImage>
#include <cstdint>

// Grey-world white balance: each channel is scaled so that its mean becomes the
// mean of the three channel means, then passes a gamma curve and a brightness
// offset, clamped to 0..255 and truncated.
namespace imaging::awb {

struct Params {
    double gamma = 1.0;            // curve exponent is 1 / gamma; 0.01..5.00
    int64_t brightnessOffset = 0;  // added after the curve; -100..100
};

// A new opaque picture; the source is not changed.
QImage apply(const QImage& source, const Params& params);

}  // namespace imaging::awb
