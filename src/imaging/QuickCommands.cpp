/*
 * Flips, mirrors, turns, greys and frames pictures by working straight on 32-bit ARGB pixels. Each
 * function first takes its input through asArgb32, then fills a separate result, so no pixel is
 * read after being overwritten. Where the loops are spelled out here, the work is cut into ranges
 * of rows or bands for threads; these need no locks, because no two ranges write the same pixel.
 * The raw source pointers point into the local converted image, which has to stay alive until the
 * parallel work is done.
 */
#include "imaging/QuickCommands.h"

#include <algorithm>
#include <stdexcept>

#include "imaging/MagickSafety.h"
#include "imaging/PixelAccess.h"

namespace imaging {

QImage flipVertical(const QImage& picture) {
    const QImage in = asArgb32(picture);
    const int h = in.height();
    // Counts the pixels alone, 4 bytes each. The strides are asked of each image separately, since
    // a row may take more bytes than its pixels and the two images need not agree.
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
    // Width and height change places, so a 300 x 200 picture gives a 200 x 300 result.
    QImage out = newPicture(QSize(h, w));
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();
    // Rounded up so that a last, shorter band is kept: 100 rows give (100 + 63) / 64 = 2 bands,
    // rows 0 to 63 and 64 to 99. Threads share out bands of source rows; a source row becomes one
    // output column, so different bands write to the same output rows but never to the same pixel.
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
                            // The target gets the source's width and height, not the output's, and
                            // must give each source pixel a place of its own within the h x w
                            // result; nothing checks the point.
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
    // The remainder of a negative number is negative or zero in C++, so 4 is added before the
    // second remainder: -1 gives -1, then 3, which is one turn anticlockwise.
    switch (((quarterTurns % 4) + 4) % 4) {
        case 1:  // clockwise: the left column becomes the top row
            // With h = 200 the top left pixel (0, 0) goes to (199, 0), the top right corner, and
            // (0, 199) goes to (0, 0).
            return transposeTurn(in, [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); });
        case 2: {
            const uchar* src = in.constBits();
            const qsizetype stride = in.bytesPerLine();
            const int last = in.height() - 1;
            // A half turn reverses the order of the rows and the pixels within each. The row
            // handed in is ignored, because output row y needs source row last - y, fetched
            // through the captured pointer.
            return mapRows(in, [=](int y, const QRgb*, QRgb* out, int w) {
                const QRgb* from = rowOf(src, stride, last - y);
                std::reverse_copy(from, from + w, out);
            });
        }
        case 3:
            // With w = 300 the top left pixel goes to (0, 299), the bottom left corner, and the
            // top right pixel to (0, 0).
            return transposeTurn(in, [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); });
        default:
            // A deep copy, so the result shares no pixel memory with the picture passed in.
            return in.copy();
    }
}

QImage greyByLightness(const QImage& picture) {
    return mapRows(asArgb32(picture), [](int, const QRgb* in, QRgb* out, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The added 1 rounds halves up: (10, 20, 25) gives (25 + 10 + 1) >> 1 = 18. White
            // gives 511 >> 1 = 255, so the value always fits its byte.
            const uint32_t l = (std::max({r, g, b}) + std::min({r, g, b}) + 1) >> 1;
            out[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
        }
    });
}

namespace {

// The frame's five shades of the matte colour, worked out in GraphicsMagick's
// 16-bit samples: lighter ones mixed with white, darker ones scaled down.
struct FrameShades {
    QRgb matte, highlight, accentuate, shadow, trough;
};

// With `alpha` set the two lighter shades also become partly transparent, since opacity goes
// through the same mix as the colours; without it all five are opaque.
FrameShades frameShades(QRgb colour, bool alpha) {
    constexpr uint32_t kMax = 65535;
    auto lighter = [](uint32_t v, uint32_t f) {
        return uint32_t((double(v) * (kMax - f) + double(kMax) * f) / kMax + 0.5);
    };
    auto darker = [](uint32_t v, uint32_t f) { return uint32_t(double(v) * f / kMax + 0.5); };
    auto shade = [&](auto mix, uint32_t level) {
        // Times 257 stretches 0..255 exactly onto 0..65535, and `byte` rounds back. A channel of
        // 100 becomes 176 at the lighter level 125 and 53 at the darker level 135.
        const uint32_t f = level * 257u;
        const auto byte = [](uint32_t q) { return (q + 128u) / 257u; };
        // Here 0 means opaque. The lighter mix turns 0 into f, so level 125 leaves an alpha of 255
        // - 125 = 130; the darker mix keeps 0 and so alpha 255.
        const uint32_t opacity = mix(0u, f);  // the matte colour itself is opaque
        const uint32_t a = alpha ? 255u - byte(opacity) : 255u;
        return (a << 24) | (byte(mix(qRed(colour) * 257u, f)) << 16) |
               (byte(mix(qGreen(colour) * 257u, f)) << 8) | byte(mix(qBlue(colour) * 257u, f));
    };
    return {(colour | 0xFF000000u), shade(lighter, 125), shade(lighter, 80), shade(darker, 135),
            shade(darker, 110)};
}

}  // namespace

