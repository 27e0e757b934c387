// Crimmins' speckle reduction as GraphicsMagick runs it: on each channel, for
// each of four directions, four hulls (raising towards the neighbour on one
// side, then the other, then lowering the same way back), each hull two passes
// over the whole channel. GraphicsMagick steps its 16-bit samples by 257 (one
// 8-bit level) where a neighbour lies 514 (two levels) beyond: on our samples,
// scaled by 257, that is the same rule on the 8-bit levels, and no step leaves
// 0..255. It works on opacity (255 - alpha), with zero (opaque) around.
#include "imaging/operations/Despeckle.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/PixelAccess.h"

namespace imaging::operations {

namespace {

constexpr int kAlphaByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;

// One channel inside a frame of one zero sample.
class Plane {
public:
    Plane(int width, int height)
        : stride_(ptrdiff_t(width) + 2), samples_(size_t(stride_) * size_t(height + 2), 0) {}
    uint8_t* row(int y) { return samples_.data() + stride_ * (y + 1) + 1; }
    ptrdiff_t offset(int dx, int dy) const { return dy * stride_ + dx; }

private:
    ptrdiff_t stride_;
    std::vector<uint8_t> samples_;
};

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

// One pass over a channel: each sample becomes rule(sample, neighbour at
// +offset, neighbour at -offset), whole vectors where the row allows.
template <class Rule>
void pass(Plane& from, Plane& to, ptrdiff_t offset, int w, int h, Rule rule) {
    parallelFor(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint8_t* in = from.row(y);
                uint8_t* out = to.row(y);
                int x = 0;
                for (; x + 16 <= w; x += 16) {
                    const Bytes v =
                        rule(load(in + x), load(in + x + offset), load(in + x - offset));
                    std::memcpy(out + x, &v, sizeof v);
                }
                for (; x < w; ++x)
                    out[x] = uint8_t(rule(int(in[x]), int(in[x + offset]), int(in[x - offset])));
            }
        },
        rowsPerThread(w));
}

// One hull: from f into g by the neighbour at `offset`, then back into f by the
// neighbours at `offset` on both sides.
void hull(Plane& f, Plane& g, ptrdiff_t offset, int w, int h, bool raise) {
    pass(f, g, offset, w, h, [raise](auto v, auto r, auto) { return towards(v, r, raise); });
    pass(g, f, offset, w, h, [raise](auto v, auto r, auto s) { return between(v, r, s, raise); });
}

// The whole filter on one channel (its samples in `f`, `g` the working plane).
void despeckleChannel(Plane& f, Plane& g, int w, int h) {
    static const int kDx[4] = {0, 1, 1, -1};
    static const int kDy[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const ptrdiff_t forward = f.offset(kDx[i], kDy[i]);
        hull(f, g, forward, w, h, true);
        hull(f, g, -forward, w, h, true);
        hull(f, g, -forward, w, h, false);
        hull(f, g, forward, w, h, false);
    }
}

}  // namespace

QImage apply(const QImage& picture, const Despeckle&, Progress* progress) {
    const QImage in = asArgb32(picture);
    const int w = in.width(), h = in.height();
    QImage out = newPicture(in.size());
    if (in.isNull()) return out;

    // An opaque picture stays opaque: its alpha is set, not filtered.
    std::vector<int> channels = {0, 1, 2, 3};
    const bool transparent = hasTransparency(in);
    if (!transparent) channels.erase(channels.begin() + kAlphaByte);

    const uchar* inBits = in.constBits();
    uchar* outBits = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();
    Plane f(w, h), g(w, h);
    for (size_t step = 0; step < channels.size(); ++step) {
        if (progress) progress->beginStep(int(step) + 1, int(channels.size()));
        const int c = channels[step];
        const uint8_t flip = c == kAlphaByte ? 255 : 0;  // alpha is filtered as opacity
        parallelFor(
            h,
            [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    const uchar* source = inBits + inStride * y + c;
                    uint8_t* samples = f.row(y);
                    for (int x = 0; x < w; ++x) samples[x] = source[4 * x] ^ flip;
                }
            },
            rowsPerThread(w));
        despeckleChannel(f, g, w, h);
        const bool fillOpaqueAlpha = !transparent && step == 0;
        parallelFor(
            h,
            [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    const uint8_t* samples = f.row(y);
                    uchar* target = outBits + outStride * y;
                    for (int x = 0; x < w; ++x) target[4 * x + c] = samples[x] ^ flip;
                    if (fillOpaqueAlpha)
                        for (int x = 0; x < w; ++x) target[4 * x + kAlphaByte] = 255;
                }
            },
            rowsPerThread(w));
    }
    return out;
}

}  // namespace imaging::operations
