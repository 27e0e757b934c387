// GraphicsMagick's emboss reproduced bit for bit: its kernel worked out as it
// does (double, normalised, then single precision), its single-precision sums
// on its 16-bit samples (ours times 257) term by term in its order, rounded to
// 16 bits; then its histogram equalisation of those 16-bit samples. The
// convolution runs twice, once for the histograms and once for the pixels,
// rather than keeping six bytes a pixel in between.
#include "imaging/operations/Emboss.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "imaging/PixelAccess.h"
#include "imaging/operations/ParameterCheck.h"

namespace imaging::operations {

namespace {

// GraphicsMagick's width: where a Gaussian of sigma 0.5 (not the kernel's own
// sigma) falls below one 16-bit level.
constexpr int kSide = 5;
constexpr int kReach = kSide / 2;
constexpr int kLevels = 65536;

// Tiles of output pixels; a ring of the kernel's rows of samples stays in cache.
constexpr int kTileWidth = 256;
constexpr int kTileHeight = 64;
constexpr int kLanes = 8;
// Sums worked side by side: each sum's additions wait on the one before.
constexpr int kVectors = 4;
constexpr int kStep = kLanes * kVectors;

using Kernel = std::array<float, kSide * kSide>;

// The relief kernel as GraphicsMagick makes it. Not inlined into a caller that
// knows sigma: the compiler would work exp out itself, possibly to another last
// bit than the C library's exp that GraphicsMagick calls.
__attribute__((noipa)) Kernel reliefKernel(double sigma) {
    double kernel[kSide * kSide];
    int i = 0;
    for (int v = -kReach, j = kReach; v <= kReach; ++v, --j)
        for (int u = -kReach; u <= kReach; ++u, ++i) {
            const double alpha = std::exp(-(double(u) * u + double(v) * v) / (2.0 * sigma * sigma));
            kernel[i] = ((u < 0) || (v < 0) ? -8.0 : 8.0) * alpha / (2.0 * M_PI * sigma * sigma);
            if (u == j) kernel[i] = v == j ? 1.0 : 0.0;
        }
    double normalize = 0.0;
    for (double k : kernel) normalize += k;
    normalize = 1.0 / normalize;
    Kernel normal;
    for (int n = 0; n < kSide * kSide; ++n) normal[size_t(n)] = float(normalize * kernel[n]);
    return normal;
}

using Floats = float __attribute__((vector_size(4 * kLanes)));
using Ints = int32_t __attribute__((vector_size(4 * kLanes)));

struct Source {
    const uchar* bits;
    qsizetype stride;
    int width, height;
    std::vector<int> channels;  // bytes of a pixel worked on (alpha as opacity)
};

// The 16-bit results of one tile, row by row: sink(y, x0, n, results) with the
// results of pixels x0 .. x0 + n - 1 of row y, channel after channel, each
// kTileWidth apart.
template <class Sink>
VEXLO_WIDE_VECTORS void convolveTile(const Source& s, const Kernel& kernel, QRect tile,
                                     Sink&& sink) {
    const int x0 = tile.left(), y0 = tile.top(), y1 = tile.bottom() + 1;
    const int n = tile.width();
    // Ring of samples: row r of the picture in slot r mod kSide, a plane per
    // channel, the tile's columns and kReach more each side (edges repeated), padding
    // up to whole steps.
    const int padded = (n + kStep - 1) / kStep * kStep + 2 * kReach;
    const size_t channels = s.channels.size();
    std::vector<float> ring(size_t(kSide) * channels * size_t(padded), 0.0f);
    const auto plane = [&](int row, size_t c) {
        return ring.data() + ((size_t(row % kSide) * channels) + c) * size_t(padded);
    };
    const int first = x0 - kReach, count = n + 2 * kReach;
    // The columns left of the picture repeat its first, those right of it its last.
    const int inside = std::max(0, -first), beyond = std::min(count, s.width - first);
    const auto load = [&](int row) {
        const QRgb* line =
            reinterpret_cast<const QRgb*>(s.bits + s.stride * std::clamp(row, 0, s.height - 1));
        for (size_t c = 0; c < channels; ++c) {
            float* samples = plane(row + kSide, c);  // kept non-negative for the modulo
            const int shift =
                8 * (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? s.channels[c] : 3 - s.channels[c]);
            const uint32_t flip = s.channels[c] == kAlphaByte ? 255u : 0u;  // alpha as opacity
            const auto sample = [&](QRgb p) {
                return float(257u * (((p >> shift) & 0xFFu) ^ flip));
            };
            for (int i = 0; i < inside; ++i) samples[i] = sample(line[0]);
            for (int i = inside; i < beyond; ++i) samples[i] = sample(line[first + i]);
            for (int i = beyond; i < count; ++i) samples[i] = sample(line[s.width - 1]);
        }
    };
    std::vector<uint16_t> results(channels * kTileWidth);
    for (int r = y0 - kReach; r < y0 + kReach; ++r) load(r);
    for (int y = y0; y < y1; ++y) {
        load(y + kReach);
        for (size_t c = 0; c < channels; ++c)
            for (int k = 0; k < n; k += kStep) {
                Floats sums[kVectors] = {};
                for (int v = 0; v < kSide; ++v) {
                    const float* row = plane(y - kReach + v + kSide, c) + k;
                    for (int u = 0; u < kSide; ++u) {
                        const float weight = kernel[size_t(v * kSide + u)];
                        for (int q = 0; q < kVectors; ++q) {
                            Floats samples;
                            std::memcpy(&samples, row + u + q * kLanes, sizeof samples);
                            sums[q] += weight * samples;
                        }
                    }
                }
                for (int q = 0; q < kVectors; ++q) {
                    // GraphicsMagick's rounding to a 16-bit sample: clamped, + 0.5, cut.
                    Floats sum = sums[q] < 0.0f ? Floats{} : sums[q];
                    sum = sum > 65535.0f ? Floats{} + 65535.0f : sum + 0.5f;
                    const Ints rounded = __builtin_convertvector(sum, Ints);
                    const int first = k + q * kLanes;
                    for (int lane = 0; lane < kLanes && first + lane < n; ++lane)
                        results[c * kTileWidth + size_t(first + lane)] = uint16_t(rounded[lane]);
                }
            }
        sink(y, x0, n, results.data());
    }
}

// GraphicsMagick's equalisation of one channel's 16-bit samples, straight to
// our 8-bit level: the running count, stretched from the count at 0 to the
// whole, cut to 16 bits. A channel whose count at 0 is the whole is kept.
std::vector<uchar> equalised(const uint64_t* histogram) {
    std::vector<double> running(kLevels);
    double sum = 0.0;
    for (int i = 0; i < kLevels; ++i) running[size_t(i)] = sum += double(histogram[i]);
    const double low = running.front(), high = running.back();
    std::vector<uchar> levels(kLevels);
    for (int i = 0; i < kLevels; ++i) {
        const unsigned sample =
            low != high ? unsigned((65535.0 * (running[size_t(i)] - low)) / (high - low))
                        : unsigned(i);
        levels[size_t(i)] = uchar((sample + 128u) / 257u);
    }
    return levels;
}

}  // namespace

QImage apply(const QImage& picture, const Emboss&) {
    const QImage in = asArgb32(picture);
    const int w = in.width(), h = in.height();
    requireNeighbourhoodFits(w, h, kSide, kSide);
    static const Kernel kernel = reliefKernel(1.0);

    const bool transparent = hasTransparency(in);
    const Source source{in.constBits(), in.bytesPerLine(), w, h, channelBytes(transparent)};
    const size_t channels = source.channels.size();

    // First the histograms of the convolved channels...
    std::vector<uint64_t> histograms(channels * kLevels, 0);
    std::mutex merging;
    const TileGrid grid(in.size(), kTileWidth, kTileHeight);
    parallelFor(
        grid.count(),
        [&](int begin, int end) {
            std::vector<uint32_t> counts(channels * kLevels, 0);
            const auto count = [&](int, int, int n, const uint16_t* results) {
                for (size_t c = 0; c < channels; ++c)
                    for (int k = 0; k < n; ++k)
                        ++counts[c * kLevels + results[c * kTileWidth + size_t(k)]];
            };
            for (int t = begin; t < end; ++t) convolveTile(source, kernel, grid.tile(t), count);
            const std::lock_guard<std::mutex> lock(merging);
            for (size_t i = 0; i < counts.size(); ++i) histograms[i] += counts[i];
        },
        1);
    std::vector<std::vector<uchar>> levels;
    for (size_t c = 0; c < channels; ++c) levels.push_back(equalised(&histograms[c * kLevels]));

    // ... then the pixels, convolved again and equalised.
    QImage out = newPicture(in.size());
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const auto write = [&](int y, int first, int n, const uint16_t* results) {
        uchar* row = outBits + outStride * y + 4 * first;
        for (size_t c = 0; c < channels; ++c) {
            const int byte = source.channels[c];
            const uchar flip = byte == kAlphaByte ? 255 : 0;
            const uchar* level = levels[c].data();
            for (int k = 0; k < n; ++k)
                row[4 * k + byte] = level[results[c * kTileWidth + size_t(k)]] ^ flip;
        }
        if (!transparent)
            for (int k = 0; k < n; ++k) row[4 * k + kAlphaByte] = 255;
    };
    parallelFor(
        grid.count(),
        [&](int begin, int end) {
            for (int t = begin; t < end; ++t) convolveTile(source, kernel, grid.tile(t), write);
        },
        1);
    return out;
}

}  // namespace imaging::operations
