// Effects that map each pixel on its own: tables per channel where they can.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "imaging/PixelAccess.h"
#include "imaging/effects/ChannelTables.h"
#include "imaging/effects/Effects.h"

namespace imaging::effects {

namespace {

using Table = std::array<uint8_t, 256>;

// Rounds before clamping, halves away from zero: 127.5 gives 128, -3.2 gives 0 and 300 gives 255.
// The clamp must precede the cast, which would wrap 300 to 44.
uint8_t clampLevel(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Works f out once per level instead of once per pixel. Its results may run past 0 to 255, as
// clampLevel brings them back.
template <class F>
Table makeTable(F f) {
    Table t{};
    for (int v = 0; v < 256; ++v) t[size_t(v)] = clampLevel(f(v));
    return t;
}

QImage applyTable(const QImage& picture, const Table& t) {
    return applyChannelTables(picture, t.data(), t.data(), t.data());
}

void require(bool ok, const char* message) {
    if (!ok) throw std::invalid_argument(message);
}

// Schlick's bias: b(t) = t / ((1/b - 2)(1 - t) + 1); b = 0.5 gives t.
double schlickBias(double b, double t) {
    // For b strictly between 0 and 1 and t within 0 to 1 the divisor stays above 0. At t = 0.5 the
    // result is b itself: b = 0.25 gives 0.5 / (2 * 0.5 + 1) = 0.25.
    return t / ((1.0 / b - 2.0) * (1.0 - t) + 1.0);
}

// The output levels may be in either order; outLow above outHigh turns the channel's ramp around.
// With input 50 to 150, gamma 2 and output 0 to 255, level 75 gives t = 0.25, its root 0.5, then
// 127.5, stored as 128.
Table levelsTable(const ChannelLevels& l) {
    require(l.inLow >= 0 && l.inHigh <= 255 && l.inLow <= l.inHigh,
            "The input levels must lie within 0 to 255, the low one not above the high one.");
    require(l.outLow >= 0 && l.outLow <= 255 && l.outHigh >= 0 && l.outHigh <= 255,
            "The output levels must lie within 0 to 255.");
    require(std::isfinite(l.gamma) && l.gamma > 0.0, "The gamma must be above 0.");
    // out = outLow + (outHigh - outLow) * clamp((v - inLow) / (inHigh - inLow))^(1/gamma);
    // equal input levels make a step: below them outLow, from them on outHigh.
    return makeTable([&](int v) {
        // Equal input levels are handled apart because the ramp would divide by zero.
        const double t = l.inLow == l.inHigh
                             ? (v >= l.inHigh ? 1.0 : 0.0)
                             : std::clamp(double(v - l.inLow) / (l.inHigh - l.inLow), 0.0, 1.0);
        return l.outLow + (l.outHigh - l.outLow) * std::pow(t, 1.0 / l.gamma);
    });
}

Table brightnessTable(const Brightness& p) {
    // NaN fails here too. At the ends of the range every level becomes 255 or 0; at 0.2 the shift
    // is 51, so 100 becomes 151 and 230 stops at 255.
    require(std::isfinite(p.value) && std::abs(p.value) <= 1.0,
            "The brightness must lie within -1 to 1.");
    // out = v + 255 * value
    return makeTable([&](int v) { return v + 255.0 * p.value; });
}

Table contrastTable(const Contrast& p) {
    // 1 itself is refused because the tangent has no finite value at a quarter turn.
    require(std::isfinite(p.value) && std::abs(p.value) < 1.0,
            "The contrast must lie between -1 and 1.");
    // out = 127.5 + (v - 127.5) * tan((value + 1) * pi / 4): slope 1 at 0, flat at -1, steep near 1
    const double slope = p.value == 0.0 ? 1.0 : std::tan((p.value + 1.0) * M_PI / 4.0);
    // Levels move away from or towards the middle, 127.5. A value of 0.5 gives a slope of about
    // 2.41, so 100 falls to 61 and 200 is cut to 255.
    return makeTable([&](int v) { return 127.5 + (v - 127.5) * slope; });
}

}  // namespace

QImage apply(const QImage& picture, const Brightness& p) {
    return applyTable(picture, brightnessTable(p));
}

QImage apply(const QImage& picture, const Contrast& p) {
    return applyTable(picture, contrastTable(p));
}

QImage apply(const QImage& picture, const BrightnessThenContrast& p) {
    // One pass through the two tables chained: the same levels as two passes.
    const Table brightness = brightnessTable(p.brightness);
    const Table contrast = contrastTable(p.contrast);
    Table both{};
    // The inner lookup is already rounded and cut, so the order matters: with brightness 0.2 and
    // contrast -0.5, levels 204 and 230 both reach 255 and then both become 180.
    for (size_t v = 0; v < 256; ++v) both[v] = contrast[brightness[v]];
    return applyTable(picture, both);
}

QImage apply(const QImage& picture, const GainBias& p) {
    require(std::isfinite(p.gain) && std::isfinite(p.bias) && p.gain >= 0 && p.gain <= 1 &&
                p.bias >= 0 && p.bias <= 1,
            "Gain and bias must lie within 0 to 1.");
    // Schlick: out = 255 * bias(b, gain(g, v/255)), gain(g,t) = t<.5 ? bias(1-g,2t)/2 :
    // 1-bias(1-g,2-2t)/2
    const double g = std::clamp(p.gain, 1e-3, 1.0 - 1e-3);
    // Bias 0 would divide by zero in schlickBias, and so would gain 1 through 1 - g, so the ends
    // of both ranges are pulled in by a thousandth.
    const double b = std::clamp(p.bias, 1e-3, 1.0 - 1e-3);
    return applyTable(picture, makeTable([&](int v) {
                          const double t = v / 255.0;
                          // The upper half mirrors the lower one about the middle. With gain 0.75
                          // and bias 0.5, level 51 (t = 0.2) falls to 23 and level 204 (t = 0.8)
                          // rises to 232. Gain and bias of 0.5 leave the levels as they are.
                          const double gained =
                              t < 0.5 ? schlickBias(1.0 - g, 2.0 * t) / 2.0
                                      : 1.0 - schlickBias(1.0 - g, 2.0 - 2.0 * t) / 2.0;
                          return 255.0 * schlickBias(b, gained);
                      }));
}

QImage apply(const QImage& picture, const GreyScale&) {
    // grey = 0.299 R + 0.587 G + 0.114 B (Rec. 601 luma), rounded
    return mapRows(asArgb32(picture), [](int, const QRgb* in, QRgb* out, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = in[x];
            const uint32_t grey = greyLevel(c);
            // Each output level depends on all three channels, which tables per channel cannot
            // express, so the pixels are worked directly and alpha is carried over.
            out[x] = (c & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
        }
    });
}

QImage apply(const QImage& picture, const Invert&) {
    // out = 255 - v on red, green and blue
    return mapRows(asArgb32(picture), [](int, const QRgb* in, QRgb* out, int w) {
        // Flipping all eight bits of a channel equals 255 - v: 0x30 (48) becomes 0xCF (207). The
        // mask is zero over alpha, which therefore stays.
        for (int x = 0; x < w; ++x) out[x] = in[x] ^ 0x00FFFFFFu;
    });
}

QImage apply(const QImage& picture, const Sepia& p) {
    require(std::isfinite(p.level) && p.level >= 0 && p.level <= 1,
            "The sepia level must lie within 0 to 1.");
    // out = (1 - level) * rgb + level * M * rgb, M the classic sepia matrix
    static constexpr double M[3][3] = {
        {0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
    // Fixed point, 16 fraction bits; level 0 gives exactly the unit matrix.
    uint32_t w[3][3];
    // No weight is negative, and at level 1 the largest row adds up to 1.351, so a pixel's sum
    // stays near 22.6 million, well inside 32 bits.
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            w[o][i] = uint32_t(
                std::lround((p.level * M[o][i] + (o == i ? 1.0 - p.level : 0.0)) * 65536.0));
    // The first letter is the output channel and the second the input: rg is the share of green in
    // the new red.
    const uint32_t rr = w[0][0], rg = w[0][1], rb = w[0][2], gr = w[1][0], gg = w[1][1],
                   gb = w[1][2], br = w[2][0], bg = w[2][1], bb = w[2][2];
    return mapRows(asArgb32(picture), [=](int, const QRgb* in, QRgb* out, int width) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = in[x];
            const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // Adding 32768, half a unit, rounds the shift to the nearest level. The cap is needed
            // because the red and green rows add up to more than 1: white at level 1 gives 344 for
            // red, cut to 255, while blue comes to 239.
            const uint32_t nr = std::min(255u, (rr * r + rg * g + rb * b + 32768u) >> 16);
            const uint32_t ng = std::min(255u, (gr * r + gg * g + gb * b + 32768u) >> 16);
            const uint32_t nb = std::min(255u, (br * r + bg * g + bb * b + 32768u) >> 16);
            out[x] = (c & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
        }
    });
}

QImage apply(const QImage& picture, const Levels& p) {
    const Table all = levelsTable(p.all);
    Table r = levelsTable(p.red), g = levelsTable(p.green), b = levelsTable(p.blue);
    for (int v = 0; v < 256; ++v) {
        r[size_t(v)] = r[all[size_t(v)]];
        g[size_t(v)] = g[all[size_t(v)]];
        b[size_t(v)] = b[all[size_t(v)]];
    }
    // All four sets of levels were checked while their tables were built, so a bad one throws
    // before a result picture is allocated.
    return applyChannelTables(picture, r.data(), g.data(), b.data());
}

}  // namespace imaging::effects
