#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// Luminance of a pixel, 0.3 R + 0.59 G + 0.11 B summed in that order; alpha is ignored.
inline double pixelLuminance(QRgb c) {
    return 0.3 * qRed(c) + 0.59 * qGreen(c) + 0.11 * qBlue(c);
}

// The luminance of each pixel of one row (left to right) or one column (top to
// bottom) of `picture`. Empty for a null picture or an index outside it.
std::vector<double> rowProfile(const QImage& picture, int64_t row);
std::vector<double> columnProfile(const QImage& picture, int64_t column);
