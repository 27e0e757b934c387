#include "imaging/routines/Posterize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "imaging/PixelAccess.h"

namespace imaging::posterize {

int stepFor(int level) {
    level = std::clamp(level, 2, 256);
    return int(255.0 / (level - 1));
}

QImage apply(const QImage& source, int level) {
    const QImage src = asArgb32(source);
    if (src.isNull()) return {};
    const double step = stepFor(level);
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const double q = std::round(v / step);
        // The top step can land above 255 (255 at step 2 rounds up to 256):
        // white must stay white, so the value is clamped.
        table[v] = uint8_t(clampChannel((long long)(q * step)));
    }
    return mapRows(src, [&table](int, const QRgb* in, QRgb* line, int width) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            line[x] = 0xFF000000u | (uint32_t(table[(p >> 16) & 0xFF]) << 16) |
                      (uint32_t(table[(p >> 8) & 0xFF]) << 8) | table[p & 0xFF];
        }
    });
}

}  // namespace imaging::posterize
