#include "imaging/operations/MatrixFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/operations/ParameterCheck.h"

namespace imaging::operations {

namespace {

// Where each channel's byte lies in an ARGB32 pixel in memory.
constexpr bool kLittle = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr int kBlue = kLittle ? 0 : 3, kGreen = kLittle ? 1 : 2, kRed = kLittle ? 2 : 1;

struct Tap {
    int dx, dy;  // 0..4: column and row of the neighbourhood
    int64_t weight;
};

// One written channel from its displaced sum.
template <class Sum>
uchar channel(Sum sum, double scale, bool scaled) {
    if (!scaled) return uchar(sum < 0 ? 0 : sum > 255 ? 255 : sum);
    // A finite scale times a finite sum: at worst an infinity, held like any
    // other value beyond the range (0 * scale is 0, never NaN).
    const double v = double(sum) * scale;
    return uchar(v >= 255 ? 255 : v < 1 ? 0 : int(v));
}

// Filters rows 2..H-3 with sums of type Acc (wide enough for every weight).
// Each row sums the source one whole tap at a time over all its bytes, alpha
// included, which keeps the inner loop a plain multiply-add the compiler
// vectorises; the alpha sums are thrown away.
template <class Acc>
void filterRows(const QImage& source, QImage& result, const std::vector<Tap>& taps,
                Acc displacement, double scale) {
    const int w = source.width(), h = source.height();
    const int inner = (w - 4) * 4;
    const uchar* const src = source.constBits();
    const qsizetype srcStride = source.bytesPerLine();
    uchar* const dst = result.bits();
    const qsizetype dstStride = result.bytesPerLine();
    const bool scaled = scale != 1.0;
    parallelFor(
        h - 4,
        [&](int begin, int end) {
            std::vector<Acc> sums(static_cast<size_t>(inner));
            for (int r = begin + 2; r < end + 2; ++r) {
                std::fill(sums.begin(), sums.end(), displacement);
                for (const Tap& tap : taps) {
                    const uchar* in = src + (r + tap.dy - 2) * srcStride + tap.dx * 4;
                    const Acc weight = Acc(tap.weight);
                    Acc* out = sums.data();
                    for (int i = 0; i < inner; ++i) out[i] += weight * Acc(in[i]);
                }
                QRgb* row = reinterpret_cast<QRgb*>(dst + r * dstStride) + 2;
                for (int x = 0; x < w - 4; ++x) {
                    const Acc* s = sums.data() + x * 4;
                    row[x] =
                        qRgba(channel(s[kRed], scale, scaled), channel(s[kGreen], scale, scaled),
                              channel(s[kBlue], scale, scaled), 255);
                }
            }
        },
        // A few slices per core even for a narrow picture; one for a tiny one.
        std::max(1, rowsPerThread(w) / 8));
}

}  // namespace

QImage apply(const QImage& picture, const MatrixFilter& params) {
    require(!std::isnan(params.ScaleFactor), "The scale factor must be a number.");
    const QImage source = asArgb32(picture);
    if (source.isNull()) throw std::bad_alloc();
    QImage result = source.copy();  // the frame keeps the source's pixels
    if (result.isNull()) throw std::bad_alloc();
    if (source.width() < 5 || source.height() < 5) return result;

    std::vector<Tap> taps;
    uint64_t largest = uint64_t(std::llabs(std::max<int64_t>(params.Displacement, -INT64_MAX)));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const int64_t weight = params.Matrix[size_t(x + 5 * y)];
            if (weight >= 255 || weight == 0) continue;  // no weight, or none to add
            taps.push_back({x, y, weight});
            largest = std::max(largest, uint64_t(std::llabs(std::max(weight, -INT64_MAX))));
        }
    // An infinite scale stays the largest finite one, so 0 times it is 0.
    const double scale = std::clamp(params.ScaleFactor, -1.0e308, 1.0e308);

    // The narrowest sum that cannot overflow: 25 taps of at most 255 each plus the displacement.
    const uint64_t bound = 26u * 255u;
    if (largest <= uint64_t(INT32_MAX) / bound)
        filterRows<int32_t>(source, result, taps, int32_t(params.Displacement), scale);
    else if (largest <= uint64_t(INT64_MAX) / bound)
        filterRows<int64_t>(source, result, taps, params.Displacement, scale);
    else
        filterRows<__int128>(source, result, taps, __int128(params.Displacement), scale);
    return result;
}

}  // namespace imaging::operations
