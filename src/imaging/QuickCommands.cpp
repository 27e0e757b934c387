#include "imaging/QuickCommands.h"

#include <algorithm>

#include "imaging/PixelAccess.h"

namespace imaging {

QImage flipVertical(const QImage& picture) {
    const QImage in = asArgb32(picture);
    const int h = in.height();
    const size_t rowBytes = size_t(in.width()) * 4;
    QImage out = newPicture(in.size());
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();
    parallelFor(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::copy_n(src + inStride * (h - 1 - y), rowBytes, dst + outStride * y);
        },
        rowsPerThread(in.width()));
    return out;
}

QImage flipHorizontal(const QImage& picture) {
    return mapRows(asArgb32(picture), [](int, const QRgb* in, QRgb* out, int w) {
        std::reverse_copy(in, in + w, out);
    });
}

namespace {

// Square tiles keep both the rows read and the columns written in the cache.
constexpr int kTile = 64;

// out(tx(x, y), ty(x, y)) = in(x, y) for a quarter or three-quarter turn.
template <class Target>
QImage transposeTurn(const QImage& in, Target target) {
    const int w = in.width(), h = in.height();
    QImage out = newPicture(QSize(h, w));
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();
    const int bands = (h + kTile - 1) / kTile;
    parallelFor(
        bands,
        [&](int b0, int b1) {
            for (int band = b0; band < b1; ++band) {
                const int y0 = band * kTile, y1 = std::min(h, y0 + kTile);
                for (int x0 = 0; x0 < w; x0 += kTile) {
                    const int x1 = std::min(w, x0 + kTile);
                    for (int y = y0; y < y1; ++y) {
                        const QRgb* row = rowOf(src, inStride, y);
                        for (int x = x0; x < x1; ++x) {
                            const QPoint t = target(x, y, w, h);
                            rowOf(dst, outStride, t.y())[t.x()] = row[x];
                        }
                    }
                }
            }
        },
        std::max(1, rowsPerThread(w) / kTile));
    return out;
}

}  // namespace

QImage rotateQuarterTurns(const QImage& picture, int quarterTurns) {
    const QImage in = asArgb32(picture);
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:  // clockwise: the left column becomes the top row
            return transposeTurn(in, [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); });
        case 2: {
            const uchar* src = in.constBits();
            const qsizetype stride = in.bytesPerLine();
            const int last = in.height() - 1;
            return mapRows(in, [=](int y, const QRgb*, QRgb* out, int w) {
                const QRgb* from = rowOf(src, stride, last - y);
                std::reverse_copy(from, from + w, out);
            });
        }
        case 3:
            return transposeTurn(in, [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); });
        default:
            return in.copy();
    }
}

QImage greyByLightness(const QImage& picture) {
    return mapRows(asArgb32(picture), [](int, const QRgb* in, QRgb* out, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const uint32_t l = (std::max({r, g, b}) + std::min({r, g, b}) + 1) >> 1;
            out[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
        }
    });
}

}  // namespace imaging
