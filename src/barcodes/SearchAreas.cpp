#include "barcodes/SearchAreas.h"

#include <algorithm>
#include <cmath>

namespace barcodes {

namespace {

// Marks are looked for in cells of this many pixels a side; a cell is marked
// when its darkest and lightest pixels differ by at least kContrast, and marks
// at most kGapCells cells apart belong to one group (a code's modules, its text).
constexpr int kCell = 8;
constexpr int kContrast = 64;
constexpr int kGapCells = 2;
constexpr int kSmallestCode = 24;  // pixels: no code is read from less
// Cells wholly inside a bar have no contrast; runs of at most this many of them
// are bridged (a PDF417's start bar is 8 modules wide).
constexpr int kBarCells = 12;

struct Box {
    int left, top, right, bottom;
};

Box boxOf(const std::array<int, 8>& corners) {
    Box box{corners[0], corners[1], corners[0], corners[1]};
    for (size_t i = 2; i < corners.size(); i += 2) {
        box.left = std::min(box.left, corners[i]);
        box.right = std::max(box.right, corners[i]);
        box.top = std::min(box.top, corners[i + 1]);
        box.bottom = std::max(box.bottom, corners[i + 1]);
    }
    return box;
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The ground beside a code: the middle value along its enlarged outline; or,
// with `lighter`, where that is darker than halfway from the darkest to the
// lightest, the middle of the values lighter than halfway, if those are a fifth
// of them or more and no run of dark along it is a quarter of it.
std::uint8_t groundAlong(const GreyPicture& picture, const std::array<int, 8>& corners,
                         bool lighter) {
    std::vector<std::uint8_t> samples;
    for (size_t i = 0; i < 4; ++i) {
        const int x0 = corners[2 * i], y0 = corners[2 * i + 1];
        const int x1 = corners[(2 * i + 2) % 8], y1 = corners[(2 * i + 3) % 8];
        const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
        for (int s = 0; s < steps; ++s) {
            const int x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
                samples.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
        }
    }
    if (samples.empty()) return 255;
    const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    if (!lighter) {
        std::nth_element(samples.begin(), middle, samples.end());
        return *middle;
    }
    const auto [darkest, lightest] = std::minmax_element(samples.begin(), samples.end());
    const int halfway = (int(*darkest) + int(*lightest) + 1) / 2;
    // The longest run of dark along the line, while the samples are in its order.
    size_t darkRun = 0;
    for (size_t i = 0, run = 0; i < samples.size(); ++i) {
        run = int(samples[i]) < halfway ? run + 1 : 0;
        darkRun = std::max(darkRun, run);
    }
    std::nth_element(samples.begin(), middle, samples.end());
    const std::uint8_t median = *middle;
    if (int(median) >= halfway) return median;
    // Dark ground along a side (a photograph round a code on a sticker) is the
    // ground; only dark crossed by light often (the bars of codes round it) is not.
    if (4 * darkRun >= samples.size()) return median;
    const auto lightFrom = std::partition(samples.begin(), samples.end(),
                                          [&](std::uint8_t v) { return int(v) >= halfway; });
    if (5 * (lightFrom - samples.begin()) < std::ptrdiff_t(samples.size())) return median;
    const auto lightMiddle = samples.begin() + (lightFrom - samples.begin()) / 2;
    std::nth_element(samples.begin(), lightMiddle, lightFrom);
    return *lightMiddle;
}

// A pixel's grey, white off the picture.
int greyOrWhite(const GreyPicture& picture, int x, int y) {
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height
               ? int(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)])
               : 255;
}

struct Point {
    double x, y;
};

Point corner(const std::array<int, 8>& corners, size_t i) {
    return {double(corners[2 * i]), double(corners[2 * i + 1])};
}
Point between(Point a, Point b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// std::lround without its call, which the loops over samples spend much of
// their time in.
int nearest(double value) {
    return value >= 0 ? int(value + 0.5) : -int(0.5 - value);
}

// The dark and light of the picture along a line, shifted sideways by `offset`
// (false when the shifted line leaves the picture).
bool inkAlong(const GreyPicture& picture, Point from, Point to, double offset,
              std::vector<std::uint8_t>& values) {
    const double length = distance(from, to);
    const Point along{(to.x - from.x) / length, (to.y - from.y) / length};
    const Point across{-along.y, along.x};
    for (size_t i = 0; i < values.size(); ++i) {
        const int x = nearest(from.x + double(i) * along.x + offset * across.x);
        const int y = nearest(from.y + double(i) * along.y + offset * across.y);
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
        values[i] = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
    }
    return true;
}

// Whether a line crosses a mark: two neighbouring samples darker than `middle`
// (one may be noise).
bool crossesMark(const std::vector<std::uint8_t>& line, int middle) {
    for (size_t i = 1; i < line.size(); ++i)
        if (line[i - 1] < middle && line[i] < middle) return true;
    return false;
}

// Whether a line runs along a bar (`dark`) or along ground: three quarters of it
// on that side of `middle` (ZXing's corners may lie a little past the bar's ends).
bool solidly(const std::vector<std::uint8_t>& line, int middle, bool dark) {
    const auto alike = std::count_if(line.begin(), line.end(),
                                     [=](std::uint8_t value) { return (value < middle) == dark; });
    return size_t(4 * alike) >= 3 * line.size();
}

// Lines beside one side of an outline, at whole-pixel offsets across it, read
// only where they lie wholly inside an area.
class LinesAlong {
public:
    LinesAlong(const GreyPicture& picture, Point from, Point to, const SearchArea& within)
        : picture_(picture), within_(within) {
        setSide(from, to);
    }

    void setSide(Point from, Point to) {
        from_ = from;
        to_ = to;
        length_ = distance(from, to);
        const double scale = length_ > 0 ? 1 / length_ : 0;
        along_ = {(to.x - from.x) * scale, (to.y - from.y) * scale};
        across_ = {-along_.y, along_.x};
        values_.resize(static_cast<size_t>(length_) + 1);
    }

    double length() const { return length_; }
    Point along() const { return along_; }
    Point across() const { return across_; }
    Point from(double offset) const { return shifted(from_, offset); }
    Point to(double offset) const { return shifted(to_, offset); }
    Point shifted(Point p, double offset) const {
        return {p.x + offset * across_.x, p.y + offset * across_.y};
    }

    bool contains(Point p) const {
        return p.x >= within_.x && p.y >= within_.y && p.x <= within_.x + within_.width - 1 &&
               p.y <= within_.y + within_.height - 1;
    }
    bool darkAt(Point p, int middle) const {
        const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
        return contains({double(x), double(y)}) && x < picture_.width && y < picture_.height &&
               picture_.pixels[size_t(y) * size_t(picture_.width) + size_t(x)] < middle;
    }

    // The line at `offset`, into values(); false when it leaves the area.
    bool read(int offset) {
        return contains(from(offset)) && contains(to(offset)) &&
               inkAlong(picture_, from_, to_, offset, values_);
    }
    const std::vector<std::uint8_t>& values() const { return values_; }
    bool solid(int offset, int middle) { return read(offset) && solidly(values_, middle, true); }
    bool clear(int offset, int middle) { return read(offset) && solidly(values_, middle, false); }
    bool marked(int offset, int middle) { return read(offset) && crossesMark(values_, middle); }

private:
    const GreyPicture& picture_;
    SearchArea within_;
    Point from_{}, to_{}, along_{}, across_{};
    double length_ = 0;
    std::vector<std::uint8_t> values_;
};

// Between dark and light, as the lines up to a side's length away show them.
int inkMiddle(LinesAlong& lines) {
    const int reach = int(lines.length());
    int darkest = 255, lightest = 0;
    for (int offset = -reach; offset <= reach; ++offset) {
        if (!lines.read(offset)) continue;
        const auto [dark, light] =
            std::minmax_element(lines.values().begin(), lines.values().end());
        darkest = std::min<int>(darkest, *dark);
        lightest = std::max<int>(lightest, *light);
    }
    return (darkest + lightest) / 2;
}

// Moves the side along itself to where the bar at `bar` begins and ends (ZXing's
// corners may lie off it), passing a light speck.
void fitToBar(LinesAlong& lines, int bar, int middle) {
    const Point centre = lines.shifted(between(lines.from(0), lines.to(0)), bar);
    const Point along = lines.along();
    const auto dark = [&](double t) {
        return lines.darkAt({centre.x + t * along.x, centre.y + t * along.y}, middle);
    };
    if (!dark(0)) return;
    const auto end = [&](double step) {
        double t = 0;
        while (std::abs(t) < lines.length() && (dark(t + step) || dark(t + 2 * step))) t += step;
        return t;
    };
    const double before = end(-1), after = end(1);
    if (after - before < 2) return;
    const Point middleOfSide = between(lines.from(0), lines.to(0));
    lines.setSide({middleOfSide.x + before * along.x, middleOfSide.y + before * along.y},
                  {middleOfSide.x + after * along.x, middleOfSide.y + after * along.y});
}

// The narrowest of the first eight whole bars and spaces on a line from `at`
// going `inward` across the side; 0 when there is none.
int narrowestRun(const LinesAlong& lines, Point at, int inward, int middle) {
    constexpr int kRuns = 8;
    const Point step{lines.across().x * inward, lines.across().y * inward};
    int narrowest = 0, runs = 0, run = 0;
    bool started = false, dark = true;
    for (int i = 0; runs < kRuns; ++i) {
        const Point p{at.x + i * step.x, at.y + i * step.y};
        if (!lines.contains(p)) break;
        const bool isDark = lines.darkAt(p, middle);
        if (!started) {  // ground before the first bar is no part of the code
            started = isDark;
            run = 1;
        } else if (isDark == dark) {
            ++run;
        } else {
            narrowest = runs == 0 ? run : std::min(narrowest, run);
            ++runs;
            dark = isDark;
            run = 1;
        }
    }
    return narrowest;
}

// A module of the code beside the bar: the narrowest bar or space met going in
// across a quarter, the middle and three quarters of the side (the median of
// the three, in case of a speck of noise).
int moduleBeside(const LinesAlong& lines, int bar, int inward, int middle) {
    std::array<int, 3> narrowest{};
    for (size_t i = 0; i < narrowest.size(); ++i) {
        const double part = 0.25 * double(i + 1);
        const Point from = lines.from(bar), to = lines.to(bar);
        narrowest[i] =
            narrowestRun(lines, {from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part},
                         inward, middle);
    }
    std::sort(narrowest.begin(), narrowest.end());
    return std::max(narrowest[1], 1);
}

// The farthest line with a mark from `bar` going `direction`, before ground as
// wide as 4 modules: inside a PDF417 none is wider than the 3 after its start
// pattern (save by chance).
int reachFrom(LinesAlong& lines, int bar, int direction, int module, int middle) {
    int end = bar;
    for (int offset = bar + direction, ground = 0; ground < 4 * module && lines.read(offset);
         offset += direction) {
        if (crossesMark(lines.values(), middle)) {
            end = offset;
            ground = 0;
        } else {
            ++ground;
        }
    }
    return end;
}

// Marks the contrastless cells darker than both ends of the run they lie in,
// along rows (step 1) or columns (step `columns`), between two cells with
// contrast.
void bridgeBars(const std::vector<std::uint8_t>& contrast, const std::vector<std::uint8_t>& darkest,
                const std::vector<std::uint8_t>& lightest, int lines, int length, size_t lineStep,
                size_t step, std::vector<std::uint8_t>& bridged) {
    for (int line = 0; line < lines; ++line) {
        const size_t first = size_t(line) * lineStep;
        int last = -1;  // the previous cell with contrast along the line
        for (int i = 0; i < length; ++i) {
            const size_t cell = first + size_t(i) * step;
            if (!contrast[cell]) continue;
            const int run = i - last - 1;
            if (last >= 0 && run > 0 && run <= kBarCells) {
                const size_t before = first + size_t(last) * step;
                const int middle =
                    std::min(darkest[before] + lightest[before], darkest[cell] + lightest[cell]) /
                    2;
                for (int j = last + 1; j < i; ++j) {
                    const size_t inner = first + size_t(j) * step;
                    if (lightest[inner] < middle) bridged[inner] = 1;
                }
            }
            last = i;
        }
    }
}

std::array<int, 8> outlineOf(std::array<int, 2> a, std::array<int, 2> b, std::array<int, 2> c,
                             std::array<int, 2> d) {
    return {a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]};
}

// Lines beside a line across a code, compared with it sample by sample: a line
// of the same code shows its bars where that line does (moved along a little
// where the bars lean: a turned code read along rows of pixels).
class LineMatch {
public:
    // Where a line lies: `offset` pixels across the reference, slid `slide` along it.
    struct Reach {
        double offset = 0, slide = 0;
    };

