#include "imaging/routines/PencilSketch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "imaging/routines/PixelAccess.h"

namespace imaging::pencil {

namespace {

// Integer weights summing to 256, so a 16-bit accumulator never overflows
// (255 * 256 < 65536) and the loops vectorise.
std::vector<uint16_t> gaussianWeights(int radius) {
    const double sigma = std::max(radius / 2.0, 0.5);
    std::vector<double> w(2 * radius + 1);
    double total = 0;
    for (int k = -radius; k <= radius; ++k)
        total += w[k + radius] = std::exp(-(k * k) / (2 * sigma * sigma));
    std::vector<uint16_t> weights(w.size());
    int sum = 0;
    for (size_t i = 0; i < w.size(); ++i) sum += weights[i] = uint16_t(std::lround(w[i] / total * 256));
    weights[radius] = uint16_t(weights[radius] + (256 - sum));  // exact total
    return weights;
}

using DodgeTable = std::array<uint8_t, 256 * 256>;  // [grey][blurred negative]

const DodgeTable& dodgeTable() {
    static const DodgeTable table = [] {
        DodgeTable t{};
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) t[g * 256 + b] = uint8_t(dodge(g, b));
        return t;
    }();
    return table;
}

using BlendTable = std::vector<uint8_t>;  // [drawing value][colour value]

BlendTable blendTable(double weight) {
    BlendTable t(256 * 256);
    const double keep = 1.0 - weight;
    for (int s = 0; s < 256; ++s) {
        const int base = std::max(30, s);
        const double factor = 255.0 / (256 - base);
        for (int c = 0; c < 256; ++c) {
            const int dodged = int(std::min(255.0, factor * c));
            const double out = base * keep + dodged * weight;
            // The mix overshoots for every weight above 1: clamp instead of
            // letting the value wrap into another colour.
            t[s * 256 + c] = uint8_t(routines::clampChannel((long long)out));
        }
    }
    return t;
}

}  // namespace

void greyPlane(const QImage& argb, uint8_t* grey) {
    const int w = argb.width(), h = argb.height();
    // 0.299, 0.587, 0.114 in 16-bit fixed point.
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uint8_t* g = grey + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            g[x] = uint8_t((19595u * ((p >> 16) & 0xFF) + 38470u * ((p >> 8) & 0xFF) +
                            7471u * (p & 0xFF) + 32768u) >>
                           16);
        }
    }
}

void gaussianBlurPlane(const uint8_t* in, uint8_t* out, int width, int height, int radius) {
    if (radius < 1) {
        std::copy(in, in + size_t(width) * height, out);
        return;
    }
    const std::vector<uint16_t> weights = gaussianWeights(radius);
    const int taps = int(weights.size());
    std::vector<uint8_t> across(size_t(width) * height);
    std::vector<uint8_t> padded(size_t(width) + 2 * radius);
    std::vector<uint16_t> acc(width);

    // Across each row, the row's edge pixels repeated beyond it.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in + size_t(y) * width;
        std::fill(padded.begin(), padded.begin() + radius, row[0]);
        std::copy(row, row + width, padded.begin() + radius);
        std::fill(padded.begin() + radius + width, padded.end(), row[width - 1]);
        std::fill(acc.begin(), acc.end(), uint16_t(128));  // rounding
        for (int k = 0; k < taps; ++k) {
            const uint16_t wk = weights[k];
            const uint8_t* src = padded.data() + k;
            for (int x = 0; x < width; ++x) acc[x] = uint16_t(acc[x] + wk * src[x]);
        }
        uint8_t* dst = across.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) dst[x] = uint8_t(acc[x] >> 8);
    }
    // Down each column, the top and bottom rows repeated beyond the picture.
    for (int y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), uint16_t(128));
        for (int k = 0; k < taps; ++k) {
            const int sy = std::clamp(y + k - radius, 0, height - 1);
            const uint16_t wk = weights[k];
            const uint8_t* src = across.data() + size_t(sy) * width;
            for (int x = 0; x < width; ++x) acc[x] = uint16_t(acc[x] + wk * src[x]);
        }
        uint8_t* dst = out + size_t(y) * width;
        for (int x = 0; x < width; ++x) dst[x] = uint8_t(acc[x] >> 8);
    }
}

QImage sketch(const QImage& source) {
    const QImage src = routines::asArgb32(source);
    if (src.isNull()) return {};
    const int w = src.width(), h = src.height();
    const size_t n = size_t(w) * h;
    std::vector<uint8_t> grey(n), negative(n);
    greyPlane(src, grey.data());
    for (size_t i = 0; i < n; ++i) negative[i] = uint8_t(255 - grey[i]);
    std::vector<uint8_t> blurred(n);
    gaussianBlurPlane(negative.data(), blurred.data(), w, h, blurRadiusFor(w));

    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) throw std::bad_alloc();
    const DodgeTable& table = dodgeTable();
    for (int y = 0; y < h; ++y) {
        const uint8_t* g = grey.data() + size_t(y) * w;
        const uint8_t* b = blurred.data() + size_t(y) * w;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t v = table[g[x] * 256 + b[x]];
            line[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    }
    return out;
}

QImage blendWithColor(const QImage& drawingIn, const QImage& colourIn, double weight) {
    const QImage drawing = routines::asArgb32(drawingIn);
    const QImage colour = routines::asArgb32(colourIn);
    if (drawing.isNull() || colour.size() != drawing.size()) return {};
    const int w = drawing.width(), h = drawing.height();
    const BlendTable table = blendTable(weight);
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) throw std::bad_alloc();
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        const auto* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t sr = (s[x] >> 16) & 0xFF, sg = (s[x] >> 8) & 0xFF, sb = s[x] & 0xFF;
            if ((sr + sg + sb) / 3 > 245) {
                line[x] = 0xFFFFFFFFu;
                continue;
            }
            const uint32_t cr = (c[x] >> 16) & 0xFF, cg = (c[x] >> 8) & 0xFF, cb = c[x] & 0xFF;
            line[x] = 0xFF000000u | (uint32_t(table[sr * 256 + cr]) << 16) |
                      (uint32_t(table[sg * 256 + cg]) << 8) | table[sb * 256 + cb];
        }
    }
    return out;
}

QImage applyColor(const QImage& source, double weight) {
    return blendWithColor(sketch(source), source, weight);
}

}  // namespace imaging::pencil
