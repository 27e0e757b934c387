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

// The fine search's bands: wide enough that a tenth of a degree moves a line
// by several pixels from end to end.
constexpr int kFineBandPixels = 2048;

// Lines of text are sharp at their angle and smeared at every other: their
// histograms' sharpness stands 50 to 2000 times above its least over the
// whole degrees (tables, sparse pages, pages with noise and a photo inset,
// strips and large pages), a photo's, noise's, blobs' or plain colour's at
// most 23 times, and often at their own edges, at 0 degrees.
constexpr double kLeastConfidence = 30;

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

// The dark pixels of each cell of the reduced copy, row by row of cells.
struct CellCounts {
    int width = 0;  // the picture's
    QSize cell, cells;
    std::vector<uint32_t> counts;
};

CellCounts countCells(const QImage& src) {
    CellCounts counted;
    counted.width = src.width();
    counted.cell = cellSize(src.width(), src.height());
    counted.cells = QSize((src.width() + counted.cell.width() - 1) / counted.cell.width(),
                          (src.height() + counted.cell.height() - 1) / counted.cell.height());
    counted.counts = countDarkPixels(src, counted.cell, counted.cells);
    return counted;
}

// The counted cells with dark pixels, in upright bands of about `bandPixels`.
DarkCells darkCells(const CellCounts& counted, int bandPixels) {
    const QSize cell = counted.cell, cells = counted.cells;
    const std::vector<uint32_t>& counts = counted.counts;
    // Bands of whole cell columns, as near bandPixels wide as they divide evenly.
    const int bands =
        std::clamp(int(std::lround(double(counted.width) / bandPixels)), 1, cells.width());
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

// How the dark cells line up across the direction at `degrees` (clockwise
// from the x axis, y downward): each band's histogram of its cells' distances
// from the line through the band's centre at that angle.
struct LineScore {
    // The sum of the squared counters, times the cosine: lines of text at that
    // angle pile up in few counters. At a steeper angle a band's histogram is
    // squeezed into 1 / cos of its length, so that any spread of ink, a
    // photo's too, would score higher toward the ends of the range.
    double piled = 0;
    // The same of the differences between neighbouring counters: the sharp
    // edges of lines, not the broad shapes of a photo.
    double edges = 0;
};

LineScore scoreAt(const DarkCells& dark, double degrees, std::vector<float>& counters) {
    const int n = dark.countersPerBand;
    counters.resize(size_t(n));
    const double a = degrees * M_PI / 180.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    const float middle = n * 0.5f;  // counter k spans [k, k + 1) from the band's first
    LineScore score;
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
        double squares = 0, steps = 0;
        float previous = 0;
        for (const float k : counters) {
            squares += double(k) * k;
            steps += double(k - previous) * (k - previous);
            previous = k;
        }
        score.piled += squares;
        score.edges += steps;
        begin = end;
    }
    score.piled *= c;
    score.edges *= c;
    return score;
}

// scoreAt() of each angle, the angles shared out among the cores.
std::vector<LineScore> scoresAt(const DarkCells& dark, const std::vector<double>& angles) {
    std::vector<LineScore> scores(angles.size());
    parallelFor(
        int(angles.size()),
        [&](int begin, int end) {
            std::vector<float> counters;
            for (int i = begin; i < end; ++i)
                scores[size_t(i)] = scoreAt(dark, angles[size_t(i)], counters);
        },
        1);
    return scores;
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

// What the search found: the angle of the lines to a tenth of a degree or
// finer, that angle to the nearest half degree, and how clearly lines stand
// out at it.
struct SkewFinding {
    double angle = 0, halfDegrees = 0;
    // How far the sharpness of the histograms at the best whole degree stands
    // above the least sharp of all the whole degrees, in times the least.
    double confidence = 0;
};

SkewFinding findSkew(const QImage& source) {
    SkewFinding found;
    const QImage src = asArgb32(source);
    if (src.isNull()) return found;
    const CellCounts counted = countCells(src);
    const DarkCells dark = darkCells(counted, kBandPixels);
    if (dark.cells.empty()) return found;
    // Only a strictly larger score wins, so among equals the lower angle stays.
    auto bestOf = [](const std::vector<LineScore>& scores) {
        size_t best = 0;
        for (size_t i = 0; i < scores.size(); ++i)
            if (scores[i].piled > scores[best].piled) best = i;
        return best;
    };
    // Every whole degree first: a step of 5 degrees would smear long text
    // lines at every tried angle and let a wrong one win.
    std::vector<double> wholeDegrees;
    for (int angle = -35; angle <= 35; ++angle) wholeDegrees.push_back(angle);
    const std::vector<LineScore> coarse = scoresAt(dark, wholeDegrees);
    const size_t wholeBest = bestOf(coarse);
    const double leastEdges =
        std::min_element(coarse.begin(), coarse.end(), [](const auto& a, const auto& b) {
            return a.edges < b.edges;
        })->edges;
    if (leastEdges > 0) found.confidence = (coarse[wholeBest].edges - leastEdges) / leastEdges;
    // Then every tenth within half a degree, in wider bands: a line of a
    // band's width, a tenth of a degree off, still lies within a counter, and
    // a picture's rows step too seldom along it to pull the angle toward 0.
    std::vector<double> tenths;
    for (int k = -5; k <= 5; ++k) tenths.push_back(wholeDegrees[wholeBest] + k * 0.1);
    const std::vector<LineScore> fine = scoresAt(darkCells(counted, kFineBandPixels), tenths);
    const size_t best = bestOf(fine);
    found.angle = tenths[best];
    // Between the tenths: the top of the parabola through the best one and
    // its two neighbours.
    if (best > 0 && best + 1 < fine.size()) {
        const double below = fine[best - 1].piled, top = fine[best].piled,
                     above = fine[best + 1].piled;
        if (below + above < 2 * top)
            found.angle += 0.05 * (below - above) / (below + above - 2 * top);
    }
    // A residue under a quarter degree, as a straightened page keeps, is 0.
    found.halfDegrees = std::clamp(std::round(found.angle * 2) / 2, -35.0, 35.0);
    return found;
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
