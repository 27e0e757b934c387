// Oil paint with a histogram of intensity classes that slides along each row.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/effects/Effects.h"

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
    parallelFor(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                uint8_t* c = cls.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x) {
                    const QRgb v = line[x];
                    const int sum = qRed(v) + qGreen(v) + qBlue(v);
                    c[x] = uint8_t(sum * classes / 768);
                }
            }
        },
        rowsPerThread(w));

    QImage out = newPicture(src.size());
    uint8_t* outBits = out.bits();
    const ptrdiff_t stride = out.bytesPerLine();
    // The histogram of the window: count and colour sums of each intensity class.
    struct Sums {
        int r, g, b;
    };
    parallelFor(
        h,
        [&](int y0, int y1) {
            std::vector<int> count(static_cast<size_t>(classes));
            std::vector<Sums> sums(static_cast<size_t>(classes));
            std::vector<const QRgb*> rows;
            std::vector<const uint8_t*> classRows;
            // The fullest class, the first of equals.
            auto fullest = [&] {
                int best = 0;
                for (int k = 1; k < classes; ++k)
                    if (count[size_t(k)] > count[size_t(best)]) best = k;
                return best;
            };
            auto add = [&](int x) {
                for (size_t k = 0; k < rows.size(); ++k) {
                    const QRgb v = rows[k][x];
                    const size_t c = classRows[k][x];
                    ++count[c];
                    sums[c].r += qRed(v);
                    sums[c].g += qGreen(v);
                    sums[c].b += qBlue(v);
                }
            };
            auto remove = [&](int x) {
                for (size_t k = 0; k < rows.size(); ++k) {
                    const QRgb v = rows[k][x];
                    const size_t c = classRows[k][x];
                    --count[c];
                    sums[c].r -= qRed(v);
                    sums[c].g -= qGreen(v);
                    sums[c].b -= qBlue(v);
                }
            };
            for (int y = y0; y < y1; ++y) {
                // The window is cut at the picture's edges.
                const int ya = std::max(0, y - r), yb = std::min(h - 1, y + r);
                rows.clear();
                classRows.clear();
                for (int yy = ya; yy <= yb; ++yy) {
                    rows.push_back(reinterpret_cast<const QRgb*>(src.constScanLine(yy)));
                    classRows.push_back(cls.data() + size_t(yy) * size_t(w));
                }
                std::fill(count.begin(), count.end(), 0);
                std::fill(sums.begin(), sums.end(), Sums{0, 0, 0});
                for (int x = 0; x <= std::min(w - 1, r); ++x) add(x);
                int best = fullest();
                auto* o = reinterpret_cast<QRgb*>(outBits + y * stride);
                const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                for (int x = 0; x < w; ++x) {
                    const int n = count[size_t(best)], half = n / 2;
                    const Sums& s = sums[size_t(best)];
                    o[x] = (in[x] & 0xFF000000u) | uint32_t((s.r + half) / n) << 16 |
                           uint32_t((s.g + half) / n) << 8 | uint32_t((s.b + half) / n);
                    // Slide the window one column. Unless the leader lost pixels,
                    // only a class of the column coming in can take the lead.
                    if (x - r >= 0) remove(x - r);
                    if (x + r + 1 >= w) {
                        if (count[size_t(best)] < n) best = fullest();
                        continue;
                    }
                    add(x + r + 1);
                    if (count[size_t(best)] < n) {
                        best = fullest();
                        continue;
                    }
                    for (size_t k = 0; k < rows.size(); ++k) {
                        const int c = classRows[k][x + r + 1];
                        const int nc = count[size_t(c)], nb = count[size_t(best)];
                        if (nc > nb || (nc == nb && c < best)) best = c;
                    }
                }
            }
        },
        // Many times a point effect's work per pixel, but a thread still costs
        // more than a small picture (a dialog's preview) takes on its own.
        std::max(1, rowsPerThread(w) / 32));
    return out;
}

}  // namespace imaging::effects
