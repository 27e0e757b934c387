#include "imaging/routines/DeskewSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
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
// Each column has room set aside for its cells, so that the columns are
// listed in parallel.
struct DarkCells {
    QSize cell;   // in pixels
    QSize grid;   // cells across and down
    float unit;   // a pixel, in counters a cell tall
    QSize group;  // counted cells joined into one, or empty for cells as counted
    std::unique_ptr<DarkCell[]> cells;
    std::vector<size_t> columnRooms;  // column x's room begins at columnRooms[x]
    std::vector<uint32_t> columnSizes;
    const DarkCell* column(int x) const { return cells.get() + columnRooms[size_t(x)]; }
    bool anyIn(int firstColumn, int lastColumn) const {
        return std::any_of(columnSizes.begin() + firstColumn, columnSizes.begin() + lastColumn,
                           [](uint32_t n) { return n > 0; });
    }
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
    std::vector<uint32_t> inkInColumn;  // the cells counting any, column by column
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
    counted.inkInColumn.resize(size_t(columns));
    std::mutex adding;
    parallelFor(rows, [&](int begin, int end) {
        uint64_t sum = 0;
        std::vector<uint32_t> inkInColumn(static_cast<size_t>(columns));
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
                sum += n;
                inkInColumn[size_t(cx)] += n > 0;
            }
        }
        const std::lock_guard<std::mutex> lock(adding);
        counted.total += sum;
        for (int cx = 0; cx < columns; ++cx)
            counted.inkInColumn[size_t(cx)] += inkInColumn[size_t(cx)];
    });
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

// Whether any of the counted cells of a `group` is dark.
bool anyDark(const CellCounts& counted, QSize group, int x, int y) {
    const int rows = counted.grid.height();
    const int lastColumn = std::min(counted.grid.width(), (x + 1) * group.width());
    const int lastRow = std::min(rows, (y + 1) * group.height());
    for (int cx = x * group.width(); cx < lastColumn; ++cx) {
        const uint32_t* const column = counted.counts.data() + size_t(cx) * rows;
        for (int cy = y * group.height(); cy < lastRow; ++cy)
            if (column[cy]) return true;
    }
    return false;
}

// Room for the cells with dark pixels, each weighing its count; or, given a
// `group`, for cells of that many counted cells each, 1 where any of them is
// dark. listDarkCells() fills it in.
DarkCells darkCellsOf(const CellCounts& counted, QSize group = QSize()) {
    DarkCells dark;
    dark.group = group;
    if (group.isEmpty()) group = QSize(1, 1);
    dark.cell = QSize(counted.cell.width() * group.width(), counted.cell.height() * group.height());
    dark.grid = QSize((counted.grid.width() + group.width() - 1) / group.width(),
                      (counted.grid.height() + group.height() - 1) / group.height());
    // Just the room the cells take where they are counted, so that it stays
    // small enough to be reused; joined, as many as the column has.
    const int columns = dark.grid.width();
    dark.columnRooms.resize(size_t(columns) + 1);
    for (int x = 0; x < columns; ++x)
        dark.columnRooms[size_t(x) + 1] =
            dark.columnRooms[size_t(x)] +
            (dark.group.isEmpty() ? counted.inkInColumn[size_t(x)] : uint32_t(dark.grid.height()));
    dark.cells.reset(new DarkCell[dark.columnRooms.back()]);
    dark.columnSizes.resize(size_t(columns));
    // Distances are measured from the middle of the cells (which may reach past
    // the picture's bottom edge), in counters a cell tall.
    dark.unit = 1.0f / dark.cell.height();
    return dark;
}

// Lists the dark cells of column x, top to bottom. Column by column: cells
// one after another then fall in different counters, where along a row they
// would add to the same one in turn.
void listColumn(const CellCounts& counted, DarkCells& dark, int x) {
    const bool joined = !dark.group.isEmpty();
    const int rows = dark.grid.height();
    const float midY = rows * dark.cell.height() * 0.5f;
    DarkCell* const listed = dark.cells.get() + dark.columnRooms[size_t(x)];
    const uint32_t* const counts = counted.counts.data() + size_t(x) * rows;  // unjoined
    uint32_t n = 0;
    for (int y = 0; y < rows; ++y) {
        const uint32_t count = joined ? anyDark(counted, dark.group, x, y) : counts[y];
        if (count)
            listed[n++] = {((y + 0.5f) * dark.cell.height() - midY) * dark.unit, float(count)};
    }
    dark.columnSizes[size_t(x)] = n;
}

