#include "imaging/routines/PrismScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imaging/PixelAccess.h"

namespace imaging::prism {

namespace {

// Truncate toward zero, reduce modulo 255 (sign of the dividend), drop the sign.
inline uint32_t wave(double product) {
    return uint32_t(std::abs(int64_t(product) % 255));
}

// The same for a single pass, whose products lie within -255..255: the
// remainder only turns 255 into 0, so no division is needed.
inline uint32_t singleWave(double product) {
    const int v = std::abs(int(product));
    return uint32_t(v == 255 ? 0 : v);
}

// Red and blue of one single-pass row, in plain loops that vectorise; the
// green table lookup follows in a loop of its own.
VEXLO_WIDE_VECTORS
void singlePassRow(const double* redWave, const double* blueSin, const uint8_t* greenTable,
                   const QRgb* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        const uint32_t r = singleWave(redWave[x] * double((p >> 16) & 0xFF));
        const uint32_t b = singleWave(blueSin[x] * double(p & 0xFF));
        out[x] = 0xFF000000u | (r << 16) | (p & 0xFF00u) | b;  // green still to come
    }
    for (int x = 0; x < width; ++x)
        out[x] = (out[x] & 0xFFFF00FFu) | (uint32_t(greenTable[(out[x] >> 8) & 0xFF]) << 8);
}

// sin(x * y / 100) for x = 0 .. width-1 of row y. Along a row this is a sine
// of x at one frequency d = y / 100: every block of kBlock pixels starts from
// the exact value at its first pixel and adds the offsets within the block by
// the angle-addition rule, so rounding never builds up along the row.
class BlueWave {
public:
    static constexpr int kBlock = 256;
    explicit BlueWave(int width) : values_(width), sinJ_(kBlock), cosJ_(kBlock) {}

    const double* row(int y) {
        const double d = y / 100.0;
        const double sinD = std::sin(d), cosD = std::cos(d);
        double s = 0.0, c = 1.0;
        for (int j = 0; j < kBlock; ++j) {
            sinJ_[j] = s;
            cosJ_[j] = c;
            const double s2 = s * cosD + c * sinD;
            c = c * cosD - s * sinD;
            s = s2;
        }
        const int width = int(values_.size());
        for (int x0 = 0; x0 < width; x0 += kBlock) {
            const double a = double(int64_t(x0) * y) / 100.0;
            const double s0 = std::sin(a), c0 = std::cos(a);
            const int n = std::min(kBlock, width - x0);
            double* out = values_.data() + x0;
            for (int j = 0; j < n; ++j) out[j] = s0 * cosJ_[j] + c0 * sinJ_[j];
            out[0] = s0;  // exact at the block's start (x = 0 or y = 0 gives 0)
        }
        return values_.data();
    }

private:
    std::vector<double> values_, sinJ_, cosJ_;
};

// One pass from `src` into `out` (which may be the same pixels).
void onePass(const uchar* srcBits, qsizetype srcStride, uchar* outBits, qsizetype outStride, int w,
             int h, int n) {
    std::vector<double> redWave(w);
    for (int x = 0; x < w; ++x) redWave[x] = std::sin(x / 15.0);
    const auto paintBand = [&](int begin, int end) {
        BlueWave blue(w);
        for (int y = begin; y < end; ++y) {
            const double greenWave = std::cos(y / 20.0);
            uint8_t greenTable[256];
            for (int g = 0; g < 256; ++g) greenTable[g] = uint8_t(wave((greenWave * g) * n));
            const double* blueSin = blue.row(y);
            const QRgb* in = rowOf(srcBits, srcStride, y);
            QRgb* line = rowOf(outBits, outStride, y);
            if (n == 1) {
                singlePassRow(redWave.data(), blueSin, greenTable, in, line, w);
            } else {
                for (int x = 0; x < w; ++x) {
                    const QRgb p = in[x];
                    const uint32_t r = wave((redWave[x] * double((p >> 16) & 0xFF)) * n);
                    const uint32_t b = wave((blueSin[x] * n) * double(p & 0xFF));
                    line[x] =
                        0xFF000000u | (r << 16) | (uint32_t(greenTable[(p >> 8) & 0xFF]) << 8) | b;
                }
            }
        }
    };
    parallelFor(h, paintBand, rowsPerThread(w));
}

}  // namespace

QImage apply(const QImage& source, int passes) {
    const QImage src = asArgb32(source);
    if (src.isNull()) return {};
    if (passes < 1) {
        QImage out = src.copy();
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) line[x] |= 0xFF000000u;
        }
        return out;
    }
    QImage out = newPicture(src.size());
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    // Each further pass reads and paints the previous result with one pass
    // fewer, pixel by pixel; painting in place equals painting a copy.
    onePass(src.constBits(), src.bytesPerLine(), outBits, outStride, src.width(), src.height(),
            passes);
    for (int n = passes - 1; n >= 1; --n)
        onePass(outBits, outStride, outBits, outStride, src.width(), src.height(), n);
    return out;
}

}  // namespace imaging::prism
