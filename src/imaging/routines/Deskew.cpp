#include "imaging/routines/Deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging::deskew {

namespace {

// The search works on a copy whose longer side is at most this many cells: a
// text line there is still many cells long, so half a degree still moves its
// ends apart by several cells, and each projection stays cheap.
constexpr int kSearchSide = 1024;

struct DarkCell {
    float x, y;      // cell centre, from the picture's centre, in cells
    uint32_t count;  // dark pixels in the cell
};

// Each cell of the reduced copy counts its dark pixels (mean of red, green and
// blue 127 or less), so thin strokes are not averaged away.
std::vector<DarkCell> darkCells(const QImage& src, int& diagonalCells) {
    const int w = src.width(), h = src.height();
    const int f = std::max(1, (std::max(w, h) + kSearchSide - 1) / kSearchSide);
    const int cw = (w + f - 1) / f, ch = (h + f - 1) / f;
    std::vector<uint32_t> counts(size_t(cw) * ch, 0);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uint32_t* row = counts.data() + size_t(y / f) * cw;
        for (int cx = 0, x = 0; cx < cw; ++cx) {
            const int end = std::min(w, x + f);
            uint32_t dark = 0;
            for (; x < end; ++x) {
                const QRgb p = line[x];
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 384;
            }
            row[cx] += dark;
        }
    }
    std::vector<DarkCell> cells;
    const float ox = cw * 0.5f, oy = ch * 0.5f;
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx)
            if (uint32_t n = counts[size_t(cy) * cw + cx])
                cells.push_back({cx + 0.5f - ox, cy + 0.5f - oy, n});
    diagonalCells = int(std::ceil(std::hypot(double(cw), double(ch))));
    return cells;
}

// Variance of the histogram of the dark cells' distances from the line through
// the centre at `degrees` (clockwise from the x axis, y downward). Lines of text
// at that angle pile up in few counters and make the histogram uneven.
double varianceAt(const std::vector<DarkCell>& cells, int diagonalCells, double degrees,
                  std::vector<uint64_t>& counters) {
    const int nBins = diagonalCells + 3;
    counters.assign(nBins, 0);
    const double a = degrees * M_PI / 180.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    const float middle = nBins * 0.5f;
    for (const DarkCell& cell : cells) {
        const int k = int(std::floor(cell.y * c - cell.x * s + middle));
        if (k >= 0 && k < nBins) counters[k] += cell.count;
    }
    uint64_t sum = 0, squares = 0;
    for (uint64_t n : counters) {
        sum += n;
        squares += n * n;
    }
    return (double(squares) - double(sum) * double(sum) / nBins) / nBins;
}

// The source at (x, y), pixel centres on whole numbers, blended from its four
// nearest pixels; the outside counts as transparent. Blended premultiplied, so
// the edge toward the outside fades without darkening.
QRgb sampleBetweenPixels(const QImage& src, double x, double y) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    double alpha = 0, red = 0, green = 0, blue = 0;
    for (int dy = 0; dy < 2; ++dy) {
        const int sy = y0 + dy;
        if (sy < 0 || sy >= src.height()) continue;
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int dx = 0; dx < 2; ++dx) {
            const int sx = x0 + dx;
            if (sx < 0 || sx >= src.width()) continue;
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
    const QImage src = asArgb32(source);
    if (src.isNull()) return 0.0;
    int diagonal = 0;
    const std::vector<DarkCell> cells = darkCells(src, diagonal);
    if (cells.empty()) return 0.0;
    std::vector<uint64_t> counters;
    // Only a strictly larger variance wins: a flat histogram (variance 0) never
    // wins, the picture is left alone when no angle beats 0 (a lone dot), and
    // among other equals the lower angle stays.
    double best = 0.0, bestAngle = 0.0;
    auto consider = [&](double angle) {
        const double v = varianceAt(cells, diagonal, angle, counters);
        if (v > best) {
            best = v;
            bestAngle = angle;
        }
    };
    // Every whole degree first: a step of 5 degrees would smear long text
    // lines at every tried angle and let a wrong one win.
    consider(0.0);
    for (int angle = -35; angle <= 35; ++angle)
        if (angle != 0) consider(angle);
    const double whole = bestAngle;
    if (whole > -35.0) consider(whole - 0.5);
    if (whole < 35.0) consider(whole + 0.5);
    return bestAngle;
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
    uchar* const bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    parallelFor(out.height(), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* to = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
            const double v = y + 0.5 - midY;
            for (int x = 0; x < out.width(); ++x) {
                const double u = x + 0.5 - midX;
                to[x] = sampleBetweenPixels(src, u * c + v * s + midX - 0.5,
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