    LineMatch(const GreyPicture& picture, Point from, Point to)
        : picture_(picture), from_(from), to_(to) {
        const double length = distance(from, to);
        line_.resize(static_cast<size_t>(length));
        shifted_.resize(line_.size());
        const double scale = length > 0 ? 1 / length : 0;
        along_ = {(to.x - from.x) * scale, (to.y - from.y) * scale};
        inside_ = !line_.empty() && inkAlong(picture, from, to, 0, line_);
        if (!inside_) return;
        const auto [darkest, lightest] = std::minmax_element(line_.begin(), line_.end());
        middle_ = (*darkest + *lightest) / 2;
    }

    // Whether the reference line lies in the picture.
    bool inside() const { return inside_; }
    Point across() const { return {-along_.y, along_.x}; }

    // The samples of the line at `where` whose side of the middle differs from
    // the reference's.
    size_t differing(Reach where) {
        const Point slid{where.slide * along_.x, where.slide * along_.y};
        if (!inkAlong(picture_, {from_.x + slid.x, from_.y + slid.y},
                      {to_.x + slid.x, to_.y + slid.y}, where.offset, shifted_))
            return line_.size();
        size_t count = 0;
        for (size_t i = 0; i < line_.size(); ++i)
            count += (line_[i] < middle_) != (shifted_[i] < middle_);
        return count;
    }

