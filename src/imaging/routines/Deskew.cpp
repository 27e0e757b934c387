#include "imaging/routines/Deskew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging::deskew {

namespace {

// The search reads a reduced copy of about this many cells at most, so that
// each of its 73 projections stays cheap whatever the picture's size.
constexpr double kSearchCells = 1 << 20;

// Width, in pixels, of the upright bands whose histograms are measured each on
// its own: a line this long, half a degree off, still spreads only a couple of
// pixels across, where one the width of a large page would spread over more
// than a line spacing and even out at every whole degree tried.
constexpr int kBandPixels = 256;

// A cell of the reduced copy with dark pixels.
struct DarkCell {
    float x, y;   // its centre, from the centre of its band, in counters
    float count;  // dark pixels in the cell
};

// The dark cells band by band; each band gets a histogram of its own.
struct DarkCells {
    std::vector<DarkCell> cells;
    std::vector<size_t> bandEnds;  // cells of band b: [bandEnds[b - 1], bandEnds[b])
    int countersPerBand = 0;
};

// A cell as tall as the spacing of thin lines holds about one line wherever it
// lies, and the lines average away (a strip 300 pixels wide and 32767 tall in
// square cells of 32). So cells are one pixel tall up to 12 megapixels and few
// on larger pictures; they are three times as wide as tall, since across the
// lines a cell reaches its height but its width only times the sine of the
// angle (at most 0.57).
QSize cellSize(int w, int h) {
    const double pixelsPerCell = std::max(1.0, double(w) * h / kSearchCells);
    const int cellHeight = std::max(1, int(std::sqrt(pixelsPerCell / 3)));
    return {std::max(1, int(std::ceil(pixelsPerCell / cellHeight))), cellHeight};
}

// 1 for each dark pixel of a row, 0 for the others. A pixel is dark when, shown
// over white, the mean of its red, green and blue is 127 or less: a
// transparent pixel shows no ink whatever colour it keeps (the corners a turn
// leaves uncovered are transparent black).
VEXLO_WIDE_VECTORS void markDark(const QRgb* line, int n, uint8_t* dark) {
    for (int x = 0; x < n; ++x) {
        const QRgb p = line[x];
        const uint32_t alpha = p >> 24;
        const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        dark[x] = sum * alpha + 765 * (255 - alpha) < 384 * 255;
    }
}

// The dark pixels of each cell, row by row of cells.
std::vector<uint32_t> countDarkPixels(const QImage& src, QSize cell, QSize cells) {
    std::vector<uint32_t> counts(size_t(cells.width()) * cells.height(), 0);
    const uchar* const bits = src.constBits();
    const qsizetype bytesPerLine = src.bytesPerLine();
    const int w = src.width(), h = src.height();
    parallelFor(cells.height(), [&](int begin, int end) {
        // Past the picture's right edge, where the last cell may reach, stays 0.
        std::vector<uint8_t> dark(size_t(cells.width()) * cell.width(), 0);
        for (int cy = begin; cy < end; ++cy) {
            uint32_t* const row = counts.data() + size_t(cy) * cells.width();
            for (int y = cy * cell.height(); y < std::min(h, (cy + 1) * cell.height()); ++y) {
                markDark(reinterpret_cast<const QRgb*>(bits + y * bytesPerLine), w, dark.data());
                const uint8_t* flags = dark.data();
                for (int cx = 0; cx < cells.width(); ++cx, flags += cell.width()) {
                    uint32_t n = 0;
                    for (int i = 0; i < cell.width(); ++i) n += flags[i];
                    row[cx] += n;
                }
            }
        }
    });
    return counts;
}

DarkCells darkCells(const QImage& src) {
    const int w = src.width(), h = src.height();
    const QSize cell = cellSize(w, h);
    const QSize cells((w + cell.width() - 1) / cell.width(),
                      (h + cell.height() - 1) / cell.height());
    const std::vector<uint32_t> counts = countDarkPixels(src, cell, cells);
    // Bands of whole cell columns, as near kBandPixels wide as they divide evenly.
    const int bands = std::clamp(int(std::lround(double(w) / kBandPixels)), 1, cells.width());
    DarkCells dark;
    dark.cells.reserve(size_t(cells.width()) * cells.height() -
                       size_t(std::count(counts.begin(), counts.end(), 0u)));
    // Distances are measured from the middle of the cells (which may reach past
    // the picture's right and bottom edges), in counters a cell tall.
    const float unit = 1.0f / cell.height();
    const float midY = cells.height() * cell.height() * 0.5f;
    int widest = 0;  // cells
    for (int band = 0; band < bands; ++band) {
        const int first = int(int64_t(cells.width()) * band / bands);
        const int last = int(int64_t(cells.width()) * (band + 1) / bands);
        widest = std::max(widest, last - first);
        const float midX = (first + last) * cell.width() * 0.5f;
        // Column by column: cells one after another then fall in different
        // counters, where along a row they would add to the same one in turn.
        for (int cx = first; cx < last; ++cx)
            for (int cy = 0; cy < cells.height(); ++cy)
                if (const uint32_t n = counts[size_t(cy) * cells.width() + cx])
                    dark.cells.push_back({((cx + 0.5f) * cell.width() - midX) * unit,
                                          ((cy + 0.5f) * cell.height() - midY) * unit, float(n)});
        dark.bandEnds.push_back(dark.cells.size());
    }
    // A band's cells project within half its diagonal of its middle; each
    // counts in its nearest counter and the one on either side.
    const double bandDiagonal =
        std::hypot(double(widest) * cell.width(), double(cells.height()) * cell.height());
    dark.countersPerBand = int(std::ceil(bandDiagonal * unit)) + 3;
    return dark;
}

// Sum over the bands of the variance of each band's histogram of its dark
// cells' distances from the line through the band's centre at `degrees`
// (clockwise from the x axis, y downward). Lines of text at that angle pile up
// in few counters and make the histograms uneven.
double varianceAt(const DarkCells& dark, double degrees, std::vector<float>& counters) {
    const int n = dark.countersPerBand;
    counters.resize(size_t(n));
    const double a = degrees * M_PI / 180.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    const float middle = n * 0.5f;  // counter k spans [k, k + 1) from the band's first
    double total = 0;
    size_t begin = 0;
    for (const size_t end : dark.bandEnds) {
        if (begin == end) continue;
        std::fill(counters.begin(), counters.end(), 0.0f);
        // Each cell is spread over the three counters nearest to it by the
        // quadratic B-spline, which widens every stroke alike wherever it
        // falls between counters. Counted whole in one counter (or shared
        // between two), a stroke would score differently with the counters'
        // phase, and at 0 degrees, where every cell of a row shares the
        // phase, that outweighs a quarter degree of skew.
        for (size_t i = begin; i < end; ++i) {
            const DarkCell& cell = dark.cells[i];
            const float at = cell.y * c - cell.x * s + middle;
            const auto k = size_t(at);
            const float offset = at - float(k) - 0.5f;  // from counter k's centre
            const float below = 0.5f - offset, above = 0.5f + offset;
            counters[k - 1] += 0.5f * below * below * cell.count;
            counters[k] += (0.75f - offset * offset) * cell.count;
            counters[k + 1] += 0.5f * above * above * cell.count;
        }
        double sum = 0, squares = 0;
        for (const float k : counters) {
            sum += k;
            squares += double(k) * k;
        }
        total += (squares - sum * sum / n) / n;
        begin = end;
    }
    return total;
}

// varianceAt() of each angle, the angles shared out among the cores.
std::vector<double> variancesAt(const DarkCells& dark, const std::vector<double>& angles) {
    std::vector<double> variances(angles.size());
    parallelFor(
        int(angles.size()),
        [&](int begin, int end) {
            std::vector<float> counters;
            for (int i = begin; i < end; ++i)
                variances[size_t(i)] = varianceAt(dark, angles[size_t(i)], counters);
        },
        1);
    return variances;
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
    const DarkCells dark = darkCells(src);
    if (dark.cells.empty()) return 0.0;
    // Only a strictly larger variance wins: a flat histogram (variance 0) never
    // wins, the picture is left alone when no angle beats 0 (a lone dot), and
    // among other equals the lower angle stays.
    double best = 0.0, bestAngle = 0.0;
    auto consider = [&](const std::vector<double>& angles) {
        const std::vector<double> variances = variancesAt(dark, angles);
        for (size_t i = 0; i < angles.size(); ++i)
            if (variances[i] > best) {
                best = variances[i];
                bestAngle = angles[i];
            }
    };
    // Every whole degree first: a step of 5 degrees would smear long text
    // lines at every tried angle and let a wrong one win.
    std::vector<double> wholeDegrees{0.0};
    for (int angle = -35; angle <= 35; ++angle)
        if (angle != 0) wholeDegrees.push_back(angle);
    consider(wholeDegrees);
    const double whole = bestAngle;
    std::vector<double> halves;
    if (whole > -35.0) halves.push_back(whole - 0.5);
    if (whole < 35.0) halves.push_back(whole + 0.5);
    consider(halves);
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
