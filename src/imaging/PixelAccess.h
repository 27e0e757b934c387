#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/Progress.h"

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

// The picture cut into tiles of at most tileWidth x tileHeight pixels, row
// after row, for work done a tile at a time in the core's own cache.
class TileGrid {
public:
    TileGrid(QSize picture, int tileWidth, int tileHeight)
        : picture_(picture),
          tileWidth_(tileWidth),
          tileHeight_(tileHeight),
          across_((picture.width() + tileWidth - 1) / tileWidth),
          down_((picture.height() + tileHeight - 1) / tileHeight) {}
    int count() const { return across_ * down_; }
    QRect tile(int index) const {
        const int x0 = index % across_ * tileWidth_, y0 = index / across_ * tileHeight_;
        return QRect(QPoint(x0, y0), QPoint(std::min(picture_.width(), x0 + tileWidth_) - 1,
                                            std::min(picture_.height(), y0 + tileHeight_) - 1));
    }

private:
    QSize picture_;
    int tileWidth_, tileHeight_, across_, down_;
};

// One channel of a filter's ARGB32 source and of the picture it makes.
struct ChannelPlanes {
    const uchar* in;
    qsizetype inStride;
    uchar* out;
    qsizetype outStride;
    int width, height;
    int byte;  // the channel's byte within a pixel
};

// A new picture made from `argb` channel by channel: tileWork(channel, tile)
// writes the channel's bytes of the new pixels in `tile`, each channel's tiles
// in parallel. Alpha is a channel only when `argb` has transparency; else the
// new picture is opaque. Progress steps are the channels.
template <class TileWork>
QImage filterChannelsByTiles(const QImage& argb, QSize tileSize, Progress* progress,
                             TileWork tileWork) {
    QImage out = newPicture(argb.size());
    const bool transparent = hasTransparency(argb);
    const std::vector<int> channels = channelBytes(transparent);
    const TileGrid grid(argb.size(), tileSize.width(), tileSize.height());
    const int steps = int(channels.size());
    for (int step = 0; step < steps; ++step) {
        if (progress) progress->beginStep(step + 1, steps);
        const ChannelPlanes channel{argb.constBits(),      argb.bytesPerLine(), out.bits(),
                                    out.bytesPerLine(),    argb.width(),        argb.height(),
                                    channels[size_t(step)]};
        // An opaque picture's alpha is set with its first channel, the tile still in cache.
        const bool setOpaque = !transparent && step == 0;
        parallelFor(
            grid.count(),
            [&](int begin, int end) {
                for (int index = begin; index < end; ++index) {
                    const QRect tile = grid.tile(index);
                    tileWork(channel, tile);
                    if (!setOpaque) continue;
                    for (int y = tile.top(); y <= tile.bottom(); ++y) {
                        uchar* row = channel.out + channel.outStride * y + 4 * tile.left();
                        for (int i = 0; i < tile.width(); ++i) row[4 * i + kAlphaByte] = 255;
                    }
                }
            },
            1);
    }
    return out;
}

}  // namespace imaging
