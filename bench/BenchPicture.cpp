/*
 * Fills one ARGB32 picture on the first call and returns that same object ever after; the fixed
 * seed makes its pixels identical from run to run.
 */
#include "BenchPicture.h"

#include <cmath>
#include <cstdint>

const QImage& benchPicture() {
    static const QImage picture = [] {
        QImage image(6000, 4000, QImage::Format_ARGB32);
        uint32_t seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The top four bits, 0 to 15, become -8 to 7; masking wraps, so red at x = 0 with
                // -8 is 248.
                const int noise = int(seed >> 28) - 8;
                const int r = (x * 255 / 6000 + noise) & 255;
                const int g = (y * 255 / 4000 + noise) & 255;
                const int b = int(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013)) & 255;
                line[x] = qRgba(r, g, b, 255);
            }
        }
        return image;
    }();
    return picture;
}
