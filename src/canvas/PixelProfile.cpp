/*
 * Samples a picture's luminance along one row or column, one double per pixel.
 */
#include "canvas/PixelProfile.h"

std::vector<double> rowProfile(const QImage& picture, int64_t row) {
    std::vector<double> profile;
    // The test runs on the 64-bit index, so the later cast to int cannot cut it: 4294967296 is
    // refused, not read as row 0.
    if (picture.isNull() || row < 0 || row >= picture.height()) return profile;
    profile.reserve(size_t(picture.width()));
    for (int x = 0; x < picture.width(); ++x)
        profile.push_back(pixelLuminance(picture.pixel(x, int(row))));
    return profile;
}

std::vector<double> columnProfile(const QImage& picture, int64_t column) {
    std::vector<double> profile;
    if (picture.isNull() || column < 0 || column >= picture.width()) return profile;
    profile.reserve(size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        profile.push_back(pixelLuminance(picture.pixel(int(column), y)));
    return profile;
}
