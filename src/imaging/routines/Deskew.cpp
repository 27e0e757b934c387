#include "imaging/routines/Deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/MagickBridge.h"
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

// The middle `size` of `rotated`. The rotated picture may be smaller than that
// in one direction (a picture one pixel wide turned by a degree comes back a
// row shorter); what it does not cover stays transparent.
QImage centredWindow(const QImage& rotated, QSize size) {
    QImage out = newPicture(size);
    out.fill(Qt::transparent);
    const int left = (rotated.width() - size.width()) / 2;
    const int top = (rotated.height() - size.height()) / 2;
    const int x0 = std::max(0, -left), x1 = std::min(size.width(), rotated.width() - left);
    if (x1 <= x0) return out;
    for (int y = 0; y < size.height(); ++y) {
        const int sy = y + top;
        if (sy < 0 || sy >= rotated.height()) continue;
        const auto* from = reinterpret_cast<const QRgb*>(rotated.constScanLine(sy)) + (x0 + left);
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y)) + x0;
        std::copy(from, from + (x1 - x0), to);
    }
    return out;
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
    Magick::Image image = toMagick(src);
    image.matte(true);
    image.backgroundColor(Magick::Color(0, 0, 0, MaxRGB));  // fully transparent
    image.rotate(degrees);
    return centredWindow(fromMagick(image), src.size());
}

QImage apply(const QImage& source) {
    return rotateKeepingSize(source, -detectSkewAngle(source));
}

}  // namespace imaging::deskew
