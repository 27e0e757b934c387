#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"

// A hot loop marked so gets a copy for processors with wider vector units,
// chosen when the program starts.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VEXLO_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VEXLO_WIDE_VECTORS
#endif

// Small helpers shared by our pixel code.
namespace imaging {

inline int clampChannel(long long v) {
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

// Grey level of a pixel by Rec. 601 luma (0.299 R + 0.587 G + 0.114 B in
// 16-bit fixed point), rounded; alpha is ignored.
inline uint32_t greyLevel(QRgb p) {
    return (19595u * ((p >> 16) & 0xFF) + 38470u * ((p >> 8) & 0xFF) + 7471u * (p & 0xFF) +
            32768u) >>
           16;
}

// Whether an ARGB32 picture has a pixel that is not fully opaque.
bool hasTransparency(const QImage& picture);

// The byte of an ARGB32 pixel in memory that holds alpha.
constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// The bytes of an ARGB32 pixel a filter works on one by one: the colours, and
// alpha when `withAlpha` (an opaque picture's alpha is left at 255, not worked).
inline std::vector<int> channelBytes(bool withAlpha) {
    std::vector<int> bytes = {0, 1, 2, 3};
    if (!withAlpha) bytes.erase(bytes.begin() + kAlphaByte);
    return bytes;
}

// Rows of a picture `width` pixels wide that are worth a thread of their own
// (about a megapixel), for parallelFor.
inline int rowsPerThread(int width) {
    return std::max(1, (1 << 20) / std::max(width, 1));
}

// Row y of a picture's pixels.
inline const QRgb* rowOf(const uchar* bits, qsizetype bytesPerLine, int y) {
    return reinterpret_cast<const QRgb*>(bits + bytesPerLine * y);
}
inline QRgb* rowOf(uchar* bits, qsizetype bytesPerLine, int y) {
    return reinterpret_cast<QRgb*>(bits + bytesPerLine * y);
}

// One row of pixels as the R, G, B (and, with `alpha`, A) bytes files hold.
inline void packRgbRow(const QRgb* in, uchar* out, int width, bool alpha) {
    if (alpha) {
        for (int x = 0; x < width; ++x, out += 4) {
            const QRgb p = in[x];
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
            out[3] = uchar(p >> 24);
        }
    } else {
        for (int x = 0; x < width; ++x, out += 3) {
            const QRgb p = in[x];
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
        }
    }
}

// A new picture of the source's size whose rows rowWork(y, in, out, width)
// fills from the source's rows, bands of rows in parallel. `rowWork` must only
// read shared state.
template <class RowWork>
QImage mapRows(const QImage& argb, RowWork rowWork) {
    const int w = argb.width(), h = argb.height();
    QImage out = newPicture(argb.size());
    const uchar* inBits = argb.constBits();
    uchar* outBits = out.bits();
    const qsizetype inStride = argb.bytesPerLine(), outStride = out.bytesPerLine();
    parallelFor(
        h,
        [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                rowWork(y, rowOf(inBits, inStride, y), rowOf(outBits, outStride, y), w);
        },
        rowsPerThread(w));
    return out;
}

}  // namespace imaging
