#include "imaging/routines/DeskewSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/Parallel.h"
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
// by about a pixel from end to end, narrow enough that the lines of two
// columns whose rows do not line up are not joined by a slightly wrong angle.
constexpr int kFineBandPixels = 512;

// The confidence's bands: lines of text joined into bars stay sharp only near
// their angle over such a length, where the marks of a photo look alike at
// every angle.
constexpr int kBarBandPixels = 1024;

// The confidence's cells are at least this many pixels square, so that the
// letters and words of lines of text 14 to 40 pixels high join into bars, and
// larger on large pictures, so that there are no more than about kBarCells of
// them and its projections stay cheap.
constexpr double kBarCellPixels = 4;
constexpr double kBarCells = 1 << 17;

// A cell of the reduced copy with dark pixels, in a column of cells.
struct DarkCell {
    float y;      // its centre, from the middle of the cells' height, in counters
    float count;  // pixels of ink in the cell; 1 for a joined cell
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

// A pixel is dark when, shown over white, the mean of its red, green and blue
// is 127 or less: a transparent pixel shows no ink whatever colour it keeps
// (the corners a turn leaves uncovered are transparent black).
inline uint32_t isDark(QRgb p) {
    const uint32_t alpha = p >> 24;
    const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    return sum * alpha + 765 * (255 - alpha) < 384 * 255;
}

// Adds 1 for each dark pixel of a row to its place in `counts`.
VEXLO_WIDE_VECTORS void addDark(const QRgb* line, int n, uint8_t* counts) {
    for (int x = 0; x < n; ++x) counts[x] += isDark(line[x]);
}

// Adds 1 for each light pixel: not dark and at least half opaque, so that the
// uncovered corners of a turned picture are neither.
VEXLO_WIDE_VECTORS void addLight(const QRgb* line, int n, uint8_t* counts) {
    for (int x = 0; x < n; ++x) counts[x] += (isDark(line[x]) ^ 1) & (line[x] >> 31);
}

// The dark (or light) pixels of the reduced copy's cells, column by column of
// cells.
struct CellCounts {
    QSize cell;  // in pixels
    QSize grid;  // cells across and down
    std::vector<uint32_t> counts;
    uint64_t total = 0;
};

CellCounts countPixels(const QImage& src, QSize cell,
                       void (*add)(const QRgb* line, int n, uint8_t* counts)) {
    CellCounts counted;
    counted.cell = cell;
    counted.grid = QSize((src.width() + cell.width() - 1) / cell.width(),
                         (src.height() + cell.height() - 1) / cell.height());
    const int columns = counted.grid.width(), rows = counted.grid.height();
    counted.counts.resize(size_t(columns) * rows);
    const uchar* const bits = src.constBits();
    const qsizetype bytesPerLine = src.bytesPerLine();
    const int w = src.width(), h = src.height();
    parallelFor(rows, [&](int begin, int end) {
        // The pixels of a row of cells, pixel column by pixel column (a cell
        // is at most a few dozen pixels tall). Past the picture's right edge,
        // where the last cell may reach, stays 0.
        std::vector<uint8_t> flags(size_t(columns) * cell.width());
        for (int cy = begin; cy < end; ++cy) {
            std::fill(flags.begin(), flags.end(), 0);
            for (int y = cy * cell.height(); y < std::min(h, (cy + 1) * cell.height()); ++y)
                add(reinterpret_cast<const QRgb*>(bits + y * bytesPerLine), w, flags.data());
            const uint8_t* flag = flags.data();
            for (int cx = 0; cx < columns; ++cx, flag += cell.width()) {
                uint32_t n = 0;
                for (int i = 0; i < cell.width(); ++i) n += flag[i];
                counted.counts[size_t(cx) * rows + cy] = n;
            }
        }
    });
    for (const uint32_t n : counted.counts) counted.total += n;
    return counted;
}

// The cells' counts of dark pixels, or of light ones where dark covers more
// than three quarters of the picture: the ink of a page is a small part of
// it, dark letters on white paper or white letters on a dark ground. A scan
// that darkens to black over half its width keeps dark ink.
CellCounts countInk(const QImage& src) {
    const QSize cell = cellSize(src.width(), src.height());
    CellCounts dark = countPixels(src, cell, addDark);
    if (dark.total <= uint64_t(src.width()) * src.height() / 4 * 3) return dark;
    return countPixels(src, cell, addLight);
}

// The cells with dark pixels, each weighing its count.
DarkCells listDarkCells(const CellCounts& counted) {
    DarkCells dark;
    dark.cell = counted.cell;
    dark.grid = counted.grid;
    const int columns = dark.grid.width(), rows = dark.grid.height();
    const std::vector<uint32_t>& counts = counted.counts;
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

// Cells about `side` pixels square, each 1 where any of its pixels is dark:
// the letters of a line, and its words, run together into one bar.
CellCounts joinedCells(const CellCounts& counted, double side) {
    const int groupX = std::max(1, int(std::lround(side / counted.cell.width())));
    const int groupY = std::max(1, int(std::lround(side / counted.cell.height())));
    const int rows = counted.grid.height();
    CellCounts joined;
    joined.cell = QSize(counted.cell.width() * groupX, counted.cell.height() * groupY);
    joined.grid = QSize((counted.grid.width() + groupX - 1) / groupX, (rows + groupY - 1) / groupY);
    joined.counts.assign(size_t(joined.grid.width()) * joined.grid.height(), 0);
    parallelFor(joined.grid.width(), [&](int begin, int end) {
        for (int jx = begin; jx < end; ++jx) {
            uint32_t* const to = joined.counts.data() + size_t(jx) * joined.grid.height();
            const int lastColumn = std::min(counted.grid.width(), (jx + 1) * groupX);
            for (int cx = jx * groupX; cx < lastColumn; ++cx) {
                const uint32_t* column = counted.counts.data() + size_t(cx) * rows;
                for (int jy = 0, cy = 0; cy < rows; ++jy)
                    for (const int groupEnd = std::min(rows, cy + groupY); cy < groupEnd; ++cy)
                        to[jy] |= column[cy] != 0;
            }
        }
    });
    return joined;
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
    // edges of lines, not the broad shapes of a photo. Only between counters
    // whose line crosses the band wholly inside the picture: where the
    // picture's top and bottom edges cut the band, any ink reaching them
    // would step sharply at 0 degrees.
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
        for (const float k : counters) squares += double(k) * k;
        const float firstAcross = ((first + 0.5f) * cellWidth - midX) * dark.unit * s;
        const float lastAcross = ((last - 0.5f) * cellWidth - midX) * dark.unit * s;
        const float halfHeight = dark.grid.height() * 0.5f * c;
        const int from = std::max(
            1, int(std::ceil(middle - halfHeight - std::min(firstAcross, lastAcross))) + 2);
        const int to = std::min(
            n - 1, int(std::floor(middle + halfHeight - std::max(firstAcross, lastAcross))) - 2);
        for (int k = from; k <= to; ++k) {
            const double step = double(counters[size_t(k)]) - counters[size_t(k) - 1];
            steps += step * step;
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

// How sharply the lines stand out at the whole degree `best` of `degrees`:
// the steps of the histograms of the ink joined into bars there, in times
// their median over every third degree. Scored one by one, letters step as
// much at every angle as noise does; joined, a line of text is a bar whose two
// edges fall each into one counter at its angle and smear at every other,
// while the joined marks of a photo, noise or a shade step about alike at
// every angle.
double barConfidence(const CellCounts& counted, QSize picture, const std::vector<double>& degrees,
                     size_t best) {
    const double pixels = double(picture.width()) * picture.height();
    const DarkCells bars = listDarkCells(
        joinedCells(counted, std::max(kBarCellPixels, std::sqrt(pixels / kBarCells))));
    // Every third degree is enough for the median, at a third of the time.
    std::vector<double> angles;
    for (size_t i = 0; i < degrees.size(); i += 3) angles.push_back(degrees[i]);
    const size_t sampled = angles.size();
    angles.push_back(degrees[best]);
    // No wider than the picture is tall, so that at the steepest angle some
    // lines still cross a band inside the picture.
    const std::vector<LineScore> scores = scoresAt(
        bars, bandsOf(bars, picture.width(), std::min(kBarBandPixels, picture.height())), angles);
    std::vector<double> steps;
    for (size_t i = 0; i < sampled; ++i) steps.push_back(scores[i].edges);
    std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(sampled / 2), steps.end());
    const double median = steps[sampled / 2];
    return median > 0 ? scores.back().edges / median : 0;
}

}  // namespace

SkewFinding findSkew(const QImage& source) {
    SkewFinding found;
    const QImage src = asArgb32(source);
    if (src.isNull()) return found;
    const CellCounts counted = countInk(src);
    const DarkCells dark = listDarkCells(counted);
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
    found.confidence = barConfidence(counted, src.size(), wholeDegrees, wholeBest);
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

}  // namespace imaging::deskew