// Fills in the cells of `dark` and `bars` at once, their columns shared out
// among the cores.
void listDarkCells(const CellCounts& counted, DarkCells& dark, DarkCells& bars) {
    const int darkColumns = dark.grid.width();
    parallelFor(darkColumns + bars.grid.width(), [&](int begin, int end) {
        for (int x = begin; x < end; ++x) {
            if (x < darkColumns)
                listColumn(counted, dark, x);
            else
                listColumn(counted, bars, x - darkColumns);
        }
    });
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

// The cosine and sine of an angle in degrees, alike wherever they are needed.
std::pair<float, float> cosineAndSine(double degrees) {
    const double a = degrees * M_PI / 180.0;
    return {float(std::cos(a)), float(std::sin(a))};
}

// How the dark cells of one band line up across the direction at `degrees`:
// its part of a LineScore, before the cosine.
LineScore scoreBand(const DarkCells& dark, const Bands& bands, size_t band, double degrees,
                    std::vector<float>& counters, CellSpread& spread) {
    const int n = bands.countersPerBand;
    counters.assign(size_t(n), 0.0f);
    const auto [c, s] = cosineAndSine(degrees);
    const float middle = n * 0.5f;  // counter k spans [k, k + 1) from the band's first
    const int cellWidth = dark.cell.width();
    const int first = bands.firstColumns[band], last = bands.firstColumns[band + 1];
    // Distances from the band's middle, in counters a cell tall.
    const float midX = (first + last) * cellWidth * 0.5f;
    for (int cx = first; cx < last; ++cx) {
        const float across = ((cx + 0.5f) * cellWidth - midX) * dark.unit * s;
        const DarkCell* const end = dark.column(cx) + dark.columnSizes[size_t(cx)];
        for (const DarkCell* cells = dark.column(cx); cells != end;) {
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
    LineScore score;
    for (const float k : counters) score.piled += double(k) * k;
    const float firstAcross = ((first + 0.5f) * cellWidth - midX) * dark.unit * s;
    const float lastAcross = ((last - 0.5f) * cellWidth - midX) * dark.unit * s;
    const float halfHeight = dark.grid.height() * 0.5f * c;
    const int from =
        std::max(1, int(std::ceil(middle - halfHeight - std::min(firstAcross, lastAcross))) + 2);
    const int to = std::min(
        n - 1, int(std::floor(middle + halfHeight - std::max(firstAcross, lastAcross))) - 2);
    for (int k = from; k <= to; ++k) {
        const double step = double(counters[size_t(k)]) - counters[size_t(k) - 1];
        score.edges += step * step;
    }
    return score;
}

// Angles to score on one set of cells in its bands.
struct AngleSearch {
    const DarkCells* cells;
    Bands bands;
    std::vector<double> angles;
};

// The score of each search's angles: each band's histograms, summed band by
// band, times the cosine. The bands of every angle of every search are shared
// out among the cores at once, so that none waits for the last angles of a
// search while the others idle, and threads are made once for them all.
std::vector<std::vector<LineScore>> scoresAt(const std::vector<AngleSearch>& searches) {
    struct Part {
        size_t search, angle, band;
    };
    std::vector<Part> parts;
    for (size_t s = 0; s < searches.size(); ++s) {
        const std::vector<int>& firstColumns = searches[s].bands.firstColumns;
        for (size_t a = 0; a < searches[s].angles.size(); ++a)
            for (size_t band = 0; band + 1 < firstColumns.size(); ++band)
                if (searches[s].cells->anyIn(firstColumns[band], firstColumns[band + 1]))
                    parts.push_back({s, a, band});
    }
    std::vector<LineScore> partScores(parts.size());
    parallelFor(
        int(parts.size()),
        [&](int begin, int end) {
            std::vector<float> counters;
            CellSpread spread;
            for (int i = begin; i < end; ++i) {
                const Part& part = parts[size_t(i)];
                const AngleSearch& search = searches[part.search];
                partScores[size_t(i)] = scoreBand(*search.cells, search.bands, part.band,
                                                  search.angles[part.angle], counters, spread);
            }
        },
        1);
    std::vector<std::vector<LineScore>> scores(searches.size());
    for (size_t s = 0; s < searches.size(); ++s) scores[s].resize(searches[s].angles.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        LineScore& score = scores[parts[i].search][parts[i].angle];
        score.piled += partScores[i].piled;
        score.edges += partScores[i].edges;
    }
    for (size_t s = 0; s < searches.size(); ++s)
        for (size_t a = 0; a < searches[s].angles.size(); ++a) {
            const float c = cosineAndSine(searches[s].angles[a]).first;
            scores[s][a].piled *= c;
            scores[s][a].edges *= c;
        }
    return scores;
}

// How sharply the lines stand out at the whole degree `best` of `degrees`:
// the steps of the histograms of the ink joined into bars there, in times
// their median over every third degree. Scored one by one, letters step as
// much at every angle as noise does; joined, a line of text is a bar whose two
// edges fall each into one counter at its angle and smear at every other,
// while the joined marks of a photo, noise or a shade step about alike at
// every angle. `sampled` holds the scores of every third degree, `atBest`
// that of the best.
double barConfidence(const std::vector<LineScore>& sampled, const LineScore& atBest) {
    std::vector<double> steps;
    for (const LineScore& score : sampled) steps.push_back(score.edges);
    const size_t middle = steps.size() / 2;
    std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(middle), steps.end());
    const double median = steps[middle];
    return median > 0 ? atBest.edges / median : 0;
}

// Room for the ink joined into bars for barConfidence(), in cells at least
// kBarCellPixels square: the letters of a line, and its words, run together.
DarkCells barCells(const CellCounts& counted, QSize picture) {
    const double side =
        std::max(kBarCellPixels, std::sqrt(double(picture.width()) * picture.height() / kBarCells));
    const QSize group(std::max(1, int(std::lround(side / counted.cell.width()))),
                      std::max(1, int(std::lround(side / counted.cell.height()))));
    return darkCellsOf(counted, group);
}

}  // namespace

SkewFinding findSkew(const QImage& source) {
    SkewFinding found;
    const QImage src = asArgb32(source);
    if (src.isNull()) return found;
    const CellCounts counted = countInk(src);
    if (counted.total == 0) return found;
    DarkCells dark = darkCellsOf(counted), bars = barCells(counted, src.size());
    listDarkCells(counted, dark, bars);
    // The bars' bands are no wider than the picture is tall, so that at the
    // steepest angle some lines still cross a band inside the picture.
    const Bands barBands = bandsOf(bars, src.width(), std::min(kBarBandPixels, src.height()));
    // Only a strictly larger score wins, so among equals the lower angle stays.
    auto bestOf = [](const std::vector<LineScore>& scores) {
        size_t best = 0;
        for (size_t i = 0; i < scores.size(); ++i)
            if (scores[i].piled > scores[best].piled) best = i;
        return best;
    };
    // Every whole degree first: a step of 5 degrees would smear long text
    // lines at every tried angle and let a wrong one win. The confidence's bars
    // come along at every third degree (enough for the median, at a third of
    // the time): they need no best angle.
    std::vector<double> wholeDegrees, everyThird;
    for (int angle = -35; angle <= 35; ++angle) wholeDegrees.push_back(angle);
    for (size_t i = 0; i < wholeDegrees.size(); i += 3) everyThird.push_back(wholeDegrees[i]);
    const std::vector<std::vector<LineScore>> whole =
        scoresAt({{&dark, bandsOf(dark, src.width(), kBandPixels), wholeDegrees},
                  {&bars, barBands, everyThird}});
    const size_t wholeBest = bestOf(whole[0]);
    // Then every tenth within half a degree, in wider bands: a line of a
    // band's width, a tenth of a degree off, still lies within a counter, and
    // a picture's rows step too seldom along it to pull the angle toward 0.
    std::vector<double> tenths;
    for (int k = -5; k <= 5; ++k) tenths.push_back(wholeDegrees[wholeBest] + k * 0.1);
    const std::vector<std::vector<LineScore>> near =
        scoresAt({{&dark, bandsOf(dark, src.width(), kFineBandPixels), tenths},
                  {&bars, barBands, {wholeDegrees[wholeBest]}}});
    const std::vector<LineScore>& fine = near[0];
    found.confidence = barConfidence(whole[1], near[1][0]);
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
