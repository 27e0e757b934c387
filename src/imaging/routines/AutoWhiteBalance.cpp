#include "imaging/routines/AutoWhiteBalance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "imaging/PixelAccess.h"

namespace imaging::awb {

namespace {
using Table = std::array<uint8_t, 256>;

Table channelTable(double scale, double exponent, double offset) {
    Table table{};
    for (int c = 0; c < 256; ++c) {
        double v = std::pow((c * scale) / 255.0, exponent);
        v = v * 255.0 + offset;
        v = std::min(std::max(v, 0.0), 255.0);      // NaN stays NaN here...
        table[c] = std::isnan(v) ? 0 : uint8_t(v);  // ...and never reaches the cast
    }
    return table;
}
}  // namespace

QImage apply(const QImage& source, const Params& params) {
    const QImage src = asArgb32(source);
    if (src.isNull()) return {};
    const int w = src.width(), h = src.height();

    // Exact integer sums: a 32767 x 32767 picture of white still fits 64 bits.
    // Bands add their own sums, joined afterwards (the same totals in any order).
    std::mutex joinLock;
    uint64_t sumR = 0, sumG = 0, sumB = 0;
    const uchar* bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    const auto addBand = [&](int begin, int end) {
        uint64_t bandR = 0, bandG = 0, bandB = 0;
        for (int y = begin; y < end; ++y) {
            const QRgb* line = rowOf(bits, stride, y);
            uint64_t r = 0, g = 0, b = 0;  // a line may be wider than 32 bits can sum
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                r += (p >> 16) & 0xFF;
                g += (p >> 8) & 0xFF;
                b += p & 0xFF;
            }
            bandR += r;
            bandG += g;
            bandB += b;
        }
        std::lock_guard<std::mutex> lock(joinLock);
        sumR += bandR;
        sumG += bandG;
        sumB += bandB;
    };
    parallelFor(h, addBand, rowsPerThread(w));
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

    // Green and blue are looked up together: one 16-bit entry per pair.
    std::vector<uint16_t> greenBlue(65536);
    for (int g = 0; g < 256; ++g)
        for (int b = 0; b < 256; ++b) greenBlue[g * 256 + b] = uint16_t((tG[g] << 8) | tB[b]);
    return mapRows(src, [&](int, const QRgb* in, QRgb* line, int width) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            line[x] = 0xFF000000u | (uint32_t(tR[(p >> 16) & 0xFF]) << 16) | greenBlue[p & 0xFFFF];
        }
    });
}

}  // namespace imaging::awb
