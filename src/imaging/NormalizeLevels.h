#pragma once

#include <QImage>
#include <array>
#include <cstdint>

// Normalize in our own pixel code: each channel stretched so that its darkest
// and brightest 0.1 % of pixels become black and white, exactly as
// GraphicsMagick's normalize does it on our 8-bit samples (its 16-bit levels,
// its bounds search and its fallbacks included), without the trip to its
// 16-bit pixels and back.
namespace imaging {

// Where each 8-bit level of a channel lands, as a 16-bit sample (what
// GraphicsMagick holds before the result is rounded back to 8 bits). A channel
// that is left alone maps v to v * 257. Alpha is stretched as well when the
// picture has a pixel that is not fully opaque, and kept otherwise.
struct NormalizeCurves {
    std::array<uint16_t, 256> red{}, green{}, blue{}, alpha{};
    bool transparent = false;  // a pixel is not fully opaque
};

// The curves for `argb` (Format_ARGB32).
NormalizeCurves normalizeCurves(const QImage& argb);

// The curves for the grey of `argb` (greyLevel of each pixel in red, green and
// blue, alpha kept), without making the grey picture.
NormalizeCurves normalizeGreyCurves(const QImage& argb);

// A 16-bit sample back to the nearest 8-bit level.
inline uint32_t levelOf16(uint32_t q) {
    return (q + 128u) / 257u;
}

// The normalized picture (Format_ARGB32).
QImage normalizeLevels(const QImage& picture);

}  // namespace imaging
