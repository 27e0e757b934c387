// Crimmins' speckle reduction as GraphicsMagick runs it: on each channel, for
// each of four directions, four hulls (raising towards the neighbour on one
// side, then the other, then lowering the same way back), each hull two passes
// over the whole channel, the samples beyond the edges zero. GraphicsMagick
// steps its 16-bit samples by 257 (one 8-bit level) where a neighbour lies 514
// (two levels) beyond: on our samples, scaled by 257, that is the same rule on
// the 8-bit levels, and no step leaves 0..255. It works on opacity
// (255 - alpha), so the frame around is opaque.
//
// A pass looks one sample away, so the 32 passes reach 32 samples: each tile
// of the picture is worked whole in the core's own cache, from its samples and
// 32 more on each side, instead of 32 trips over the channel through memory.
#include "imaging/operations/Despeckle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/PixelAccess.h"

namespace imaging::operations {

namespace {

constexpr int kPasses = 32;
constexpr int kTileSide = 256;

using Bytes = uint8_t __attribute__((vector_size(16)));

inline Bytes load(const uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A neighbour at least two levels higher (lower) raises (lowers) a sample by one.
// The masks are -1 where the rule holds: subtracting one adds one.
inline Bytes towards(Bytes v, Bytes r, bool raise) {
    if (raise) return v - Bytes((r > v) & ((r - v) > 1));
    return v + Bytes((r < v) & ((v - r) > 1));
}
inline int towards(int v, int r, bool raise) {
    if (raise) return v + (r >= v + 2);
    return v - (r <= v - 2);
}
// The second pass: as above by the neighbour `s` on one side, and only where the
// neighbour `r` on the other side lies beyond the sample as well.
inline Bytes between(Bytes v, Bytes r, Bytes s, bool raise) {
    if (raise) return v - Bytes((s > v) & ((s - v) > 1) & (r > v));
    return v + Bytes((s < v) & ((v - s) > 1) & (r < v));
}
inline int between(int v, int r, int s, bool raise) {
    if (raise) return v + (s >= v + 2 && r > v);
    return v - (s <= v - 2 && r < v);
}

// One channel of a tile and the samples around it, as far as the passes reach
// or to the zero frame just beyond the picture's edge, in two buffers the
// passes go back and forth between.
class TileSamples {
public:
    TileSamples(int width, int height, QRect tile)
        : width_(width),
          height_(height),
          left_(std::max(tile.left() - kPasses, -1)),
          top_(std::max(tile.top() - kPasses, -1)),
          right_(std::min(tile.right() + 1 + kPasses, width + 1)),
          bottom_(std::min(tile.bottom() + 1 + kPasses, height + 1)),
          stride_(right_ - left_),
          f_(size_t(stride_) * size_t(bottom_ - top_), 0),
          g_(f_) {}

    uint8_t* f(int x, int y) { return f_.data() + index(x, y); }
    uint8_t* g(int x, int y) { return g_.data() + index(x, y); }
    ptrdiff_t offset(int dx, int dy) const { return dy * stride_ + dx; }

    // The samples that pass `done` (counted from 1) computes correctly: those
    // whose reach of `done` samples lies within the buffers or meets the frame.
    QRect validAfter(int done) const {
        const int x0 = left_ < 0 ? 0 : left_ + done, y0 = top_ < 0 ? 0 : top_ + done;
        const int x1 = right_ > width_ ? width_ : right_ - done;
        const int y1 = bottom_ > height_ ? height_ : bottom_ - done;
        return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
    }
    // Every sample of the picture in the buffers.
    QRect inPicture() const { return validAfter(0); }

private:
    ptrdiff_t index(int x, int y) const { return ptrdiff_t(y - top_) * stride_ + (x - left_); }

    int width_, height_, left_, top_, right_, bottom_;
    ptrdiff_t stride_;
    std::vector<uint8_t> f_, g_;
};

// One pass over `area`: each sample becomes rule(sample, neighbour at +offset,
// neighbour at -offset), whole vectors where the row allows.
template <class Rule>
void pass(TileSamples& t, bool intoG, QRect area, ptrdiff_t offset, Rule rule) {
    const int n = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* in = intoG ? t.f(area.left(), y) : t.g(area.left(), y);
        uint8_t* out = intoG ? t.g(area.left(), y) : t.f(area.left(), y);
        int x = 0;
        for (; x + 16 <= n; x += 16) {
            const Bytes v = rule(load(in + x), load(in + x + offset), load(in + x - offset));
            std::memcpy(out + x, &v, sizeof v);
        }
        for (; x < n; ++x)
            out[x] = uint8_t(rule(int(in[x]), int(in[x + offset]), int(in[x - offset])));
    }
}

// The 32 passes on a tile's samples: a hull goes from f into g by the neighbour
// at `offset`, then back into f by the neighbours at `offset` on both sides.
void despeckleSamples(TileSamples& t) {
    static const int kDx[4] = {0, 1, 1, -1};
    static const int kDy[4] = {1, 0, 1, 1};
    int done = 0;
    const auto hull = [&](ptrdiff_t offset, bool raise) {
        pass(t, true, t.validAfter(++done), offset,
             [raise](auto v, auto r, auto) { return towards(v, r, raise); });
        pass(t, false, t.validAfter(++done), offset,
             [raise](auto v, auto r, auto s) { return between(v, r, s, raise); });
    };
    for (int i = 0; i < 4; ++i) {
        const ptrdiff_t forward = t.offset(kDx[i], kDy[i]);
        hull(forward, true);
        hull(-forward, true);
        hull(-forward, false);
        hull(forward, false);
    }
}

void despeckleTile(const ChannelPlanes& c, QRect tile) {
    TileSamples t(c.width, c.height, tile);
    const uint8_t flip = c.byte == kAlphaByte ? 255 : 0;  // alpha is filtered as opacity
    const QRect all = t.inPicture();
    for (int y = all.top(); y <= all.bottom(); ++y) {
        const uchar* source = c.in + c.inStride * y + 4 * all.left() + c.byte;
        uint8_t* samples = t.f(all.left(), y);
        for (int i = 0; i < all.width(); ++i) samples[i] = source[4 * i] ^ flip;
    }
    despeckleSamples(t);
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        const uint8_t* samples = t.f(tile.left(), y);
        uchar* target = c.out + c.outStride * y + 4 * tile.left() + c.byte;
        for (int i = 0; i < tile.width(); ++i) target[4 * i] = samples[i] ^ flip;
    }
}

}  // namespace

QImage apply(const QImage& picture, const Despeckle&, Progress* progress) {
    return filterChannelsByTiles(asArgb32(picture), QSize(kTileSide, kTileSide), progress,
                                 despeckleTile);
}

}  // namespace imaging::operations
