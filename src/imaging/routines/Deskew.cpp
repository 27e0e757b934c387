#include "imaging/routines/Deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/routines/DeskewSearch.h"

namespace imaging::deskew {

namespace {

// Lines of text joined into bars stand out at their angle at least 8.5 times
// their median over every third degree (pages of paragraphs in several fonts
// at 14 to 40 pixels, scanned pages, sparse pages, two columns, receipts,
// strips, white on dark, titles, pages with a photo inset); photos, noise,
// shades and blobs whose search lands off 0 at most 4.4 times. Photos of rows
// of things (brick courses, coins in rows) reach 8 to 10 and are levelled like
// a facade.
constexpr double kLeastConfidence = 6;

// A picture's pixels as the rotation reads them, a few million times.
struct SourcePixels {
    explicit SourcePixels(const QImage& src)
        : bits(src.constBits()),
          bytesPerLine(src.bytesPerLine()),
          width(src.width()),
          height(src.height()) {}
    const QRgb* line(int y) const { return reinterpret_cast<const QRgb*>(bits + y * bytesPerLine); }
    const uchar* bits;
    qsizetype bytesPerLine;
    int width, height;
};

// The source at (x, y), pixel centres on whole numbers, blended from its four
// nearest pixels; the outside counts as transparent. Blended premultiplied, so
// the edge toward the outside fades without darkening.
QRgb sampleBetweenPixels(const SourcePixels& src, double x, double y) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    // Four equal pixels, as most of a page's white and the inside of its
    // strokes are, blend to that pixel (or to transparent black).
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < src.width && y0 + 1 < src.height) {
        const QRgb* const top = src.line(y0) + x0;
        const QRgb* const bottom = src.line(y0 + 1) + x0;
        if (top[1] == top[0] && bottom[0] == top[0] && bottom[1] == top[0])
            return qAlpha(top[0]) ? top[0] : 0;
    }
    const double fx = x - x0, fy = y - y0;
    double alpha = 0, red = 0, green = 0, blue = 0;
    for (int dy = 0; dy < 2; ++dy) {
        const int sy = y0 + dy;
        if (sy < 0 || sy >= src.height) continue;
        const QRgb* const line = src.line(sy);
        for (int dx = 0; dx < 2; ++dx) {
            const int sx = x0 + dx;
            if (sx < 0 || sx >= src.width) continue;
            const QRgb p = line[sx];
            const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * qAlpha(p);
            alpha += weight;
            red += weight * qRed(p);
            green += weight * qGreen(p);
            blue += weight * qBlue(p);
        }
    }
    if (alpha <= 0) return 0;
    const auto level = [alpha](double sum) { return clampChannel(std::lround(sum / alpha)); };
    return qRgba(level(red), level(green), level(blue), clampChannel(std::lround(alpha)));
}

}  // namespace

double detectSkewAngle(const QImage& source) {
    const SkewFinding found = findSkew(source);
    return found.confidence >= kLeastConfidence ? found.halfDegrees : 0.0;
}

QImage rotateKeepingSize(const QImage& source, double degrees) {
    const QImage src = asArgb32(source);
    if (src.isNull()) return {};
    if (degrees == 0.0) return src.copy();
    // Each pixel of the result looks up where its centre comes from, turned
    // back: no picture larger than the result is ever made, so a tall strip
    // turns as well as a page does.
    const double radians = degrees * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double midX = src.width() * 0.5, midY = src.height() * 0.5;
    QImage out = newPicture(src.size());
    const SourcePixels pixels(src);
    uchar* const bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    const int width = out.width();
    parallelFor(out.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* to = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
            const double v = y + 0.5 - midY;
            for (int x = 0; x < width; ++x) {
                const double u = x + 0.5 - midX;
                to[x] = sampleBetweenPixels(pixels, u * c + v * s + midX - 0.5,
                                            v * c - u * s + midY - 0.5);
            }
        }
    });
    return out;
}

QImage apply(const QImage& source) {
    return rotateKeepingSize(source, -detectSkewAngle(source));
}

}  // namespace imaging::deskew