    // The farthest line going `step` across, at most `limit` away, up to which
    // every line matches the reference (a tenth of the samples may differ).
    Reach reach(double step, double limit) {
        Reach r;
        while (std::abs(r.offset + step) <= limit) {
            Reach best{r.offset + step, r.slide};
            size_t fewest = differing(best);
            // No other slide does better than a line that matches wholly.
            for (const double slide : {r.slide - 1, r.slide + 1}) {
                if (fewest == 0) break;
                if (const size_t count = differing({r.offset + step, slide}); count < fewest) {
                    fewest = count;
                    best.slide = slide;
                }
            }
            if (fewest * 10 > line_.size()) break;
            r = best;
        }
        return r;
    }

    // A point of the reference line moved to the line at `where`, in whole pixels.
    std::array<int, 2> at(Point p, Reach where) const {
        const Point a = across();
        return {int(std::lround(p.x + where.offset * a.x + where.slide * along_.x)),
                int(std::lround(p.y + where.offset * a.y + where.slide * along_.y))};
    }

private:
    const GreyPicture& picture_;
    Point from_, to_, along_{};
    std::vector<std::uint8_t> line_, shifted_;
    int middle_ = 128;
    bool inside_ = false;
};

}  // namespace

int unplacedSide(const std::array<int, 8>& corners, int readWidth, int readHeight) {
    auto onReadCorner = [&](size_t i) {
        const int x = corners[2 * i], y = corners[2 * i + 1];
        return (x == 0 || x == readWidth - 1) && (y == 0 || y == readHeight - 1);
    };
    auto unplaced = [&](size_t a, size_t b) {
        return corners[2 * a] == corners[2 * b] && corners[2 * a + 1] == corners[2 * b + 1] &&
               onReadCorner(a);
    };
    if (unplaced(1, 2) && !unplaced(3, 0)) return 1;
    if (unplaced(3, 0) && !unplaced(1, 2)) return 3;
    return 0;
}

std::array<int, 8> completedOutline(const GreyPicture& picture, const std::array<int, 8>& corners,
                                    int unplaced, const SearchArea& within) {
    // Bars of the start and stop patterns, in half modules at least (no
    // codeword's bar is wider than 6 modules), and what lies past the stop's.
    constexpr int kStartBarHalves = 15, kStopBarHalves = 13;
    constexpr int kPastStopBar = 12;
    const size_t first = unplaced == 1 ? 0 : 1, last = unplaced == 1 ? 3 : 2;
    LinesAlong lines(picture, corner(corners, first), corner(corners, last), within);
    int near = 0, far = 0;
    if (lines.length() >= 2) {
        const int middle = inkMiddle(lines);
        // The code's outer bar runs along the side (a start pattern begins with
        // one of 8 modules, a stop pattern ends with one of 1), where ZXing put
        // it or near; the code lies on the side of it the bar goes on into.
        const int farthest = int(lines.length());
        int bar = 0;
        while (bar <= farthest && !lines.solid(bar, middle) && !lines.solid(-bar, middle)) ++bar;
        if (bar <= farthest) {
            if (!lines.solid(bar, middle)) bar = -bar;
            // Where ZXing's side lies on the bar, the code is on the side where
            // the bar is the wider; the bar's outer edge is then taken as the side.
            const auto solidRun = [&](int direction) {
                int run = 0;
                while (run < farthest && lines.solid(bar + (run + 1) * direction, middle)) ++run;
                return run;
            };
            const int inward = bar != 0 ? (bar > 0 ? 1 : -1) : solidRun(1) >= solidRun(-1) ? 1 : -1;
            const int barWidth = solidRun(1) + solidRun(-1) + 1;
            bar -= inward * solidRun(-inward);
            fitToBar(lines, bar, middle);
            const int module = moduleBeside(lines, bar, inward, middle);
            // The code runs on from the bar for as long as the lines cross marks,
            // both ways: ZXing's side may lie inside the code. But a bar 8
            // modules wide is the start pattern's outer one, past which lies
            // its quiet zone, and one 7 wide the stop pattern's first, past which
            // lie 11 modules of it: what lies further is another code close beside.
            far = reachFrom(lines, bar, inward, module, middle);
            near = reachFrom(lines, bar, -inward, module, middle);
            const int past = 2 * barWidth >= kStartBarHalves * module  ? 0
                             : 2 * barWidth >= kStopBarHalves * module ? kPastStopBar
                                                                       : -1;
            if (past >= 0) near = bar - inward * std::min(inward * (bar - near), past * module);
        }
    }
    std::array<int, 8> whole{};
    const auto place = [&whole](size_t i, Point p) {
        whole[2 * i] = int(std::lround(p.x));
        whole[2 * i + 1] = int(std::lround(p.y));
    };
    place(first, lines.from(near));
    place(last, lines.to(near));
    place(unplaced == 1 ? 1 : 0, lines.from(far));  // the pair ZXing could not place
    place(unplaced == 1 ? 2 : 3, lines.to(far));
    // The marks run on across a few pixels of ground into a code beside it: the
    // code ends where its stop pattern meets that one's start pattern.
    const std::vector<std::array<int, 8>> beside = piecesSideBySide(picture, whole);
    if (!beside.empty()) return unplaced == 1 ? beside.front() : beside.back();
    return whole;
}

