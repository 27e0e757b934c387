#include "imaging/routines/PrismScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/routines/PixelAccess.h"

namespace imaging::prism {

namespace {

inline uint32_t wave(double product) {
    // Truncate toward zero, reduce modulo 255 (sign of the dividend), drop the sign.
    return uint32_t(std::abs(int64_t(product) % 255));
}

void onePass(const QImage& src, QImage& out, int n) {
    const int w = src.width(), h = src.height();
    std::vector<double> redWave(w);
    for (int x = 0; x < w; ++x) redWave[x] = std::sin(x / 15.0);
    std::vector<double> blueSin(w);
    // sin(x * y / 100) along a row is a sine of x at a fixed frequency: advance
    // it by the angle-addition rule and start afresh from the exact value every
    // few pixels, so the rounding never drifts.
    constexpr int kRestart = 64;
    for (int y = 0; y < h; ++y) {
        const double greenWave = std::cos(y / 20.0);
        uint8_t greenTable[256];
        for (int g = 0; g < 256; ++g) greenTable[g] = uint8_t(wave((greenWave * g) * n));

        const double d = y / 100.0;
        const double sinD = std::sin(d), cosD = std::cos(d);
        for (int x0 = 0; x0 < w; x0 += kRestart) {
            const double a = double(int64_t(x0) * y) / 100.0;
            double s = std::sin(a), c = std::cos(a);
            const int end = std::min(w, x0 + kRestart);
            for (int x = x0; x < end; ++x) {
                blueSin[x] = s;
                const double s2 = s * cosD + c * sinD;
                c = c * cosD - s * sinD;
                s = s2;
            }
        }

        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const uint32_t r = wave((redWave[x] * double((p >> 16) & 0xFF)) * n);
            const uint32_t g = greenTable[(p >> 8) & 0xFF];
            const uint32_t b = wave((blueSin[x] * n) * double(p & 0xFF));
            line[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace

QImage apply(const QImage& source, int passes) {
    const QImage src = routines::asArgb32(source);
    if (src.isNull()) return {};
    QImage out(src.width(), src.height(), QImage::Format_ARGB32);
    if (out.isNull()) throw std::bad_alloc();
    if (passes < 1) {
        out = src.copy();
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) line[x] |= 0xFF000000u;
        }
        return out;
    }
    // Each further pass reads and paints the previous result with one pass
    // fewer, pixel by pixel; painting in place equals painting a copy.
    onePass(src, out, passes);
    for (int n = passes - 1; n >= 1; --n) onePass(out, out, n);
    return out;
}

}  // namespace imaging::prism
