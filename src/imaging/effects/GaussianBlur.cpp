// Gaussian blur. Small sigmas use a Gaussian kernel; larger
// ones three running box sums per direction (Wells' box approximation), whose
// cost per pixel does not depend on the radius. The boxes come in whole pixels,
// which at small sigmas misses the Gaussian's spread by a large fraction: a
// reduced preview, blurred with the radius scaled down alike, would then look
// blurrier (or sharper) than the picture it stands for.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/effects/Effects.h"
#include "imaging/effects/GaussianKernel.h"

namespace imaging::effects {

namespace {

// Below this sigma the kernel is used: the box triple would be more than about
// 4 % off in spread, and the kernel is still short (at most 31 taps).
constexpr double kExactKernelBelowSigma = 5.0;

// Box widths (odd) whose three successive box filters have variance sigma^2.
std::array<int, 3> boxRadii(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i) radii[size_t(i)] = ((i < m ? wl : wu) - 1) / 2;
    return radii;
}

// One running box sum of radius r along `count` elements; each element is
// `lanes` bytes wide and `stride` bytes from the next. Edges repeat.
void boxPass(const uint8_t* in, uint8_t* out, int count, ptrdiff_t stride, int lanes, int r,
             uint32_t* acc) {
    if (r == 0) {
        for (int i = 0; i < count; ++i) std::copy_n(in + i * stride, lanes, out + i * stride);
        return;
    }
    const uint64_t mul = uint64_t(std::llround(4294967296.0 / (2 * r + 1)));
    auto at = [&](int i) { return in + ptrdiff_t(std::clamp(i, 0, count - 1)) * stride; };
    for (int k = 0; k < lanes; ++k) acc[k] = 0;
    for (int j = -r; j <= r; ++j) {
        const uint8_t* p = at(j);
        for (int k = 0; k < lanes; ++k) acc[k] += p[k];
    }
    for (int i = 0; i < count; ++i) {
        uint8_t* o = out + i * stride;
        for (int k = 0; k < lanes; ++k) o[k] = uint8_t((acc[k] * mul + 0x80000000u) >> 32);
        const uint8_t* add = at(i + r + 1);
        const uint8_t* sub = at(i - r);
        for (int k = 0; k < lanes; ++k) acc[k] += uint32_t(add[k]) - sub[k];
    }
}

// The three box passes over every byte of a 32-bit picture, rows then columns.
QImage blurBoxes(const QImage& src, const std::array<int, 3>& radii) {
    const int w = src.width(), h = src.height();
    QImage out = newPicture(src.size());
    uint8_t* outBits = out.bits();
    const ptrdiff_t stride = out.bytesPerLine();

    // Rows: three passes per line in two small line buffers, result into `out`.
    parallelFor(h, [&](int y0, int y1) {
        std::vector<uint8_t> a(size_t(w) * 4), b(size_t(w) * 4);
        uint32_t acc[4];
        for (int y = y0; y < y1; ++y) {
            boxPass(src.constScanLine(y), a.data(), w, 4, 4, radii[0], acc);
            boxPass(a.data(), b.data(), w, 4, 4, radii[1], acc);
            boxPass(b.data(), outBits + y * stride, w, 4, 4, radii[2], acc);
        }
    });

    // Columns: strips narrow enough to stay in cache, copied out, passed three
    // times, written back.
    constexpr int kStrip = 32;
    const int strips = (w + kStrip - 1) / kStrip;
    parallelFor(
        strips,
        [&](int s0, int s1) {
            std::vector<uint8_t> a(size_t(kStrip) * 4 * size_t(h)), b(a.size());
            std::vector<uint32_t> acc(size_t(kStrip) * 4);
            for (int s = s0; s < s1; ++s) {
                const int x0 = s * kStrip;
                const int lanes = std::min(kStrip, w - x0) * 4;
                for (int y = 0; y < h; ++y)
                    std::copy_n(outBits + y * stride + x0 * 4, lanes, a.data() + size_t(y) * lanes);
                boxPass(a.data(), b.data(), h, lanes, lanes, radii[0], acc.data());
                boxPass(b.data(), a.data(), h, lanes, lanes, radii[1], acc.data());
                boxPass(a.data(), b.data(), h, lanes, lanes, radii[2], acc.data());
                for (int y = 0; y < h; ++y)
                    std::copy_n(b.data() + size_t(y) * lanes, lanes, outBits + y * stride + x0 * 4);
            }
        },
        1);
    return out;
}

// The Gaussian kernel over every byte of a 32-bit picture, rows then columns;
// edges repeat.
QImage blurKernel(const QImage& src, const GaussianKernel& kernel) {
    const int w = src.width(), h = src.height();
    const int half = kernel.half();
    QImage out = newPicture(src.size());
    uint8_t* outBits = out.bits();
    const ptrdiff_t stride = out.bytesPerLine();

    parallelFor(h, [&](int y0, int y1) {
        std::vector<uint8_t> padded(size_t(w + 2 * half) * 4);
        std::vector<const uint8_t*> taps(size_t(kernel.taps()));
        for (int k = 0; k < kernel.taps(); ++k) taps[size_t(k)] = padded.data() + size_t(k) * 4;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* line = src.constScanLine(y);
            for (int x = -half; x < w + half; ++x)
                std::copy_n(line + size_t(std::clamp(x, 0, w - 1)) * 4, 4,
                            padded.data() + size_t(x + half) * 4);
            kernel.weigh(taps.data(), outBits + y * stride, size_t(w) * 4);
        }
    });

    constexpr int kStrip = 32;
    const int strips = (w + kStrip - 1) / kStrip;
    parallelFor(
        strips,
        [&](int s0, int s1) {
            std::vector<uint8_t> padded(size_t(kStrip) * 4 * size_t(h + 2 * half));
            std::vector<const uint8_t*> taps(size_t(kernel.taps()));
            for (int s = s0; s < s1; ++s) {
                const int x0 = s * kStrip;
                const size_t lanes = size_t(std::min(kStrip, w - x0)) * 4;
                for (int y = -half; y < h + half; ++y)
                    std::copy_n(outBits + std::clamp(y, 0, h - 1) * stride + x0 * 4, lanes,
                                padded.data() + size_t(y + half) * lanes);
                for (int y = 0; y < h; ++y) {
                    for (int k = 0; k < kernel.taps(); ++k)
                        taps[size_t(k)] = padded.data() + size_t(y + k) * lanes;
                    kernel.weigh(taps.data(), outBits + y * stride + x0 * 4, lanes);
                }
            }
        },
        1);
    return out;
}

QImage blurBytes(const QImage& src, double sigma) {
    if (sigma < kExactKernelBelowSigma) return blurKernel(src, GaussianKernel::matching(sigma));
    return blurBoxes(src, boxRadii(sigma));
}

}  // namespace

QImage apply(const QImage& picture, const GaussianBlur& p) {
    if (!std::isfinite(p.radius) || p.radius < 0 || p.radius > 1000)
        throw std::invalid_argument("The blur radius must lie within 0 to 1000.");
    const QImage src = asArgb32(picture);
    if (p.radius == 0.0 || src.isNull()) return src.copy();
    const double sigma = p.radius / 3.0;
    if (!hasTransparency(src)) return blurBytes(src, sigma);
    // Straight colours of see-through pixels (often black) must not bleed into
    // the visible edge: blur premultiplied values, then straighten them again.
    QImage blurred = blurBytes(src.convertToFormat(QImage::Format_ARGB32_Premultiplied), sigma);
    blurred.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return asArgb32(blurred);
}

}  // namespace imaging::effects
