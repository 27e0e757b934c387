// The median filter on sliding histograms: each tile of the picture keeps one
// histogram of 256 levels per column over the neighbourhood's rows, moved down
// a row at a time, and the window's histogram is moved along the row by adding
// the column that enters and taking away the one that leaves. Levels are
// counted in 16 buckets of 16 as well: the middle value is found in the
// buckets first, then in the one bucket's 16 levels, whose window counts are
// brought up to date only when asked for. The work per pixel does not grow
// with the window (Perreault and Hebert's constant-time median).
//
// GraphicsMagick's median filter picks, from its 16-bit samples, the value at
// which the running count first exceeds side² / 2; our samples scaled to 16
// bits keep their order and come back exactly, so the same choice on the
// 8-bit levels gives its pixels. Its opacity (255 - alpha) has the middle
// value of an odd count at the same place as alpha, so alpha is filtered as
// it stands.
#include "imaging/operations/MedianFilter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/PixelAccess.h"
#include "imaging/operations/ParameterCheck.h"

namespace imaging::operations {

namespace {

// Tiles of output pixels: one channel's column histograms of a tile (some 70 KB)
// stay in the core's own cache while the tile's rows pass beneath them.
constexpr int kTileWidth = 256;
constexpr int kTileHeight = 128;

// Sixteen counts, each at most side² (121, so every sum fits a signed byte).
using Counts = int8_t __attribute__((vector_size(16)));

// The index of the first of the 16 levels at which `below` plus the running
// count of `counts` exceeds `middle` (there always is one).
inline int firstAbove(Counts counts, int below, int middle) {
#if defined(__SSE2__)
    __m128i v = (__m128i)counts;
    v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
    v = _mm_add_epi8(v, _mm_set1_epi8(char(below)));
    const int mask = _mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(middle))));
    return __builtin_ctz(unsigned(mask));
#else
    int running = below;
    for (int i = 0; i < 15; ++i) {
        running += counts[i];
        if (running > middle) return i;
    }
    return 15;
#endif
}

// One channel's histograms of a tile's columns: per column 16 buckets and 256
// levels, each level's count in the bucket's 16 lanes.
class ColumnHistograms {
public:
    explicit ColumnHistograms(int columns)
        : buckets_(size_t(columns)), levels_(size_t(columns) * 16) {}

    void add(int column, uchar level) {
        ++buckets_[size_t(column)][level >> 4];
        ++levels_[size_t(column) * 16 + (level >> 4)][level & 15];
    }
    void remove(int column, uchar level) {
        --buckets_[size_t(column)][level >> 4];
        --levels_[size_t(column) * 16 + (level >> 4)][level & 15];
    }
    const Counts& buckets(int column) const { return buckets_[size_t(column)]; }
    const Counts& levels(int column, int bucket) const {
        return levels_[size_t(column) * 16 + size_t(bucket)];
    }

private:
    std::vector<Counts> buckets_;
    std::vector<Counts> levels_;
};

// The medians of one row of a tile: output pixel x has the window of columns
// x .. x + side - 1. Writes one byte every four from `out`.
void medianRow(const ColumnHistograms& columns, int side, int count, uchar* out) {
    const int middle = side * side / 2;
    Counts window{};
    for (int k = 0; k < side; ++k) window += columns.buckets(k);
    // The window's counts of each bucket's levels, as they stood at `validAt`.
    Counts levels[16];
    int validAt[16];
    std::fill(std::begin(validAt), std::end(validAt), INT_MIN / 2);
    for (int x = 0; x < count; ++x) {
        if (x > 0) window += columns.buckets(x + side - 1) - columns.buckets(x - 1);
        const int bucket = firstAbove(window, 0, middle);
        int below = 0;
        for (int b = 0; b < bucket; ++b) below += window[b];

        Counts& bucketLevels = levels[bucket];
        const int behind = x - validAt[bucket];
        if (behind > side / 2) {
            bucketLevels = Counts{};
            for (int k = 0; k < side; ++k) bucketLevels += columns.levels(x + k, bucket);
        } else {
            for (int k = validAt[bucket] + 1; k <= x; ++k)
                bucketLevels +=
                    columns.levels(k + side - 1, bucket) - columns.levels(k - 1, bucket);
        }
        validAt[bucket] = x;
        out[4 * x] = uchar(bucket * 16 + firstAbove(bucketLevels, below, middle));
    }
}

// One channel of a tile of output pixels.
void filterTile(const ChannelPlanes& c, int reach, QRect tile) {
    const int side = 2 * reach + 1;
    const int x0 = tile.left(), y0 = tile.top();
    const int count = tile.width() + 2 * reach;
    ColumnHistograms columns(count);
    // Where each column's sample lies in a row, the edge columns repeated.
    std::vector<int> offsets(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        offsets[size_t(i)] = 4 * std::clamp(x0 - reach + i, 0, c.width - 1) + c.byte;
    const auto row = [&](int y) { return c.in + c.inStride * std::clamp(y, 0, c.height - 1); };

    for (int dy = -reach; dy <= reach; ++dy) {
        const uchar* r = row(y0 + dy);
        for (int i = 0; i < count; ++i) columns.add(i, r[offsets[size_t(i)]]);
    }
    for (int y = y0; y <= tile.bottom(); ++y) {
        const uchar* leaving = row(y - reach - 1);
        const uchar* entering = row(y + reach);
        if (y > y0 && leaving != entering)
            for (int i = 0; i < count; ++i) {
                columns.remove(i, leaving[offsets[size_t(i)]]);
                columns.add(i, entering[offsets[size_t(i)]]);
            }
        medianRow(columns, side, tile.width(), c.out + c.outStride * y + 4 * x0 + c.byte);
    }
}

}  // namespace

QImage apply(const QImage& picture, const MedianFilter& params, Progress* progress) {
    require(params.radius > 0 && params.radius <= 5,
            "The median filter's radius must lie above 0 and at most 5.");
    const int reach = int(std::ceil(params.radius));
    const int side = 2 * reach + 1;
    const QImage in = asArgb32(picture);
    requireNeighbourhoodFits(in.width(), in.height(), side, side);
    return filterChannelsByTiles(
        in, QSize(kTileWidth, kTileHeight), progress,
        [reach](const ChannelPlanes& c, QRect tile) { filterTile(c, reach, tile); });
}

}  // namespace imaging::operations
