#include "imaging/NormalizeLevels.h"

#include <mutex>

#include "imaging/PixelAccess.h"

namespace imaging {

namespace {

using Histogram = std::array<uint64_t, 256>;

struct Histograms {
    // Opacity is counted as GraphicsMagick keeps it, 255 - alpha, and only in
    // a picture with transparency.
    Histogram red{}, green{}, blue{}, opacity{};
    bool transparent = false;

    void add(const Histograms& o) {
        for (int v = 0; v < 256; ++v) {
            red[v] += o.red[v];
            green[v] += o.green[v];
            blue[v] += o.blue[v];
            opacity[v] += o.opacity[v];
        }
    }
};

// Counts of each row's pixels through count(row, width, histograms), the rows
// in bands on several threads.
template <class Count>
Histograms countRows(const QImage& argb, Count count) {
    Histograms total;
    std::mutex merging;
    const uchar* bits = argb.constBits();
    const qsizetype stride = argb.bytesPerLine();
    const int w = argb.width();
    parallelFor(
        argb.height(),
        [&](int y0, int y1) {
            // Two sets, for even and odd pixels: neighbours often share a
            // level, and one set would make each count wait for the last.
            Histograms even, odd;
            for (int y = y0; y < y1; ++y) count(rowOf(bits, stride, y), w, even, odd);
            even.add(odd);
            const std::lock_guard<std::mutex> lock(merging);
            total.add(even);
            total.transparent = total.transparent || even.transparent;
        },
        rowsPerThread(w));
    return total;
}

// A row count handing even and odd pixels to countPixel(pixel, histograms),
// and noting transparency.
template <class CountPixel>
auto rowCount(CountPixel countPixel) {
    return [countPixel](const QRgb* row, int w, Histograms& even, Histograms& odd) {
        QRgb all = 0xFFFFFFFFu;
        int x = 0;
        for (; x + 1 < w; x += 2) {
            const QRgb c0 = row[x], c1 = row[x + 1];
            all &= c0 & c1;
            countPixel(c0, even);
            countPixel(c1, odd);
        }
        if (x < w) {
            all &= row[x];
            countPixel(row[x], even);
        }
        if (qAlpha(all) != 255) even.transparent = true;
    };
}

// Counts of the picture's channels or, with `grey`, of its grey (greyLevel)
// in red, green and blue alike.
Histograms histogramsOf(const QImage& argb, bool grey) {
    Histograms h =
        grey ? countRows(argb, rowCount([](QRgb c, Histograms& to) { ++to.red[greyLevel(c)]; }))
             : countRows(argb, rowCount([](QRgb c, Histograms& to) {
                             ++to.red[(c >> 16) & 0xFF];
                             ++to.green[(c >> 8) & 0xFF];
                             ++to.blue[c & 0xFF];
                         }));
    if (grey) h.green = h.blue = h.red;
    if (h.transparent) {
        h.opacity = countRows(argb, [](const QRgb* row, int w, Histograms& even, Histograms&) {
                        for (int x = 0; x < w; ++x) ++even.opacity[255 - (row[x] >> 24)];
                    }).opacity;
    }
    return h;
}

// Black and white points in 16-bit levels. GraphicsMagick walks all 65536
// levels, but only multiples of 257 hold pixels: the lower walk stops below
// 65535 and the upper one above 0, which is where they end when no level
// passes the threshold.
struct Bounds {
    uint32_t low = 65535, high = 0;
};

Bounds boundsOf(const Histogram& histogram, double threshold) {
    Bounds b;
    double sum = 0;
    for (uint32_t v = 0; v < 255; ++v) {
        sum += double(histogram[v]);
        if (sum > threshold) {
            b.low = v * 257;
            break;
        }
    }
    sum = 0;
    for (uint32_t v = 255; v >= 1; --v) {
        sum += double(histogram[v]);
        if (sum > threshold) {
            b.high = v * 257;
            break;
        }
    }
    return b;
}

// 16-bit result for each 8-bit level; equal bounds leave the channel alone.
std::array<uint16_t, 256> curveOf(Bounds b) {
    std::array<uint16_t, 256> curve{};
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t i = v * 257;
        if (b.low == b.high)
            curve[v] = uint16_t(i);
        else if (i < b.low)
            curve[v] = 0;
        else if (i > b.high)
            curve[v] = 65535;
        else  // truncated, as GraphicsMagick's cast does
            curve[v] = uint16_t((65535.0 * double(i - b.low)) / double(b.high - b.low));
    }
    return curve;
}

NormalizeCurves curvesOf(const Histograms& h, const QSize& size) {
    const uint64_t pixels = uint64_t(size.width()) * uint64_t(size.height());
    // 0.1 % of the pixels, worked out in the same steps and truncated alike.
    const double threshold = double(int64_t(double(pixels) * 0.01 * 0.1));

    // When a search finds no contrast it is repeated without the threshold;
    // GraphicsMagick asks that of the red bounds for every channel.
    Bounds red = boundsOf(h.red, threshold);
    if (red.low == red.high) red = boundsOf(h.red, 0);
    const auto bounds = [&](const Histogram& histogram) {
        const Bounds b = boundsOf(histogram, threshold);
        return red.low == red.high ? boundsOf(histogram, 0) : b;
    };

    NormalizeCurves curves;
    curves.red = curveOf(red);
    curves.green = curveOf(bounds(h.green));
    curves.blue = curveOf(bounds(h.blue));
    // Opacity takes part only in a picture with transparency.
    curves.transparent = h.transparent;
    const std::array<uint16_t, 256> opacity =
        curveOf(curves.transparent ? bounds(h.opacity) : Bounds{0, 0});
    for (int a = 0; a < 256; ++a) curves.alpha[a] = uint16_t(65535 - opacity[255 - a]);
    return curves;
}

}  // namespace

NormalizeCurves normalizeCurves(const QImage& argb) {
    return curvesOf(histogramsOf(argb, false), argb.size());
}

NormalizeCurves normalizeGreyCurves(const QImage& argb) {
    return curvesOf(histogramsOf(argb, true), argb.size());
}

QImage normalizeLevels(const QImage& picture) {
    const QImage argb = asArgb32(picture);
    const NormalizeCurves curves = normalizeCurves(argb);
    std::array<uint32_t, 256> red, green, blue, alpha;
    for (uint32_t v = 0; v < 256; ++v) {
        red[v] = levelOf16(curves.red[v]) << 16;
        green[v] = levelOf16(curves.green[v]) << 8;
        blue[v] = levelOf16(curves.blue[v]);
        alpha[v] = levelOf16(curves.alpha[v]) << 24;
    }
    if (!curves.transparent) {  // every alpha is 255 and stays so
        return mapRows(argb, [&](int, const QRgb* in, QRgb* out, int w) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = in[x];
                out[x] =
                    0xFF000000u | red[(c >> 16) & 0xFF] | green[(c >> 8) & 0xFF] | blue[c & 0xFF];
            }
        });
    }
    return mapRows(argb, [&](int, const QRgb* in, QRgb* out, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = in[x];
            out[x] =
                alpha[c >> 24] | red[(c >> 16) & 0xFF] | green[(c >> 8) & 0xFF] | blue[c & 0xFF];
        }
    });
}

}  // namespace imaging
