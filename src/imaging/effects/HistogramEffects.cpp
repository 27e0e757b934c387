// Effects driven by the picture's own histograms.
#include <algorithm>
#include <mutex>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/effects/ChannelTables.h"
#include "imaging/effects/Effects.h"

namespace imaging::effects {

namespace {
// Each band of rows counts into its own Histograms, and the bands are then added into one total.
// The counts are integers, so the result does not depend on how the rows are split or which band
// finishes first. Alpha is not looked at, so see-through pixels count like any others.
Histograms countLevels(const QImage& picture, bool withLuminance) {
    const QImage src = asArgb32(picture);
    Histograms total;
    std::mutex merge;
    const int w = src.width();
    parallelFor(src.height(), [&](int y0, int y1) {
        Histograms h;
        for (int y = y0; y < y1; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                ++h.red[r];
                ++h.green[g];
                ++h.blue[b];
                if (withLuminance) ++h.luminance[greyLevel(c)];
            }
        }
        // Taken once per band, after its counting, so the pixel loop runs without locking.
        std::lock_guard<std::mutex> lock(merge);
        for (size_t i = 0; i < 256; ++i) {
            total.red[i] += h.red[i];
            total.green[i] += h.green[i];
            total.blue[i] += h.blue[i];
            total.luminance[i] += h.luminance[i];
        }
    });
    return total;
}
}  // namespace

Histograms histograms(const QImage& picture) {
    return countLevels(picture, true);
}

Histograms channelHistograms(const QImage& picture) {
    return countLevels(picture, false);
}

namespace {

using Table = std::array<uint8_t, 256>;

// out = 255 * (v - min) / (max - min), per channel; a flat channel stays as it is
Table stretchTable(const std::array<uint64_t, 256>& h) {
    Table t{};
    // With no counts at all, lo stops at 255 and hi at 0, which the hi <= lo test below treats
    // like a flat channel, avoiding a division by zero.
    int lo = 0, hi = 255;
    while (lo < 255 && h[size_t(lo)] == 0) ++lo;
    while (hi > 0 && h[size_t(hi)] == 0) --hi;
    // Adding half the divisor rounds to nearest: with lo 50 and hi 200, level 100 gives (25500 +
    // 150) / 300 = 85. Levels outside lo..hi are clamped.
    for (int v = 0; v < 256; ++v)
        t[size_t(v)] =
            hi <= lo ? uint8_t(v)
                     : uint8_t(std::clamp((510 * (v - lo) + (hi - lo)) / (2 * (hi - lo)), 0, 255));
    return t;
}

// out = round(255 * (cdf(v) - cdf(min)) / (N - cdf(min))), per channel
Table equalizeTable(const std::array<uint64_t, 256>& h) {
    Table t{};
    uint64_t total = 0;
    for (uint64_t c : h) total += c;
    // Count of the lowest occupied level, the cdf(min) of the formula.
    uint64_t first = 0;
    for (uint64_t c : h)
        if (c) {
            first = c;
            break;
        }
    uint64_t cdf = 0;
    for (size_t v = 0; v < 256; ++v) {
        cdf += h[v];
        // Also true for an empty histogram (0 == 0), so the divisor below is never zero.
        if (total == first) {
            t[v] = uint8_t(v);  // one level only: nothing to spread
        } else {
            // Below the lowest occupied level cdf is still 0, and the unsigned difference would
            // wrap.
            const uint64_t above = cdf > first ? cdf - first : 0;
            // Counts 10, 30 and 60 on three levels give 0, 85 and 255.
            t[v] = uint8_t((255 * above * 2 + (total - first)) / (2 * (total - first)));
        }
    }
    return t;
}

}  // namespace

QImage apply(const QImage& picture, const ContrastStretch&) {
    const Histograms h = countLevels(picture, false);
    const Table r = stretchTable(h.red), g = stretchTable(h.green), b = stretchTable(h.blue);
    return applyChannelTables(picture, r.data(), g.data(), b.data());
}

QImage apply(const QImage& picture, const Equalize&) {
    const Histograms h = countLevels(picture, false);
    const Table r = equalizeTable(h.red), g = equalizeTable(h.green), b = equalizeTable(h.blue);
    return applyChannelTables(picture, r.data(), g.data(), b.data());
}

}  // namespace imaging::effects
