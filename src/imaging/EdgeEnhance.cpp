#include "imaging/EdgeEnhance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "imaging/PixelAccess.h"
#include "imaging/operations/ParameterCheck.h"

namespace imaging {

namespace {

// One output row from the column sums of its neighbourhood's rows (`sums`,
// four samples a pixel, Reach pixels of repeated edge on either side).
// Opacity is 255 - alpha, so alpha's result is 255 less the clamped opacity
// result, which comes to clamp(result on alpha + 255).
template <int Reach>
VEXLO_WIDE_VECTORS void edgeRow(const uchar* in, const int16_t* sums, uchar* out, size_t samples) {
    constexpr int side = 2 * Reach + 1;
    for (size_t i = 0; i < samples; ++i) {
        int sum = 0;
        for (int d = 0; d < side; ++d) sum += sums[i + size_t(4 * d)];
        const int k = side * side * in[i] - sum + ((i & 3) == kAlphaByte ? 255 : 0);
        out[i] = uchar(std::clamp(k, 0, 255));
    }
}

using EdgeRow = void (*)(const uchar*, const int16_t*, uchar*, size_t);
constexpr EdgeRow kEdgeRows[] = {edgeRow<1>, edgeRow<2>, edgeRow<3>, edgeRow<4>, edgeRow<5>};

}  // namespace

QImage edgeEnhance(const QImage& picture, double radius) {
    if (!(radius > 0 && radius <= 5))
        throw std::invalid_argument("The edge radius must lie within 0 to 5.");
    const int reach = int(std::ceil(radius));
    const int side = 2 * reach + 1;
    const QImage in = asArgb32(picture);
    const int w = in.width(), h = in.height();
    operations::requireNeighbourhoodFits(w, h, side, side);
    QImage out = newPicture(in.size());
    const uchar* inBits = in.constBits();
    uchar* outBits = out.bits();
    const qsizetype inStride = in.bytesPerLine(), outStride = out.bytesPerLine();
    const size_t samples = size_t(w) * 4;
    const EdgeRow edgeRow = kEdgeRows[reach - 1];
    parallelFor(
        h,
        [&](int y0, int y1) {
            // Column sums of the neighbourhood's rows, the edge columns repeated.
            std::vector<int16_t> sums(samples + size_t(8 * reach));
            int16_t* columns = sums.data() + 4 * reach;
            for (int y = y0; y < y1; ++y) {
                std::fill(columns, columns + samples, int16_t(0));
                for (int dy = -reach; dy <= reach; ++dy) {
                    const uchar* row = inBits + inStride * std::clamp(y + dy, 0, h - 1);
                    for (size_t i = 0; i < samples; ++i) columns[i] = int16_t(columns[i] + row[i]);
                }
                for (int k = 1; k <= reach; ++k) {
                    std::copy_n(columns, 4, columns - 4 * k);
                    std::copy_n(columns + samples - 4, 4, columns + samples - 4 + 4 * k);
                }
                edgeRow(inBits + inStride * y, sums.data(), outBits + outStride * y, samples);
            }
        },
        rowsPerThread(w));
    return out;
}

}  // namespace imaging
