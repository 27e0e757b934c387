// GraphicsMagick's enhance reproduced bit for bit. A neighbour joins the mean
// when GraphicsMagick's colour distance, worked out in double on its 16-bit
// samples (ours times 257), lies below its limit; the weighted sums of whole
// levels are exact however they are added, and the mean is rounded as it
// rounds it. The distance is first estimated in single precision, eight pixels
// at a time; only where an estimate lies so near the limit that rounding could
// decide (about one in a million) are those pixels worked again with
// GraphicsMagick's own operations in its order.
#include "imaging/operations/Enhance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "imaging/PixelAccess.h"

namespace imaging::operations {

namespace {

constexpr int kSide = 5;
constexpr int kChunk = 512;  // output pixels worked at once: their samples stay in cache
constexpr int kLanes = 8;
constexpr double kMaxSample = 65535.0;

constexpr int kWeights[kSide][kSide] = {{5, 8, 10, 8, 5},
                                        {8, 20, 40, 20, 8},
                                        {10, 40, 80, 40, 10},
                                        {8, 20, 40, 20, 8},
                                        {5, 8, 10, 8, 5}};

// GraphicsMagick's colour distance of a neighbour (r, g, b) from the pixel
// (pr, pg, pb), 16-bit samples, operation for operation, and its test.
bool magickNear(double r, double g, double b, double pr, double pg, double pb) {
    double mean = (r + pr) / 2.0;
    double distance = r - pr;
    double distanceSquared = (2.0 * (kMaxSample + 1.0) + mean) * distance * distance / kMaxSample;
    distance = g - pg;
    distanceSquared += 4.0 * distance * distance;
    mean = (b + pb) / 2.0;
    distance = b - pb;
    distanceSquared += (3.0 * (kMaxSample + 1.0) - 1.0 - mean) * distance * distance / kMaxSample;
    return distanceSquared < kMaxSample * kMaxSample / 25.0;
}

using Floats = float __attribute__((vector_size(4 * kLanes)));
using Ints = int32_t __attribute__((vector_size(4 * kLanes)));

// The same distance over 257² in levels, in single precision: the limit is
// 255² / 25 = 2601. Every term is positive, so the estimate is within a few
// parts in ten million of GraphicsMagick's value; a margin of one in 100,000
// leaves no doubt outside it.
constexpr float kLimit = 2601.0f;
constexpr float kSureBelow = kLimit * (1.0f - 1e-5f), kSureAbove = kLimit * (1.0f + 1e-5f);

inline void load(Floats& v, const float* p) {
    std::memcpy(&v, p, sizeof v);
}

// The five rows' red, green and blue levels, kChunk + 4 columns each (and a
// vector's worth of padding).
class Levels {
public:
    Levels() : levels_(size_t(kSide) * 3 * kStride, 0.0f) {}
    float* channel(int row, int c) { return levels_.data() + size_t(row * 3 + c) * kStride; }

private:
    static constexpr int kStride = kChunk + 4 + kLanes;
    std::vector<float> levels_;
};

// GraphicsMagick's rounding of a mean of whole levels (`sum` of weight times
// level over `total` weight) to a 16-bit sample, and back to our level.
inline QRgb levelOfMean(double sum, double total) {
    const auto sample = unsigned((257.0 * sum + total / 2.0 - 1.0) / total);
    return (sample + 128u) / 257u;
}

// One output pixel the slow way (`k`: its column in the chunk's levels).
QRgb exactPixel(Levels& l, int k, QRgb alpha) {
    const auto sample = [&](int i, int j, int c) { return 257.0 * l.channel(i, c)[k + j]; };
    double sumR = 0, sumG = 0, sumB = 0, total = 0;
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            if (magickNear(sample(i, j, 0), sample(i, j, 1), sample(i, j, 2), sample(2, 2, 0),
                           sample(2, 2, 1), sample(2, 2, 2))) {
                sumR += kWeights[i][j] * l.channel(i, 0)[k + j];
                sumG += kWeights[i][j] * l.channel(i, 1)[k + j];
                sumB += kWeights[i][j] * l.channel(i, 2)[k + j];
                total += kWeights[i][j];
            }
    return alpha | levelOfMean(sumR, total) << 16 | levelOfMean(sumG, total) << 8 |
           levelOfMean(sumB, total);
}

// Output pixels x0 .. x0 + n - 1 of a row (x0 >= 2, x0 + n <= width - 2).
VEXLO_WIDE_VECTORS void enhanceChunk(const QRgb* const rows[kSide], int x0, int n, QRgb* out,
                                     Levels& l) {
    for (int i = 0; i < kSide; ++i)
        for (int c = 0; c < 3; ++c) {
            float* levels = l.channel(i, c);
            const int shift = 16 - 8 * c;  // red, green, blue
            for (int k = 0; k < n + 4; ++k)
                levels[k] = float((rows[i][x0 - 2 + k] >> shift) & 0xFF);
        }
    for (int k = 0; k < n; k += kLanes) {
        Floats pr, pg, pb;
        load(pr, l.channel(2, 0) + 2 + k);
        load(pg, l.channel(2, 1) + 2 + k);
        load(pb, l.channel(2, 2) + 2 + k);
        Floats sumR{}, sumG{}, sumB{}, total{};
        Ints doubtful{};
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                Floats r, g, b;
                load(r, l.channel(i, 0) + j + k);
                load(g, l.channel(i, 1) + j + k);
                load(b, l.channel(i, 2) + j + k);
                const Floats dr = r - pr, dg = g - pg, db = b - pb;
                const Floats distance = ((131072.0f + 128.5f * (r + pr)) * dr * dr +
                                         (196607.0f - 128.5f * (b + pb)) * db * db) *
                                            float(1.0 / kMaxSample) +
                                        4.0f * dg * dg;
                doubtful |= (distance > kSureBelow) & (distance < kSureAbove);
                const Ints near = distance < kLimit;
                const float weight = float(kWeights[i][j]);
                sumR += Floats(Ints(weight * r) & near);
                sumG += Floats(Ints(weight * g) & near);
                sumB += Floats(Ints(weight * b) & near);
                total += Floats(Ints(Floats{} + weight) & near);
            }
        bool anyDoubt = false;
        for (int lane = 0; lane < kLanes; ++lane) anyDoubt |= doubtful[lane] != 0;
        for (int lane = 0; lane < kLanes && k + lane < n; ++lane) {
            // Alpha from two up and two to the left, as GraphicsMagick takes it.
            const QRgb alpha = rows[0][x0 + k + lane - 2] & 0xFF000000u;
            out[x0 + k + lane] = anyDoubt ? exactPixel(l, k + lane, alpha)
                                          : alpha | levelOfMean(sumR[lane], total[lane]) << 16 |
                                                levelOfMean(sumG[lane], total[lane]) << 8 |
                                                levelOfMean(sumB[lane], total[lane]);
        }
    }
}

}  // namespace

QImage apply(const QImage& picture, const Enhance&) {
    const QImage in = asArgb32(picture);
    const int w = in.width(), h = in.height();
    if (w < kSide || h < kSide)
        throw std::runtime_error("The picture is too small for this command.");
    const uchar* bits = in.constBits();
    const qsizetype stride = in.bytesPerLine();
    return mapRows(in, [&](int y, const QRgb*, QRgb* target, int) {
        const QRgb* rows[kSide];
        for (int i = 0; i < kSide; ++i)
            rows[i] = rowOf(bits, stride, std::clamp(y - 2 + i, 0, h - 1));
        Levels levels;
        for (int x0 = 2; x0 < w - 2; x0 += kChunk)
            enhanceChunk(rows, x0, std::min(kChunk, w - 2 - x0), target, levels);
        // GraphicsMagick's own copies at the ends of the row.
        target[0] = rows[2][0];
        target[1] = rows[2][1];
        target[w - 2] = rows[0][w - 3];
        target[w - 1] = rows[0][w - 2];
    });
}

}  // namespace imaging::operations
