#pragma once

#include <QImage>

// The cheap image commands in our own pixel code. Each gives exactly the
// pixels GraphicsMagick's operation gives on our picture (its flip, flop,
// rotate by right angles and modulate to no saturation), without the
// conversion to its 16-bit pixels and back, which took longer than the work.
namespace imaging {

// Top row to the bottom (GraphicsMagick's flip).
QImage flipVertical(const QImage& picture);

// Left column to the right (GraphicsMagick's flop).
QImage flipHorizontal(const QImage& picture);

// Turned clockwise by `quarterTurns` right angles (any integer; 4 is a copy).
QImage rotateQuarterTurns(const QImage& picture, int quarterTurns);

// Grey by HSL lightness, (max + min) / 2 of red, green and blue rounded up:
// what GraphicsMagick's modulate(100, 0, 100) makes of 8-bit samples. Alpha
// is kept.
QImage greyByLightness(const QImage& picture);

// A frame `width` pixels wide on every side in `colour` (its alpha ignored),
// with an outer and an inner bevel (`outer + inner <= width`) lit from the top
// left: GraphicsMagick's frame with that matte colour.
QImage addFrame(const QImage& picture, int width, int inner, int outer, QRgb colour);

}  // namespace imaging
