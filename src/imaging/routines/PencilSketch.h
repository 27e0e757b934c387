#pragma once

#include <QImage>
#include <cstdint>

// Pencil drawing: the colour dodge of the grey picture by its inverted, blurred
// copy (flat areas white, edges dark), and its blend with the picture's colours.
namespace imaging::pencil {

// The blur radius used for a picture of this width.
inline int blurRadiusFor(int width) {
    return width <= 800 ? 5 : 8;
}

// Colour dodge of a grey value by a blurred-negative value.
inline int dodge(int grey, int blurredNegative) {
    if (blurredNegative >= 255) return 255;
    const double v = (grey * 255) / double(255 - blurredNegative);
    return v >= 255.0 ? 255 : int(v);
}

// The grey drawing of a picture (opaque, same size).
QImage sketch(const QImage& source);

// The drawing blended with a colour picture of the same size at `weight`
// (1.5..9.0); every channel is clamped to 0..255.
QImage blendWithColor(const QImage& drawing, const QImage& colour, double weight);

// sketch() then blendWithColor() with the source's own colours.
QImage applyColor(const QImage& source, double weight);

// The colour drawing's weight as its dialog hands it back.
struct ColorParams {
    double PencilColorWeight = 6.0;
};
inline QImage apply(const QImage& source, const ColorParams& params) {
    return applyColor(source, params.PencilColorWeight);
}

// The two building blocks of sketch() (one byte per pixel, rows packed):
// grey value of each pixel (0.299 R + 0.587 G + 0.114 B, rounded)...
void greyPlane(const QImage& argb, uint8_t* grey);
// ...and a Gaussian blur of such a plane, kernel radius `radius`, edges repeated.
void gaussianBlurPlane(const uint8_t* in, uint8_t* out, int width, int height, int radius);

}  // namespace imaging::pencil
