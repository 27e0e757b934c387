/*
 * Sets one bit for each sampled colour in a table indexed by its 24-bit value, then adds up the
 * set bits, so a repeated colour counts once.
 */
#include "imaging/routines/UniqueColors.h"

#include <algorithm>
#include <vector>

#include "imaging/PixelAccess.h"

namespace imaging {

int64_t countUniqueColors(const QImage& picture, int step) {
    const QImage src = asArgb32(picture);
    if (src.isNull()) return 0;
    step = std::max(step, 1);
    std::vector<uint64_t> seen((1u << 24) / 64, 0);
    for (int y = 0; y < src.height(); y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); x += step) {
            const uint32_t key = line[x] & 0xFFFFFFu;
            // The upper 18 bits choose the word and the lower 6 the bit: key 130 sets bit 2 of
            // word 2.
            seen[key >> 6] |= uint64_t(1) << (key & 63);
        }
    }
    int64_t count = 0;
    for (uint64_t word : seen) count += __builtin_popcountll(word);
    return count;
}

}  // namespace imaging
