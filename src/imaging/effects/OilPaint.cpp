// Oil paint with a histogram of intensity classes that slides along each row.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "imaging/effects/Effects.h"
#include "imaging/effects/Parallel.h"

namespace imaging::effects {

QImage apply(const QImage& picture, const OilPaint& p) {
    if (p.brushSize < 0 || p.brushSize > 20)
        throw std::invalid_argument("The brush size must lie within 0 to 20.");
    if (!std::isfinite(p.smoothness) || p.smoothness < 0 || p.smoothness > 1)
        throw std::invalid_argument("The smoothness must lie within 0 to 1.");
    const QImage src = asArgb32(picture);
    if (p.brushSize == 0 || src.isNull()) return src.copy();
    // classes = 2 + round(62 * (1 - smoothness)); class = intensity * classes / 256,
    // intensity = (R + G + B) / 3; out = mean colour of the fullest class in the window
    const int classes = 2 + int(std::lround(62.0 * (1.0 - p.smoothness)));
    const int w = src.width(), h = src.height(), r = p.brushSize;

    // Class of every pixel, computed once.
    std::vector<uint8_t> cls(size_t(w) * size_t(h));
    parallelFor(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            uint8_t* c = cls.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const QRgb v = line[x];
                const int sum = qRed(v) + qGreen(v) + qBlue(v);
                c[x] = uint8_t(sum * classes / 768);
            }
        }
    });

    QImage out = newPicture(src.size());
    uint8_t* outBits = out.bits();
    const ptrdiff_t stride = out.bytesPerLine();
    parallelFor(h, [&](int y0, int y1) {
        const size_t bins = size_t(classes);
        std::vector<int> count(bins), sumR(bins), sumG(bins), sumB(bins);
        for (int y = y0; y < y1; ++y) {
            const int ya = std::max(0, y - r), yb = std::min(h - 1, y + r);
            std::fill(count.begin(), count.end(), 0);
            std::fill(sumR.begin(), sumR.end(), 0);
            std::fill(sumG.begin(), sumG.end(), 0);
            std::fill(sumB.begin(), sumB.end(), 0);
            auto column = [&](int x, int sign) {
                for (int yy = ya; yy <= yb; ++yy) {
                    const QRgb v = reinterpret_cast<const QRgb*>(src.constScanLine(yy))[x];
                    const int c = cls[size_t(yy) * size_t(w) + size_t(x)];
                    count[size_t(c)] += sign;
                    sumR[size_t(c)] += sign * qRed(v);
                    sumG[size_t(c)] += sign * qGreen(v);
                    sumB[size_t(c)] += sign * qBlue(v);
                }
            };
            // The window is cut at the picture's edges.
            for (int x = 0; x <= std::min(w - 1, r); ++x) column(x, +1);
            auto* o = reinterpret_cast<QRgb*>(outBits + y * stride);
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                size_t best = 0;
                for (size_t c = 1; c < size_t(classes); ++c)
                    if (count[c] > count[best]) best = c;
                const int n = count[best];
                o[x] = (in[x] & 0xFF000000u) | uint32_t((sumR[best] + n / 2) / n) << 16 |
                       uint32_t((sumG[best] + n / 2) / n) << 8 | uint32_t((sumB[best] + n / 2) / n);
                if (x - r >= 0) column(x - r, -1);
                if (x + r + 1 < w) column(x + r + 1, +1);
            }
        }
    });
    return out;
}

}  // namespace imaging::effects
