#include "imaging/routines/AutoWhiteBalance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imaging/routines/PixelAccess.h"

namespace imaging::awb {

namespace {
using Table = std::array<uint8_t, 256>;

Table channelTable(double scale, double exponent, double offset) {
    Table table{};
    for (int c = 0; c < 256; ++c) {
        double v = std::pow((c * scale) / 255.0, exponent);
        v = v * 255.0 + offset;
        v = std::min(std::max(v, 0.0), 255.0);  // NaN stays NaN here...
        table[c] = std::isnan(v) ? 0 : uint8_t(v);  // ...and never reaches the cast
    }
    return table;
}
}  // namespace

QImage apply(const QImage& source, const Params& params) {
    const QImage src = routines::asArgb32(source);
    if (src.isNull()) return {};
    const int w = src.width(), h = src.height();

    // Exact integer sums: a 32767 x 32767 picture of white still fits 64 bits.
    uint64_t sumR = 0, sumG = 0, sumB = 0;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uint32_t r = 0, g = 0, b = 0;  // one line of 32767 pixels fits 32 bits
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            r += (p >> 16) & 0xFF;
            g += (p >> 8) & 0xFF;
            b += p & 0xFF;
        }
        sumR += r;
        sumG += g;
        sumB += b;
    }
    const double n = double(int64_t(w) * int64_t(h));
    const double meanR = double(sumR) / n, meanG = double(sumG) / n, meanB = double(sumB) / n;
    const double avg = (meanR + meanG + meanB) / 3.0;
    // A channel that is 0 everywhere has nothing to balance: it keeps scale 1
    // instead of dividing by zero.
    auto scaleOf = [avg](double mean) { return mean > 0.0 ? avg / mean : 1.0; };
    // A gamma of 0 or below would make the exponent meaningless.
    const double gamma = params.gamma > 0.0 ? params.gamma : 0.01;
    const double exponent = 1.0 / gamma;
    const double offset = double(params.brightnessOffset);
    const Table tR = channelTable(scaleOf(meanR), exponent, offset);
    const Table tG = channelTable(scaleOf(meanG), exponent, offset);
    const Table tB = channelTable(scaleOf(meanB), exponent, offset);

    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) throw std::bad_alloc();
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            line[x] = 0xFF000000u | (uint32_t(tR[(p >> 16) & 0xFF]) << 16) |
                      (uint32_t(tG[(p >> 8) & 0xFF]) << 8) | tB[p & 0xFF];
        }
    }
    return out;
}

}  // namespace imaging::awb
