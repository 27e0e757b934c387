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
// each of its projections stays cheap whatever the picture's size.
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

// A cell of the reduced copy with dark pixels, in a column of cells.
struct DarkCell {
    float y;      // its centre, from the middle of the cells' height, in counters
    float count;  // dark pixels in the cell
};

// The dark cells column by column: the search's bands are runs of whole columns.
struct DarkCells {
    QSize cell;  // in pixels
    QSize grid;  // cells across and down
    float unit;  // a pixel, in counters a cell tall
    std::vector<DarkCell> cells;
    std::vector<size_t> columnStarts;  // column x: [columnStarts[x], columnStarts[x + 1])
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

// Adds 1 for each dark pixel of a row to its place in `dark`. A pixel is dark
// when, shown over white, the mean of its red, green and blue is 127 or less:
// a transparent pixel shows no ink whatever colour it keeps (the corners a
// turn leaves uncovered are transparent black).
VEXLO_WIDE_VECTORS void addDark(const QRgb* line, int n, uint8_t* dark) {
    for (int x = 0; x < n; ++x) {
        const QRgb p = line[x];
        const uint32_t alpha = p >> 24;
        const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        dark[x] += sum * alpha + 765 * (255 - alpha) < 384 * 255;
    }
}

// The dark pixels of each cell, column by column of cells.
std::vector<uint32_t> countDarkPixels(const QImage& src, QSize cell, QSize cells) {
    const int columns = cells.width(), rows = cells.height();
    std::vector<uint32_t> counts(size_t(columns) * rows);
    const uchar* const bits = src.constBits();
    const qsizetype bytesPerLine = src.bytesPerLine();
    const int w = src.width(), h = src.height();
    parallelFor(rows, [&](int begin, int end) {
        // The dark pixels of a row of cells, pixel column by pixel column (a
        // cell is at most a few dozen pixels tall). Past the picture's right
        // edge, where the last cell may reach, stays 0.
        std::vector<uint8_t> dark(size_t(columns) * cell.width());
        for (int cy = begin; cy < end; ++cy) {
            std::fill(dark.begin(), dark.end(), 0);
            for (int y = cy * cell.height(); y < std::min(h, (cy + 1) * cell.height()); ++y)
                addDark(reinterpret_cast<const QRgb*>(bits + y * bytesPerLine), w, dark.data());
            const uint8_t* flags = dark.data();
            for (int cx = 0; cx < columns; ++cx, flags += cell.width()) {
                uint32_t n = 0;
                for (int i = 0; i < cell.width(); ++i) n += flags[i];
                counts[size_t(cx) * rows + cy] = n;
            }
        }
    });
    return counts;
}

DarkCells darkCells(const QImage& src) {
    DarkCells dark;
    dark.cell = cellSize(src.width(), src.height());
    dark.grid = QSize((src.width() + dark.cell.width() - 1) / dark.cell.width(),
                      (src.height() + dark.cell.height() - 1) / dark.cell.height());
    const int columns = dark.grid.width(), rows = dark.grid.height();
    const std::vector<uint32_t> counts = countDarkPixels(src, dark.cell, dark.grid);
    dark.cells.reserve(counts.size() - size_t(std::count(counts.begin(), counts.end(), 0u)));
    // Distances are measured from the middle of the cells (which may reach past
    // the picture's bottom edge), in counters a cell tall.
    dark.unit = 1.0f / dark.cell.height();
    const float midY = rows * dark.cell.height() * 0.5f;
    // Column by column: cells one after another then fall in different
    // counters, where along a row they would add to the same one in turn.
    dark.columnStarts.reserve(size_t(columns) + 1);
    const uint32_t* count = counts.data();
    for (int cx = 0; cx < columns; ++cx) {
        dark.columnStarts.push_back(dark.cells.size());
        for (int cy = 0; cy < rows; ++cy, ++count)
            if (*count)
                dark.cells.push_back(
                    {((cy + 0.5f) * dark.cell.height() - midY) * dark.unit, float(*count)});
    }
    dark.columnStarts.push_back(dark.cells.size());
    return dark;
}

// Upright bands of whole cell columns, as near `bandPixels` wide as they
// divide evenly, each measured with a histogram of its own.
struct Bands {
    std::vector<int> firstColumns;  // band b: columns [firstColumns[b], firstColumns[b + 1])
    int countersPerBand = 0;
};

Bands bandsOf(const DarkCells& dark, int pictureWidth, int bandPixels) {
    const int columns = dark.grid.width();
    const int count = std::clamp(int(std::lround(double(pictureWidth) / bandPixels)), 1, columns);
    Bands bands;
    int widest = 0;  // columns
    for (int band = 0; band <= count; ++band) {
        bands.firstColumns.push_back(int(int64_t(columns) * band / count));
        if (band > 0)
            widest = std::max(widest, bands.firstColumns[band] - bands.firstColumns[band - 1]);
    }
    // A band's cells project within half its diagonal of its middle; each
    // counts in its nearest counter and the one on either side.
    const double bandDiagonal = std::hypot(double(widest) * dark.cell.width(),
                                           double(dark.grid.height()) * dark.cell.height());
    bands.countersPerBand = int(std::ceil(bandDiagonal * dark.unit)) + 3;
    return bands;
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

// How many cells spreadCells() takes at a time.
constexpr ptrdiff_t kSpreadCells = 256;

// Where each of a run of cells falls among a band's counters and what it adds
// to its counter and the one on either side.
struct CellSpread {
    int32_t counter[kSpreadCells];
    float below[kSpreadCells], middle[kSpreadCells], above[kSpreadCells];
};

// Each cell is spread over the three counters nearest to it by the quadratic
// B-spline, which widens every stroke alike wherever it falls between
// counters. Counted whole in one counter (or shared between two), a stroke
// would score differently with the counters' phase, and at 0 degrees, where
// every cell of a row shares the phase, that outweighs a quarter degree of
// skew. Worked out apart from the adding, so that it runs in wide vectors.
VEXLO_WIDE_VECTORS void spreadCells(const DarkCell* cells, ptrdiff_t n, float c, float across,
                                    float middle, CellSpread& spread) {
    for (ptrdiff_t i = 0; i < n; ++i) {
        const float at = cells[i].y * c - across + middle;
        const int k = int(at);                      // at is positive
        const float offset = at - float(k) - 0.5f;  // from counter k's centre
        const float below = 0.5f - offset, above = 0.5f + offset;
        spread.counter[i] = k;
        spread.below[i] = 0.5f * below * below * cells[i].count;
        spread.middle[i] = (0.75f - offset * offset) * cells[i].count;
        spread.above[i] = 0.5f * above * above * cells[i].count;
    }
}

LineScore scoreAt(const DarkCells& dark, const Bands& bands, double degrees,
                  std::vector<float>& counters, CellSpread& spread) {
    const int n = bands.countersPerBand;
    counters.resize(size_t(n));
    const double a = degrees * M_PI / 180.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    const float middle = n * 0.5f;  // counter k spans [k, k + 1) from the band's first
    const int cellWidth = dark.cell.width();
    LineScore score;
    for (size_t band = 0; band + 1 < bands.firstColumns.size(); ++band) {
        const int first = bands.firstColumns[band], last = bands.firstColumns[band + 1];
        if (dark.columnStarts[size_t(first)] == dark.columnStarts[size_t(last)]) continue;
        std::fill(counters.begin(), counters.end(), 0.0f);
        // Distances from the band's middle, in counters a cell tall.
        const float midX = (first + last) * cellWidth * 0.5f;
        for (int cx = first; cx < last; ++cx) {
            const float across = ((cx + 0.5f) * cellWidth - midX) * dark.unit * s;
            const DarkCell* const end = dark.cells.data() + dark.columnStarts[size_t(cx) + 1];
            for (const DarkCell* cells = dark.cells.data() + dark.columnStarts[size_t(cx)];
                 cells != end;) {
                const ptrdiff_t run = std::min(end - cells, kSpreadCells);
                spreadCells(cells, run, c, across, middle, spread);
                for (ptrdiff_t i = 0; i < run; ++i) {
                    float* const counter = counters.data() + spread.counter[i];
                    counter[-1] += spread.below[i];
                    counter[0] += spread.middle[i];
                    counter[1] += spread.above[i];
                }
                cells += run;
            }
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
    }
    score.piled *= c;
    score.edges *= c;
    return score;
}

// scoreAt() of each angle, the angles shared out among the cores.
std::vector<LineScore> scoresAt(const DarkCells& dark, const Bands& bands,
                                const std::vector<double>& angles) {
    std::vector<LineScore> scores(angles.size());
    parallelFor(
        int(angles.size()),
        [&](int begin, int end) {
            std::vector<float> counters;
            CellSpread spread;
            for (int i = begin; i < end; ++i)
                scores[size_t(i)] = scoreAt(dark, bands, angles[size_t(i)], counters, spread);
        },
        1);
    return scores;
}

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
    const DarkCells dark = darkCells(src);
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
    const std::vector<LineScore> coarse =
        scoresAt(dark, bandsOf(dark, src.width(), kBandPixels), wholeDegrees);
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
    const std::vector<LineScore> fine =
        scoresAt(dark, bandsOf(dark, src.width(), kFineBandPixels), tenths);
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
