// The six 3x3 convolution kernels.
#include <algorithm>
#include <stdexcept>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/effects/Effects.h"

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

// The inner columns of one row as one run of bytes, alpha bytes included (the
// caller puts them back), so the compiler can work on many bytes at once.
void innerRun(const uint8_t* __restrict a, const uint8_t* __restrict b, const uint8_t* __restrict d,
              uint8_t* __restrict dst, int bytes, const Kernel& kernel) {
    const int k0 = kernel.k[0], k1 = kernel.k[1], k2 = kernel.k[2], k3 = kernel.k[3],
              k4 = kernel.k[4], k5 = kernel.k[5], k6 = kernel.k[6], k7 = kernel.k[7],
              k8 = kernel.k[8];
    const float inverse = 1.0f / float(kernel.divisor);
    const float base = float(kernel.offset) + 0.5f;
    for (int i = 0; i < bytes; ++i) {
        const int sum = k0 * a[i] + k1 * a[i + 4] + k2 * a[i + 8] + k3 * b[i] + k4 * b[i + 4] +
                        k5 * b[i + 8] + k6 * d[i] + k7 * d[i + 4] + k8 * d[i + 8];
        const float v = std::min(std::max(float(sum) * inverse + base, 0.0f), 255.0f);
        dst[i] = uint8_t(int(v));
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
    // out = clamp(floor(sum(k * neighbour) / divisor + offset + 1/2)), edges repeated; alpha kept
    const int k0 = kernel.k[0], k1 = kernel.k[1], k2 = kernel.k[2], k3 = kernel.k[3],
              k4 = kernel.k[4], k5 = kernel.k[5], k6 = kernel.k[6], k7 = kernel.k[7],
              k8 = kernel.k[8];
    const float inverse = 1.0f / float(kernel.divisor);
    const float base = float(kernel.offset) + 0.5f;
    auto level = [=](int sum) {
        const float v = std::clamp(float(sum) * inverse + base, 0.0f, 255.0f);
        return uint8_t(int(v));  // truncation of a non-negative value: the floor
    };
    // One output pixel from its three neighbours' byte offsets in each row.
    auto pixel = [&](const uint8_t* const rows[3], const int xs[3], uint8_t* o, int x) {
        for (int c = 0; c < 3; ++c) {  // B, G, R in memory
            const uint8_t *a = rows[0], *b = rows[1], *d = rows[2];
            o[x * 4 + c] = level(k0 * a[xs[0] + c] + k1 * a[xs[1] + c] + k2 * a[xs[2] + c] +
                                 k3 * b[xs[0] + c] + k4 * b[xs[1] + c] + k5 * b[xs[2] + c] +
                                 k6 * d[xs[0] + c] + k7 * d[xs[1] + c] + k8 * d[xs[2] + c]);
        }
        o[x * 4 + 3] = rows[1][x * 4 + 3];
    };
    parallelFor(
        h,
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint8_t* rows[3] = {src.constScanLine(std::max(0, y - 1)),
                                          src.constScanLine(y),
                                          src.constScanLine(std::min(h - 1, y + 1))};
                uint8_t* o = outBits + y * stride;
                for (int x : {0, w - 1}) {  // edge columns repeat their neighbour
                    const int xs[3] = {std::max(0, x - 1) * 4, x * 4, std::min(w - 1, x + 1) * 4};
                    pixel(rows, xs, o, x);
                }
                innerRun(rows[0], rows[1], rows[2], o + 4, std::max(0, w - 2) * 4, kernel);
                for (int x = 1; x < w - 1; ++x) o[x * 4 + 3] = rows[1][x * 4 + 3];
            }
        },
        // A thread costs more than a small picture's whole filter (a dialog's preview).
        std::max(1, rowsPerThread(w) / 4));
    return out;
}

}  // namespace imaging::effects