std::array<int, 8> wholeOutline(const GreyPicture& picture, const std::array<int, 8>& corners,
                                bool linear) {
    const Point c0 = corner(corners, 0), c1 = corner(corners, 1), c2 = corner(corners, 2),
                c3 = corner(corners, 3);
    // The library reads a linear code along its first side, however tall the
    // band of lines it read is.
    const bool alongFirstSide = linear || distance(c0, c1) >= distance(c1, c2);
    const Point from = alongFirstSide ? between(c0, c3) : between(c0, c1);
    const Point to = alongFirstSide ? between(c1, c2) : between(c3, c2);
    const double length = distance(from, to);
    const double thickness = alongFirstSide ? distance(c1, c2) : distance(c0, c1);
    constexpr double kThin = 8;  // a line at most this many times shorter than its length
    if (length < 2 * kSmallestCode || (!linear && thickness * kThin > length)) return corners;

    LineMatch middleLine(picture, from, to);
    if (!middleLine.inside()) return corners;
    // Out from the middle line both ways while the lines match it.
    const LineMatch::Reach reach[2] = {middleLine.reach(-1, length), middleLine.reach(1, length)};
    // Never less than the library's own outline, which it read the code across.
    if (reach[1].offset - reach[0].offset < thickness) return corners;
    return outlineOf(middleLine.at(from, reach[0]), middleLine.at(to, reach[0]),
                     middleLine.at(to, reach[1]), middleLine.at(from, reach[1]));
}

bool holds(const SearchArea& outer, const SearchArea& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

bool overlap(const SearchArea& a, const SearchArea& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

SearchArea joined(const SearchArea& a, const SearchArea& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
            std::max(a.y + a.height, b.y + b.height) - y, true};
}

SearchArea outlineBox(const std::array<int, 8>& corners) {
    const Box box = boxOf(corners);
    return {box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1};
}

GreyPicture greyPicture(const PixelView& picture, bool invert) {
    GreyPicture grey;
    grey.width = picture.width;
    grey.height = picture.height;
    grey.pixels.resize(size_t(picture.width) * size_t(picture.height));
    // The width held here: read through the picture, the loops below would
    // have to read it again after every byte written, and could not be made of
    // vector instructions.
    const int width = picture.width;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.data + size_t(y) * size_t(picture.rowBytes);
        std::uint8_t* out = grey.pixels.data() + size_t(y) * size_t(width);
        // Two plain loops, each made of vector instructions.
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* px = row + 4 * x;
            out[x] = std::uint8_t((px[2] * 306 + px[1] * 601 + px[0] * 117 + 0x200) >> 10);
        }
        if (invert)
            for (int x = 0; x < width; ++x) out[x] = std::uint8_t(255 - out[x]);
    }
    return grey;
}

