// The six 3x3 convolution kernels.
#include <algorithm>
#include <stdexcept>

#include "imaging/effects/Effects.h"
#include "imaging/effects/Parallel.h"

namespace imaging::effects {

namespace {

struct Kernel {
    int k[9];
    int divisor;
    int offset;
};

Kernel kernelFor(const Convolution& p) {
    switch (p.type) {
        case Convolution::kSmooth: {
            const int c = p.smoothWeight;
            return {{1, 1, 1, 1, c, 1, 1, 1, 1}, 8 + c, 0};
        }
        case Convolution::kSharpen:
            return {{0, -2, 0, -2, 11, -2, 0, -2, 0}, 3, 0};
        case Convolution::kEdgeDetect:
            return {{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0};
        case Convolution::kMeanRemoval:
            return {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0};
        case Convolution::kEmboss:
            return {{-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128};
        case Convolution::kBlur:
            return {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0};
        default:
            throw std::invalid_argument("Unknown convolution type.");
    }
}

}  // namespace

QImage apply(const QImage& picture, const Convolution& p) {
    if (p.smoothWeight < 0 || p.smoothWeight > 255)
        throw std::invalid_argument("The smooth weight must lie within 0 to 255.");
    const Kernel kernel = kernelFor(p);
    const QImage src = asArgb32(picture);
    QImage out = newPicture(src.size());
    uint8_t* outBits = out.bits();
    const ptrdiff_t stride = out.bytesPerLine();
    const int w = src.width(), h = src.height();
    // out = clamp(sum(k * neighbour) / divisor + offset), edges repeated; alpha kept
    const int* k = kernel.k;
    const int half = kernel.divisor / 2;
    const int divisor = kernel.divisor, offset = kernel.offset;
    // One output pixel from the three neighbours' byte offsets in each row.
    auto pixel = [&](const uint8_t* const rows[3], const int xs[3], uint8_t* o, int x) {
        for (int c = 0; c < 3; ++c) {  // B, G, R in memory
            int sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) sum += k[j * 3 + i] * rows[j][xs[i] + c];
            // Rounded division toward the nearest, also for negative sums.
            const int q = sum >= 0 ? (sum + half) / divisor : -((-sum + half) / divisor);
            o[x * 4 + c] = uint8_t(std::clamp(q + offset, 0, 255));
        }
        o[x * 4 + 3] = rows[1][x * 4 + 3];
    };
    parallelFor(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* rows[3] = {src.constScanLine(std::max(0, y - 1)), src.constScanLine(y),
                                      src.constScanLine(std::min(h - 1, y + 1))};
            uint8_t* o = outBits + y * stride;
            for (int x : {0, w - 1}) {  // edge columns repeat their neighbour
                const int xs[3] = {std::max(0, x - 1) * 4, x * 4, std::min(w - 1, x + 1) * 4};
                pixel(rows, xs, o, x);
            }
            for (int x = 1; x < w - 1; ++x) {
                const int xs[3] = {(x - 1) * 4, x * 4, (x + 1) * 4};
                pixel(rows, xs, o, x);
            }
        }
    });
    return out;
}

}  // namespace imaging::effects
