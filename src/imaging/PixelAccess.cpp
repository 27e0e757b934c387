/*
 * Answers whether an ARGB32 picture has a see-through pixel by searching bands of rows in
 * parallel, all of them watching one flag that ends the search.
 */
#include "imaging/PixelAccess.h"

#include <atomic>

namespace imaging {

bool hasTransparency(const QImage& picture) {
    std::atomic<bool> found{false};
    const int w = picture.width();
    const uchar* bits = picture.constBits();
    const qsizetype stride = picture.bytesPerLine();
    const auto searchBand = [&](int begin, int end) {
        for (int y = begin; y < end && !found.load(std::memory_order_relaxed); ++y) {
            const QRgb* line = rowOf(bits, stride, y);
            QRgb all = 0xFFFFFFFFu;  // a whole row at a time, so the loop vectorises
            for (int x = 0; x < w; ++x) all &= line[x];
            // One pixel with alpha 254 is enough to clear the lowest alpha bit of the whole row's
            // AND.
            if (qAlpha(all) != 255) found = true;
        }
    };
    parallelFor(picture.height(), searchBand, rowsPerThread(w));
    return found;
}

}  // namespace imaging