QImage addFrame(const QImage& picture, int width, int inner, int outer, QRgb colour) {
    const QImage in = asArgb32(picture);
    const int w = in.width(), h = in.height();
    if (width < 0 || inner < 0 || outer < 0 || inner + outer > width)
        throw std::invalid_argument("The bevels may not be wider together than the border.");
    // Widened to 64 bits before doubling the border, so that the size is judged on its true value
    // and narrowed to int only after passing.
    const int64_t W64 = w + int64_t(2) * width, H64 = h + int64_t(2) * width;
    if (W64 * H64 > kMaxPicturePixels)
        throw std::runtime_error("The picture with its border would be too large.");
    const int W = int(W64), H = int(H64);
    const FrameShades s = frameShades(colour, hasTransparency(in));
    const int plain = width - inner - outer;  // the flat part between the bevels
    QImage out = newPicture(QSize(W, H));
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();

    // The shade of frame pixel (x, y); the picture's own area is never asked.
    auto shadeAt = [&](int x, int y) -> QRgb {
        // With W = 10, row 1 has highlight at x = 0, accentuate from 1 to 8 and shadow at 9; each
        // row further down gives one more pixel to either side. Top and bottom are tested before
        // the sides so that they decide the corners.
        if (y < outer) {  // the outer bevel's top, its ends cut at 45 degrees
            if (x < y) return s.highlight;
            return x < W - y ? s.accentuate : s.shadow;
        }
        if (y >= H - outer) {
            const int d = H - 1 - y;
            if (x < d) return s.highlight;
            return x < W - d ? s.trough : s.shadow;
        }
        if (x < outer) return s.highlight;
        if (x >= W - outer) return s.shadow;
        const int innerLeft = outer + plain, innerRight = W - outer - plain;
        const int innerTop = outer + plain, innerBottom = H - outer - plain;
        // The inner bevel begins at width - inner: for a border of 10 with bevels of 3 and 3, the
        // flat part covers 3 to 6 and the bevel 7 to 9.
        if (x < innerLeft || x >= innerRight || y < innerTop || y >= innerBottom) return s.matte;
        const int ix = x - innerLeft, iw = innerRight - innerLeft;
        if (y < innerTop + inner) {  // the inner bevel's top: in shadow, lit at its right end
            const int d = y - innerTop;
            if (ix < d) return s.shadow;
            return ix < iw - d ? s.trough : s.highlight;
        }
        if (y >= innerBottom - inner) {
            const int d = innerBottom - 1 - y;
            if (ix < d) return s.shadow;
            return ix < iw - d ? s.accentuate : s.highlight;
        }
        // Only the inner bevel's sides are left here, so one comparison tells left from right.
        return x < innerLeft + inner ? s.shadow : s.highlight;
    };

    parallelFor(
        H,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                QRgb* row = rowOf(dst, outStride, y);
                const bool pictureRow = y >= width && y < width + h;
                for (int x = 0; x < W; ++x) {
                    if (pictureRow && x == width) {
                        std::copy_n(rowOf(src, inStride, y - width), w, row + x);
                        // The loop's own ++x then lands on the first border pixel to the right of
                        // the picture.
                        x += w - 1;
                        continue;
                    }
                    row[x] = shadeAt(x, y);
                }
            }
        },
        rowsPerThread(W));
    return out;
}

}  // namespace imaging