std::array<int, 8> marksOutline(const GreyPicture& picture, const SearchArea& area) {
    const auto rowOf = [&](int y) {
        return picture.pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(picture.width)) + area.x;
    };
    int darkest = 255, lightest = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto [dark, light] = std::minmax_element(rowOf(y), rowOf(y) + area.width);
        darkest = std::min<int>(darkest, *dark);
        lightest = std::max<int>(lightest, *light);
    }
    const int middle = (darkest + lightest + 1) / 2;
    Box box{area.x + area.width, area.y + area.height, area.x - 1, area.y - 1};
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (rowOf(y)[x] < middle) {
                box.left = std::min(box.left, area.x + x);
                box.right = std::max(box.right, area.x + x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    if (box.left > box.right)
        return {area.x, area.y, area.x, area.y, area.x, area.y, area.x, area.y};
    return outlineOf({box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                     {box.left, box.bottom});
}

namespace {

// The outline paintOut paints inside: `grow` pixels past the code's.
std::array<int, 8> paintedOutline(const std::array<int, 8>& corners, int grow) {
    const Box box = boxOf(corners);
    const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    std::array<int, 8> grown = corners;
    for (size_t i = 0; i < grown.size(); i += 2) {
        grown[i] += sign(grown[i] - middleX) * grow;
        grown[i + 1] += sign(grown[i + 1] - middleY) * grow;
    }
    return grown;
}

}  // namespace

int paintGrowth(const std::array<int, 8>& corners) {
    const Box box = boxOf(corners);
    return 2 + std::min(box.right - box.left, box.bottom - box.top) / 32;
}

SearchArea paintedBox(const std::array<int, 8>& corners, int grow) {
    return outlineBox(paintedOutline(corners, grow));
}

SearchArea paintedBox(const std::array<int, 8>& corners) {
    return paintedBox(corners, paintGrowth(corners));
}

void paintOut(GreyPicture& picture, const std::array<int, 8>& corners, bool closely,
              bool lighterGround) {
    paintOutGrown(picture, corners, closely ? 1 : paintGrowth(corners), lighterGround);
}

void paintOutGrown(GreyPicture& picture, const std::array<int, 8>& corners, int grow,
                   bool lighterGround) {
    const std::array<int, 8> grown = paintedOutline(corners, grow);
    const std::uint8_t ground = groundAlong(picture, grown, lighterGround);
    // Row by row, from the leftmost to the rightmost crossing of the outline.
    const Box area = boxOf(grown);
    for (int y = std::max(area.top, 0); y <= std::min(area.bottom, picture.height - 1); ++y) {
        double from = area.right + 1.0, to = area.left - 1.0;
        for (size_t i = 0; i < 4; ++i) {
            const double x0 = grown[2 * i], y0 = grown[2 * i + 1];
            const double x1 = grown[(2 * i + 2) % 8], y1 = grown[(2 * i + 3) % 8];
            if ((y < std::min(y0, y1)) || (y > std::max(y0, y1))) continue;
            const double x = y1 == y0 ? std::min(x0, x1) : x0 + (x1 - x0) * (y - y0) / (y1 - y0);
            const double other = y1 == y0 ? std::max(x0, x1) : x;
            from = std::min(from, x);
            to = std::max(to, other);
        }
        const int first = std::max(int(std::floor(from)), 0);
        const int last = std::min(int(std::ceil(to)), picture.width - 1);
        if (first > last) continue;
        std::uint8_t* row = picture.pixels.data() + size_t(y) * size_t(picture.width);
        std::fill(row + first, row + last + 1, ground);
    }
}

bool endsOnBars(const GreyPicture& picture, const std::array<int, 8>& corners) {
    const SearchArea whole{0, 0, picture.width, picture.height};
    const double length = distance(between(corner(corners, 0), corner(corners, 3)),
                                   between(corner(corners, 1), corner(corners, 2)));
    const int reach = std::max(2, int(length / 10));
    for (const auto& [first, last] : {std::pair<size_t, size_t>{0, 3}, {1, 2}}) {
        LinesAlong lines(picture, corner(corners, first), corner(corners, last), whole);
        if (lines.length() < 2) return false;
        const int middle = inkMiddle(lines);
        bool bar = false, space = false;
        for (int offset = -reach; offset <= reach && !(bar && space); ++offset) {
            bar = bar || lines.solid(offset, middle);
            space = space || lines.clear(offset, middle);
        }
        if (!bar || !space) return false;
    }
    return true;
}

bool rowsAskew(const std::array<int, 8>& corners) {
    // The sine of 5 degrees.
    constexpr double kMostAskew = 0.087;
    const double ax = corners[2] - corners[0], ay = corners[3] - corners[1];
    const double bx = corners[4] - corners[6], by = corners[5] - corners[7];
    const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
    return lengths > 0 && std::abs(ax * by - ay * bx) > kMostAskew * lengths;
}

namespace {

// Whether a corner of the outline lies off a right angle by more than the angle
// whose sine is `mostSkew`.
bool offRightAngles(const std::array<int, 8>& corners, double mostSkew) {
    for (size_t at = 0; at < 4; ++at) {
        const size_t before = (at + 3) % 4, after = (at + 1) % 4;
        const double ax = corners[2 * after] - corners[2 * at],
                     ay = corners[2 * after + 1] - corners[2 * at + 1];
        const double bx = corners[2 * before] - corners[2 * at],
                     by = corners[2 * before + 1] - corners[2 * at + 1];
        const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
        if (lengths > 0 && std::abs(ax * bx + ay * by) > mostSkew * lengths) return true;
    }
    return false;
}

}  // namespace

bool farFromSquare(const std::array<int, 8>& corners) {
    // The sine of 20 degrees.
    return offRightAngles(corners, 0.34);
}

bool offSquare(const std::array<int, 8>& corners) {
    // The sine of 5 degrees.
    return offRightAngles(corners, 0.087);
}

namespace {

// The outline stood square on its side from corner `first` to the next, its
// other side as far across as that side's two corners lie on average; none
// where the side has no length.
std::optional<std::array<int, 8>> standingOn(const std::array<int, 8>& corners, size_t first) {
    const size_t second = (first + 1) % 4, acrossSecond = (first + 2) % 4,
                 acrossFirst = (first + 3) % 4;
    const Point start = corner(corners, first), stop = corner(corners, second);
    const double length = distance(start, stop);
    if (length == 0) return std::nullopt;
    const Point across{-(stop.y - start.y) / length, (stop.x - start.x) / length};
    const auto reachOf = [&](size_t at) {
        return (corners[2 * at] - start.x) * across.x + (corners[2 * at + 1] - start.y) * across.y;
    };
    const double reach = (reachOf(acrossFirst) + reachOf(acrossSecond)) / 2;
    std::array<int, 8> outline = corners;
    outline[2 * acrossFirst] = int(std::lround(start.x + reach * across.x));
    outline[2 * acrossFirst + 1] = int(std::lround(start.y + reach * across.y));
    outline[2 * acrossSecond] = int(std::lround(stop.x + reach * across.x));
    outline[2 * acrossSecond + 1] = int(std::lround(stop.y + reach * across.y));
    return outline;
}

}  // namespace

std::array<std::array<int, 8>, 2> squareOnEnds(const std::array<int, 8>& corners) {
    // Its start column runs from corner 3 to corner 0, its stop column from 1 to 2.
    return {standingOn(corners, 3).value_or(corners), standingOn(corners, 1).value_or(corners)};
}

std::optional<std::array<int, 8>> squaredOff(const std::array<int, 8>& corners, bool largest,
                                             bool evenSidesToo) {
    const auto side = [&](size_t from) {
        const size_t to = (from + 1) % 4;
        return std::hypot(corners[2 * to] - corners[2 * from],
                          corners[2 * to + 1] - corners[2 * from + 1]);
    };
    const auto uneven = [](double a, double b) { return 2 * std::max(a, b) >= 3 * std::min(a, b); };
    if (!evenSidesToo && !uneven(side(0), side(2)) && !uneven(side(1), side(3)))
        return std::nullopt;
    constexpr double kSquareEnough = 0.05;  // the cosine of the corners' angle
    std::optional<std::array<int, 8>> squarest;
    double leastSkew = 1e300, leastArea = 1e300;
    const auto consider = [&](const std::array<int, 8>& outline) {
        // How far its corners are from right angles (a parallelogram's are alike).
        const double ax = outline[2] - outline[0], ay = outline[3] - outline[1];
        const double bx = outline[6] - outline[0], by = outline[7] - outline[1];
        const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
        if (lengths == 0) return;
        // Of outlines as square, the smallest: two corners moved either way
        // square it, one over the code only (the largest, over more).
        const double skew = std::abs(ax * bx + ay * by) / lengths,
                     area = (largest ? -1 : 1) * std::abs(ax * by - ay * bx);
        if (skew < leastSkew - kSquareEnough ||
            (skew < leastSkew + kSquareEnough && area < leastArea)) {
            leastSkew = std::min(leastSkew, skew);
            leastArea = area;
            squarest = outline;
        }
    };
    for (size_t moved = 0; moved < 4; ++moved) {
        // The corner opposite the moved one, and its two neighbours.
        const size_t before = (moved + 3) % 4, after = (moved + 1) % 4, opposite = (moved + 2) % 4;
        std::array<int, 8> outline = corners;
        outline[2 * moved] = corners[2 * before] + corners[2 * after] - corners[2 * opposite];
        outline[2 * moved + 1] =
            corners[2 * before + 1] + corners[2 * after + 1] - corners[2 * opposite + 1];
        consider(outline);
    }
    // Run on at both ends of its far side (the detector ran up and down the
    // same column), the outline fans out from its shorter side: the code stands
    // square on that side, and both far corners move.
    if (!largest)
        for (size_t from = 0; from < 2; ++from) {
            const size_t shortFrom = side(from) <= side(from + 2) ? from : from + 2;
            const size_t shortTo = (shortFrom + 1) % 4, farNext = (shortFrom + 2) % 4,
                         farLast = (shortFrom + 3) % 4;
            const Point start = corner(corners, shortFrom), end = corner(corners, shortTo);
            const double length = distance(start, end);
            if (length == 0) continue;
            const Point along{(end.x - start.x) / length, (end.y - start.y) / length};
            // How far along the shorter side a corner lies from its start.
            const auto reachOf = [&](size_t at) {
                return (corners[2 * at] - start.x) * along.x +
                       (corners[2 * at + 1] - start.y) * along.y;
            };
            const double ranOn = length / 10;
            if (reachOf(farNext) < length + ranOn || reachOf(farLast) > -ranOn) continue;
            if (const auto outline = standingOn(corners, shortFrom)) consider(*outline);
        }
    return squarest;
}

std::vector<std::array<int, 8>> piecesApart(const GreyPicture& picture,
                                            const std::array<int, 8>& corners) {
    // Lines of ground this many pixels high at least, a few pixels inside the
    // outline's ends (which the library may place on the ground beside them).
    constexpr double kFewestPlainLines = 3, kEndLines = 6;
    const Point first{double(corners[0]), double(corners[1])},
        along{double(corners[2] - corners[0]), double(corners[3] - corners[1])},
        last{double(corners[6]), double(corners[7])},
        alongLast{double(corners[4] - corners[6]), double(corners[5] - corners[7])};
    const double height = std::hypot(last.x - first.x, last.y - first.y),
                 length = std::max(std::hypot(along.x, along.y), 1.0);
    if (height < 4 * kEndLines) return {};
    const int lines = int(height), samples = int(length);
    const auto lineAt = [&](double line) {
        const double t = line / lines;
        const double x0 = first.x + t * (last.x - first.x), y0 = first.y + t * (last.y - first.y);
        return std::array<double, 4>{x0, y0, x0 + along.x + t * (alongLast.x - along.x),
                                     y0 + along.y + t * (alongLast.y - along.y)};
    };
    // Dark and light by the halfway grey of the whole outline.
    int darkest = 255, lightest = 0;
    std::vector<int> values(size_t(lines + 1) * size_t(samples + 1));
    for (int line = 0; line <= lines; ++line) {
        const std::array<double, 4> ends = lineAt(line);
        for (int sample = 0; sample <= samples; ++sample) {
            const double s = double(sample) / samples;
            const int x = int(std::lround(ends[0] + s * (ends[2] - ends[0]))),
                      y = int(std::lround(ends[1] + s * (ends[3] - ends[1])));
            const int v = greyOrWhite(picture, x, y);
            values[size_t(line) * size_t(samples + 1) + size_t(sample)] = v;
            darkest = std::min(darkest, v);
            lightest = std::max(lightest, v);
        }
    }
    const int middle = (darkest + lightest) / 2;
    std::vector<std::pair<int, int>> cuts;  // first and last plain line of each gap
    for (int line = int(kEndLines), plainFrom = -1; line <= lines - int(kEndLines); ++line) {
        const auto row = values.begin() + std::ptrdiff_t(size_t(line) * size_t(samples + 1));
        const bool plain = std::all_of(row, row + samples + 1, [&](int v) { return v >= middle; });
        if (plain && plainFrom < 0) plainFrom = line;
        if ((!plain || line == lines - int(kEndLines)) && plainFrom >= 0) {
            if (line - plainFrom >= kFewestPlainLines) cuts.emplace_back(plainFrom, line - 1);
            plainFrom = -1;
        }
    }
    if (cuts.empty()) return {};
    std::vector<std::array<int, 8>> pieces;
    double from = 0;
    cuts.emplace_back(lines + 1, lines + 1);
    for (const auto& [plainFrom, plainTo] : cuts) {
        const std::array<double, 4> top = lineAt(from), bottom = lineAt(plainFrom - 1);
        pieces.push_back({int(std::lround(top[0])), int(std::lround(top[1])),
                          int(std::lround(top[2])), int(std::lround(top[3])),
                          int(std::lround(bottom[2])), int(std::lround(bottom[3])),
                          int(std::lround(bottom[0])), int(std::lround(bottom[1]))});
        from = plainTo + 1;
    }
    return pieces;
}

std::vector<std::array<int, 8>> piecesSideBySide(const GreyPicture& picture,
                                                 const std::array<int, 8>& corners) {
    // A column dark, or light, over this share of the middle half of the rows is
    // solid; a column between a solid dark and a solid light one no wider than
    // the blur is their edge. Where a stop pattern (9 bars and spaces) meets the
    // next code's start pattern (8) across the gap, 18 solid runs follow one
    // another; at a code's own end, with its quiet zone, at most 10 do.
    constexpr double kSolid = 0.85;
    constexpr int kMeetingRuns = 14, kBlurredEdge = 2;
    const Point top = corner(corners, 0), topEnd = corner(corners, 1), bottom = corner(corners, 3),
                bottomEnd = corner(corners, 2);
    const double length = std::max(distance(top, topEnd), distance(bottom, bottomEnd));
    const double height = std::max(distance(top, bottom), distance(topEnd, bottomEnd));
    if (length < 4 * kMeetingRuns || height < 8) return {};
    const int samples = int(length), depth = int(height / 2);
    const auto columnEnds = [&](double s) {
        const double t = s / samples;
        return std::pair<Point, Point>{
            {top.x + t * (topEnd.x - top.x), top.y + t * (topEnd.y - top.y)},
            {bottom.x + t * (bottomEnd.x - bottom.x), bottom.y + t * (bottomEnd.y - bottom.y)}};
    };
    std::vector<std::uint8_t> values(size_t(samples + 1) * size_t(depth + 1));
    int darkest = 255, lightest = 0;
    for (int s = 0; s <= samples; ++s) {
        const auto [from, to] = columnEnds(s);
        for (int d = 0; d <= depth; ++d) {
            const double t = 0.25 + 0.5 * d / depth;
            const int x = int(std::lround(from.x + t * (to.x - from.x))),
                      y = int(std::lround(from.y + t * (to.y - from.y)));
            const int v = greyOrWhite(picture, x, y);
            values[size_t(s) * size_t(depth + 1) + size_t(d)] = std::uint8_t(v);
            darkest = std::min(darkest, v);
            lightest = std::max(lightest, v);
        }
    }
    const int middle = (darkest + lightest) / 2;
    // Each column's kind (1 solid dark, -1 solid light, 0 neither), in runs.
    struct Run {
        int kind, from, to;
    };
    std::vector<Run> runs;
    for (int s = 0; s <= samples; ++s) {
        const auto column = values.begin() + std::ptrdiff_t(size_t(s) * size_t(depth + 1));
        const double dark =
            double(std::count_if(column, column + depth + 1, [&](int v) { return v < middle; })) /
            (depth + 1);
        const int kind = dark >= kSolid ? 1 : dark <= 1 - kSolid ? -1 : 0;
        if (!runs.empty() && runs.back().kind == kind)
            runs.back().to = s;
        else
            runs.push_back({kind, s, s});
    }
    std::vector<int> cuts;
    for (size_t first = 0; first < runs.size();) {
        if (runs[first].kind == 0) {
            ++first;
            continue;
        }
        size_t last = first;
        int solidRuns = 1;
        while (last + 1 < runs.size()) {
            const Run& next = runs[last + 1];
            if (next.kind != 0) {
                ++solidRuns;
                ++last;
            } else if (last + 2 < runs.size() && next.to - next.from < kBlurredEdge &&
                       runs[last + 2].kind == -runs[last].kind) {
                solidRuns += 1;
                last += 2;
            } else {
                break;
            }
        }
        if (solidRuns >= kMeetingRuns && runs[first].from > 0 && runs[last].to < samples)
            cuts.push_back((runs[first].from + runs[last].to) / 2);
        first = last + 1;
    }
    if (cuts.empty()) return {};
    std::vector<std::array<int, 8>> pieces;
    cuts.push_back(samples);
    int from = 0;
    for (const int cut : cuts) {
        const auto [fromTop, fromBottom] = columnEnds(from);
        const auto [toTop, toBottom] = columnEnds(cut);
        pieces.push_back({int(std::lround(fromTop.x)), int(std::lround(fromTop.y)),
                          int(std::lround(toTop.x)), int(std::lround(toTop.y)),
                          int(std::lround(toBottom.x)), int(std::lround(toBottom.y)),
                          int(std::lround(fromBottom.x)), int(std::lround(fromBottom.y))});
        from = cut;
    }
    return pieces;
}

namespace {

// Calls `group(left, top, right, bottom, cells)` (in cells) for each group of
// the cells marked in `marked` (`columns` a row), cells at most `reach` apart
// each way belonging to one, or with `sideBySide` only cells next to each other
// along a row or a column. Clears `marked`.
template <typename Group>
void eachGroup(std::vector<std::uint8_t>& marked, int columns, int rows, int reach, bool sideBySide,
               const Group& group) {
    std::vector<int> stack;
    for (int start = 0; start < int(marked.size()); ++start) {
        if (!marked[size_t(start)]) continue;
        marked[size_t(start)] = 0;
        stack.assign(1, start);
        int left = columns, top = rows, right = -1, bottom = -1, cells = 0;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % columns, cy = cell / columns;
            ++cells;
            left = std::min(left, cx), right = std::max(right, cx);
            top = std::min(top, cy), bottom = std::max(bottom, cy);
            for (int ny = std::max(cy - reach, 0); ny <= std::min(cy + reach, rows - 1); ++ny)
                for (int nx = std::max(cx - reach, 0); nx <= std::min(cx + reach, columns - 1);
                     ++nx) {
                    if (sideBySide && nx != cx && ny != cy) continue;
                    const size_t next = size_t(ny) * size_t(columns) + size_t(nx);
                    if (!marked[next]) continue;
                    marked[next] = 0;
                    stack.push_back(int(next));
                }
        }
        group(left, top, right, bottom, cells);
    }
}

// Calls `cell(column, row, darkest, lightest, first)` for each whole cell of
// `area`, `first` pointing at its first pixel: each pixel column's darkest and
// lightest over a row of cells first, in loops the compiler makes vector ones.
template <typename Cell>
void eachCell(const GreyPicture& picture, const SearchArea& area, const Cell& cell) {
    const int columns = area.width / kCell, rows = area.height / kCell;
    const size_t span = size_t(columns) * kCell;
    std::vector<std::uint8_t> darkest(span), lightest(span);
    for (int cy = 0; cy < rows; ++cy) {
        const std::uint8_t* top = picture.pixels.data() +
                                  size_t(area.y + cy * kCell) * size_t(picture.width) +
                                  size_t(area.x);
        std::copy_n(top, span, darkest.begin());
        std::copy_n(top, span, lightest.begin());
        for (int y = 1; y < kCell; ++y) {
            const std::uint8_t* line = top + size_t(y) * size_t(picture.width);
            for (size_t x = 0; x < span; ++x) {
                darkest[x] = std::min(darkest[x], line[x]);
                lightest[x] = std::max(lightest[x], line[x]);
            }
        }
        for (int cx = 0; cx < columns; ++cx) {
            const auto from = std::ptrdiff_t(cx) * kCell;
            cell(cx, cy,
                 int(*std::min_element(darkest.begin() + from, darkest.begin() + from + kCell)),
                 int(*std::max_element(lightest.begin() + from, lightest.begin() + from + kCell)),
                 top + from);
        }
    }
}

}  // namespace

std::vector<SearchArea> matrixLikeBlocks(const GreyPicture& picture, const SearchArea& area) {
    // A cell changes both ways when the fewer of its changes along rows and down
    // columns are at least this many, and this part of the more.
    constexpr int kFewestChanges = 4, kOneWayPart = 4;
    constexpr int kSmallestBlock = 3;  // cells each way
    const int columns = area.width / kCell, rows = area.height / kCell;
    if (columns < kSmallestBlock || rows < kSmallestBlock) return {};
    std::vector<std::uint8_t> twoWay(size_t(columns) * size_t(rows));
    eachCell(picture, area,
             [&](int cx, int cy, int darkest, int lightest, const std::uint8_t* first) {
                 if (lightest - darkest < kContrast) return;
                 const int middle = (darkest + lightest) / 2;
                 const auto isDark = [&](int x, int y) {
                     return first[size_t(y) * size_t(picture.width) + size_t(x)] < middle;
                 };
                 int along = 0, down = 0;
                 for (int y = 0; y < kCell; ++y)
                     for (int x = 0; x < kCell; ++x) {
                         const bool here = isDark(x, y);
                         if (x + 1 < kCell) along += here != isDark(x + 1, y);
                         if (y + 1 < kCell) down += here != isDark(x, y + 1);
                     }
                 const int fewer = std::min(along, down), more = std::max(along, down);
                 twoWay[size_t(cy) * size_t(columns) + size_t(cx)] =
                     fewer >= kFewestChanges && kOneWayPart * fewer >= more;
             });
    // Blocks of such cells side by side.
    std::vector<SearchArea> blocks;
    eachGroup(
        twoWay, columns, rows, 1, true, [&](int left, int top, int right, int bottom, int cells) {
            const int width = right - left + 1, height = bottom - top + 1;
            if (width < kSmallestBlock || height < kSmallestBlock || 2 * cells < width * height)
                return;
            blocks.push_back(
                {area.x + left * kCell, area.y + top * kCell, width * kCell, height * kCell, true});
        });
    std::sort(blocks.begin(), blocks.end(),
              [](const SearchArea& a, const SearchArea& b) { return a.size() > b.size(); });
    return blocks;
}

namespace {

// The darkest and the lightest pixel of each cell, row by row.
struct CellGrid {
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> darkest, lightest;

    CellGrid(int columns, int rows)
        : columns(columns),
          rows(rows),
          darkest(size_t(columns) * size_t(rows), 255),
          lightest(darkest.size(), 0) {}
};

// The parts around each group of marked cells of `grid`, as markedAreas gives
// them, but for those that hold one of `areas` or lie in one of nearly their
// size (the same marks again, a cell more or less).
void addAreasOfMarks(const CellGrid& grid, bool secondLook, const GreyPicture& picture,
                     std::vector<SearchArea>& areas, std::vector<NearlyAgain>* nearly,
                     bool* overMost) {
    const size_t earlier = areas.size();
    const int columns = grid.columns, rows = grid.rows;
    // 1 marked, not yet grouped; 0 otherwise.
    std::vector<std::uint8_t> marked(grid.darkest.size());
    for (size_t cell = 0; cell < marked.size(); ++cell)
        marked[cell] = grid.lightest[cell] - grid.darkest[cell] >= kContrast ? 1 : 0;
    std::vector<std::uint8_t> bars(marked.size());
    bridgeBars(marked, grid.darkest, grid.lightest, rows, columns, size_t(columns), 1, bars);
    bridgeBars(marked, grid.darkest, grid.lightest, columns, rows, 1, size_t(columns), bars);
    for (size_t cell = 0; cell < marked.size(); ++cell) marked[cell] |= bars[cell];

    const long long pictureSize = (long long)picture.width * picture.height;
    eachGroup(marked, columns, rows, kGapCells, false,
              [&](int left, int top, int right, int bottom, int) {
                  const int width = (right - left + 1) * kCell, height = (bottom - top + 1) * kCell;
                  if (std::max(width, height) < kSmallestCode) return;
                  // A margin of ground around the marks, as a code's own quiet zone.
                  const int margin = 2 * kCell + std::max(width, height) / 10;
                  SearchArea area;
                  area.secondLook = secondLook;
                  area.x = std::max(left * kCell - margin, 0);
                  area.y = std::max(top * kCell - margin, 0);
                  area.width = std::min(left * kCell + width + margin, picture.width) - area.x;
                  area.height = std::min(top * kCell + height + margin, picture.height) - area.y;
                  const auto again = [&](const SearchArea& other) {
                      const long long smaller = std::min(other.size(), area.size());
                      const long long larger = std::max(other.size(), area.size());
                      return 3 * smaller >= 2 * larger &&
                             (holds(other, area) || holds(area, other));
                  };
                  if (2 * area.size() >= pictureSize) {
                      if (overMost) *overMost = true;
                      return;
                  }
                  const auto twin =
                      std::find_if(areas.begin(), areas.begin() + std::ptrdiff_t(earlier), again);
                  if (twin == areas.begin() + std::ptrdiff_t(earlier))
                      areas.push_back(area);
                  else if (nearly && !(*twin == area))
                      nearly->push_back({area, *twin});
              });
}

}  // namespace

// The cells are taken twice: each on its own, and each with the first pixels of
// the cells right of and below it. The edges of a code whose modules are a
// multiple of the cell wide and lie on the cells' lines fall between cells, and
// only the widened cells show them; but widened cells also join codes a few
// pixels apart into one group too large to read on its own, which the plain
// cells keep apart.
std::vector<SearchArea> markedAreas(const GreyPicture& picture, std::vector<NearlyAgain>* nearly,
                                    bool* overMost) {
    if (overMost) *overMost = false;
    const int columns = (picture.width + kCell - 1) / kCell;
    const int rows = (picture.height + kCell - 1) / kCell;
    CellGrid plain(columns, rows), widened(columns, rows);
    // A row of cells at a time, in plain loops the compiler makes of vector
    // instructions: the darkest and lightest of each column of pixels down the
    // cells, then of each run of 8 columns, in three steps of doubling length.
    // Past the picture's right edge each line holds what changes nothing.
    const size_t width = size_t(picture.width);
    std::vector<std::uint8_t> dark(width + kCell, 255), light(width + kCell, 0);
    std::vector<std::uint8_t> wideDark(dark), wideLight(light);
    const auto runsOfEight = [width](std::vector<std::uint8_t>& line, auto pick) {
        for (size_t step = 1; step < size_t(kCell); step *= 2)
            for (size_t x = 0; x < width; ++x) line[x] = pick(line[x], line[x + step]);
    };
    const auto darker = [](std::uint8_t a, std::uint8_t b) { return std::min(a, b); };
    const auto lighter = [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); };
    for (int cellRow = 0; cellRow < rows; ++cellRow) {
        const int top = cellRow * kCell, bottom = std::min(top + kCell, picture.height);
        const std::uint8_t* row = picture.pixels.data() + size_t(top) * width;
        std::copy(row, row + width, dark.begin());
        std::copy(row, row + width, light.begin());
        for (int y = top + 1; y < bottom; ++y) {
            row = picture.pixels.data() + size_t(y) * width;
            for (size_t x = 0; x < width; ++x) {
                dark[x] = std::min(dark[x], row[x]);
                light[x] = std::max(light[x], row[x]);
            }
        }
        // A widened cell takes in the first row of the cell below it too,
        std::copy(dark.begin(), dark.begin() + std::ptrdiff_t(width), wideDark.begin());
        std::copy(light.begin(), light.begin() + std::ptrdiff_t(width), wideLight.begin());
        if (bottom < picture.height) {
            row = picture.pixels.data() + size_t(bottom) * width;
            for (size_t x = 0; x < width; ++x) {
                wideDark[x] = std::min(wideDark[x], row[x]);
                wideLight[x] = std::max(wideLight[x], row[x]);
            }
        }
        runsOfEight(dark, darker);
        runsOfEight(light, lighter);
        runsOfEight(wideDark, darker);
        runsOfEight(wideLight, lighter);
        for (int column = 0; column < columns; ++column) {
            const size_t x = size_t(column) * kCell;
            const size_t cell = size_t(cellRow) * size_t(columns) + size_t(column);
            plain.darkest[cell] = dark[x];
            plain.lightest[cell] = light[x];
            // and the first column of the cell right of it: the run of 8 one on.
            widened.darkest[cell] = std::min(wideDark[x], wideDark[x + 1]);
            widened.lightest[cell] = std::max(wideLight[x], wideLight[x + 1]);
        }
    }
    std::vector<SearchArea> areas;
    addAreasOfMarks(widened, false, picture, areas, nullptr, overMost);
    addAreasOfMarks(plain, true, picture, areas, nearly, overMost);
    std::stable_sort(areas.begin(), areas.end(),
                     [](const SearchArea& a, const SearchArea& b) { return a.size() < b.size(); });
    return areas;
}

}  // namespace barcodes
