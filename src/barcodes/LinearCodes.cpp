#include "barcodes/LinearCodes.h"

#include <algorithm>
#include <cmath>

#include "barcodes/BarFollower.h"
#include "barcodes/FindMerging.h"
#include "barcodes/RowPixels.h"

namespace barcodes {

struct LinearCodeFinder::LineHit {
    int key = 0;  // index into keys_
    double row = 0, from = 0, to = 0;
    double weight = 1;  // how many rows of the picture the read stands for
    double low() const { return std::min(from, to); }
    double high() const { return std::max(from, to); }
};

namespace {

// Pictures with a side longer than this are read reduced too, as the library does.
constexpr int kReducedAbove = 500;
// Rows read: every row of a picture up to this tall, then every second, third or
// fourth: a code shorter than four rows is no code anyone prints. (Fewer rows
// lose turned codes on compressed pages, which few rows read.)
constexpr int kRowsReadEach = 512;
constexpr int kWidestRowStep = 4;

int rowStep(int rows) {
    return std::clamp(rows / kRowsReadEach, 1, kWidestRowStep);
}
// A read lies on a code's bars when three quarters of its pixels side with them.
constexpr double kOnTheBars = 0.75;
// Two outlines each this much inside the other lie over the same bars.
constexpr double kSameBars = 0.9;
// A code read on one row only is read again on this many rows either side of it,
// where their stretch there differs by this much between dark and light. A code
// printed there reads on the rows of one side at least, told so; a misread of a
// turned code's bars (an Interleaved 2 of 5 of a few of its digits) on one or two.
constexpr int kRowsNearOneRead = 8;
constexpr int kLeastRowContrast = 10;
// Rows along turned bars that read nothing are read again told dark from light
// at the grey halfway between the darkest and lightest this near each pixel,
// where they differ by this much: a long code turned a few degrees over a
// photograph, whose ground goes from light to dark along it, reads on no row
// at one threshold.
constexpr int kLocalGreyReach = 64;
constexpr int kLeastLocalContrast = 96;
// Not where the ground's grey changes along the row by less than this: one
// threshold, the library's, fits that row.
constexpr int kGroundChange = 48;
// Every this many rows read: a code over a photograph reads so on most of its
// rows, and the library's read of a row costs as much as the rest of the
// search of a small photograph's turned bars.
constexpr int kLocalGreyRowsApart = 3;
constexpr size_t kFewestReadsNear = kRowsNearOneRead / 2;
// Rows of the picture that read nothing, of a pale print (its dark and light
// this few greys apart, and crossing from one to the other this often), are
// read again told at their own parting grey, every this many rows read: a pale
// print reads so on most of its rows.
constexpr int kLeastPaleContrast = 12, kMostPaleContrast = 48, kFewestPaleEdges = 24;
constexpr int kPaleRowsApart = 6;

struct Vec {
    double x, y;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}

// Whether two reads of a row span mostly the same pixels.
template <typename Hit>
bool sameStretch(const Hit& a, const Hit& b) {
    const double shared = std::min(a.high(), b.high()) - std::max(a.low(), b.low());
    return 2 * shared > std::min(a.high() - a.low(), b.high() - b.low());
}

// Whether a read a few rows on from another may be of the same code: its ends
// lie where the other's do, or as far on as the bars of a code turned up to
// about 25 degrees move in those rows (and a reduced row's rounding). An equal
// copy close beside it along its bars, further along, is another code.
template <typename Hit>
bool nextReadOfCode(const Hit& a, const Hit& b) {
    const double slack = 2 * kReduction + std::abs(b.row - a.row) / 2;
    return std::abs(a.low() - b.low()) <= slack && std::abs(a.high() - b.high()) <= slack;
}

// A code's outline from row `top` to row `bottom` of its plane. In the picture and
// its transposed copy, a rectangle turned as its bars lean, its ends where they
// cross the middle of those rows (a row is followed while half of it is on the
// code); in a sheared part, whose rows run along the code, those rows and its
// leaning first and last bars.
struct CodeRectangle {
    Vec start, along, across;
    double length, first, last;
    bool sheared;

    CodeRectangle(const LinearCodeFinder::Code& code, double top, double bottom, bool alongRows)
        : sheared(alongRows) {
        start = {code.firstBar, 0};
        if (sheared) {
            along = {1, 0};
            across = {code.lean, 1};
            length = code.rowLength;
            first = top;
            last = bottom;
            return;
        }
        const double norm = std::hypot(1.0, code.lean);
        along = {1 / norm, -code.lean / norm};
        across = {code.lean / norm, 1 / norm};
        length = code.rowLength / norm;
        const auto endAt = [&](double row) {
            const Vec middle{code.firstBar + code.lean * row + code.rowLength / 2, row};
            return dot(middle + -1.0 * start, across);
        };
        first = endAt(top);
        last = endAt(bottom);
    }

    // How far along the rows and across them a point lies; across is no unit
    // step when sheared.
    double alongOf(Vec point) const {
        const Vec from = point + -1.0 * start;
        return sheared ? from.x - across.x * from.y : dot(from, along);
    }
    double acrossOf(Vec point) const {
        const Vec from = point + -1.0 * start;
        return sheared ? from.y : dot(from, across);
    }
    // The row whose middle lies `across` across the bars (as `first` and `last`).
    double rowAt(double across, double lean, double rowLength) const {
        if (sheared) return across;
        return (across * std::hypot(1.0, lean) - lean * rowLength / 2) / (1 + lean * lean);
    }

    bool holds(Vec point, double margin) const {
        const double a = alongOf(point), b = acrossOf(point);
        return a >= -margin && a <= length + margin && b >= first - margin && b <= last + margin;
    }
};

// The lean of a code's bars from where its rows were read across it (how the
// middle of the rows moves along as they go down), and where its first bar
// crosses row 0; none when the rows are too few or too close together to tell.
bool fitLean(const std::vector<std::array<double, 3>>& reads, double& lean, double& firstBar) {
    constexpr double kFewestRows = 3, kLeastSpread = 16;
    double meanRow = 0, meanMiddle = 0;
    for (const auto& [row, low, high] : reads) {
        meanRow += row;
        meanMiddle += (low + high) / 2;
    }
    const double count = double(reads.size());
    meanRow /= count, meanMiddle /= count;
    double spread = 0, shared = 0, meanLength = 0;
    for (const auto& [row, low, high] : reads) {
        spread += (row - meanRow) * (row - meanRow);
        shared += (row - meanRow) * ((low + high) / 2 - meanMiddle);
        meanLength += (high - low) / count;
    }
    if (count < kFewestRows || spread < kLeastSpread * kLeastSpread * count / 12) return false;
    lean = shared / spread;
    firstBar = meanMiddle - lean * meanRow - meanLength / 2;
    return true;
}

// Outlines this close meet (a code found twice, a piece of it past a blot); the
// upright box grown by both their margins is the quick test before the exact one.
constexpr int kMeetMargin = 2;
SearchArea grown(SearchArea box, int margin = kMeetMargin) {
    const int both = 2 * margin;
    return {box.x - both, box.y - both, box.width + 2 * both, box.height + 2 * both};
}

}  // namespace

bool mayBePartRead(int partFormat, const std::string& part, int format, const std::string& text) {
    return partFormat == kNoFixedLength && format == kNoFixedLength && text.size() > part.size() &&
           (text.compare(0, part.size(), part) == 0 ||
            text.compare(text.size() - part.size(), part.size(), part) == 0);
}

bool mayBeLeftHalfRead(int partFormat, const std::string& part, int format,
                       const std::string& text) {
    return partFormat == kUpcEFormat && format == kEan13Format && text.size() == 13 &&
           part == '1' + text.substr(1, 6) + text.front();
}

LinearCodeFinder::LinearCodeFinder(const GreyPicture& original, RowReader readRow, int& nextId,
                                   const SearchDeadline& deadline)
    : original_(original), readRow_(std::move(readRow)), nextId_(nextId), deadline_(deadline) {
    transposed_.width = original.height;
    transposed_.height = original.width;
    transposed_.pixels =
        transposedPixels(original.pixels.data(), original.width, original.height, original.width);
    planes_ = {{&original_, false}, {&transposed_, true}};
}

void LinearCodeFinder::readPlane(bool transposed, const GreyPicture& source, const SearchArea& area,
                                 std::vector<LineHit>& hits) {
    // The area as rows of the plane: columns of the picture are read as rows of
    // its transposed copy.
    const SearchArea inPlane =
        transposed ? SearchArea{area.y, area.x, area.height, area.width} : area;
    std::vector<std::uint8_t> turned;
    const std::uint8_t* pixels =
        source.pixels.data() + size_t(area.y) * size_t(source.width) + size_t(area.x);
    int stride = source.width;
    if (transposed && &source == &original_) {
        // The whole picture's columns are the transposed copy's rows already.
        pixels = transposed_.pixels.data() + size_t(inPlane.y) * size_t(transposed_.width) +
                 size_t(inPlane.x);
        stride = transposed_.width;
    } else if (transposed) {
        turned = transposedPixels(pixels, area.width, area.height, source.width);
        pixels = turned.data();
        stride = area.height;
    }
    // Pale prints are looked for on the picture as it came: its rows are read
    // again in parts with the codes found painted out, and a pale print is no
    // more read there than on the first read.
    if (!readRows(pixels, inPlane.width, inPlane.height, stride, rowStep(inPlane.height), 1, 0,
                  inPlane.x, inPlane.y, hits, false, false, &source == &original_) ||
        std::max(inPlane.width, inPlane.height) <= kReducedAbove ||
        std::min(inPlane.width, inPlane.height) < kReduction)
        return;
    // The whole original's reduced copy is made once, for both planes and the
    // search's other reads.
    std::vector<std::uint8_t> ownReduced;
    if (&source != &original_)
        ownReduced = reducedByThree(pixels, inPlane.width, inPlane.height, stride);
    const std::vector<std::uint8_t>& reduced =
        &source == &original_ ? reducedOriginal(transposed) : ownReduced;
    // A reduced pixel is the middle one of its block.
    const int width = inPlane.width / kReduction;
    readRows(reduced.data(), width, inPlane.height / kReduction, width, 1, kReduction, 1, inPlane.x,
             inPlane.y, hits);
}

bool LinearCodeFinder::readRows(const std::uint8_t* pixels, int width, int height, int stride,
                                int step, double scale, double shift, double left, double top,
                                std::vector<LineHit>& hits, bool alsoBetweenPixels,
                                bool alsoAtLocalGrey, bool alsoPale) {
    // A row of the picture read every `step`-th stands for `step` rows. A row of
    // the reduced copy counts as one: it is read at a third of the resolution,
    // and a code of thin bars (4 px a module on a noisy scan) can read there as
    // another valid code on every row, where the picture's own rows read it right.
    const double weight = scale == 1 ? step : 1;
    std::vector<RowRead> reads;
    std::vector<std::uint8_t> between, told;
    for (int y = step / 2; y < height; y += step) {
        // The clock is read before each row: a page's rows may take longer than
        // the whole search may.
        stopped_ = stopped_ || deadline_.passed();
        if (stopped_) return false;
        const std::uint8_t* row = pixels + size_t(y) * size_t(stride);
        int samples = width;
        readRow_(row, samples, reads);
        // Only a row that read nothing is read again with samples between its
        // pixels too: those fill the gap between a pale code's dark and light
        // by which the library sets its threshold.
        double along = scale, rowWeight = weight;
        if (reads.empty() && alsoBetweenPixels && width > 1) {
            samples = 2 * width - 1;
            between.resize(size_t(samples));
            for (int x = 0; x + 1 < width; ++x) {
                between[size_t(2 * x)] = row[x];
                between[size_t(2 * x + 1)] = std::uint8_t((row[x] + row[x + 1] + 1) / 2);
            }
            between[size_t(samples - 1)] = row[width - 1];
            row = between.data();
            along = scale / 2;
            readRow_(row, samples, reads);
        }
        if (reads.empty() && alsoPale && (y / step) % kPaleRowsApart == 0 &&
            toldAtPaleParting(pixels + size_t(y) * size_t(stride), width, kLeastPaleContrast,
                              kMostPaleContrast, kFewestPaleEdges, told)) {
            row = told.data();
            samples = width;
            along = scale;
            rowWeight = weight * kPaleRowsApart;
            readRow_(row, samples, reads);
        }
        if (reads.empty() && alsoAtLocalGrey && (y / step) % kLocalGreyRowsApart == 0) {
            row = pixels + size_t(y) * size_t(stride);
            samples = width;
            along = scale;
            rowWeight = weight * kLocalGreyRowsApart;
            if (toldAtLocalGrey(row, width, kLocalGreyReach, kLeastLocalContrast, kGroundChange,
                                told)) {
                row = told.data();
                readRow_(row, samples, reads);
            }
        }
        for (const RowRead& read : reads) {
            if ((read.format & kEanUpcFormats) != 0 &&
                ofTwoWidthsOnly(row, std::max(0, int(std::min(read.from, read.to))),
                                std::min(samples - 1, int(std::max(read.from, read.to)))))
                continue;
            // A page of many codes reads many texts: each is looked up, not searched for.
            const auto [known, added] =
                keyOf_.try_emplace({read.format, read.text}, int(keys_.size()));
            if (added) keys_.push_back(known->first);
            hits.push_back({known->second, top + scale * y + shift,
                            left + read.from * along + shift, left + read.to * along + shift,
                            rowWeight});
        }
        reads.clear();
    }
    return true;
}

// The code's outline from row `top` to row `bottom`, in the picture, corner 0 on
// its first bar as the library gives it.
std::array<int, 8> LinearCodeFinder::outlineOf(const Code& code, double top, double bottom) const {
    const CodeRectangle r(code, top, bottom, planes_[size_t(code.plane)].shear != 0);
    const Vec corners[4] = {
        r.start + r.first * r.across, r.start + r.first * r.across + r.length * r.along,
        r.start + r.last * r.across + r.length * r.along, r.start + r.last * r.across};
    std::array<double, 8> inPlane{};
    for (size_t i = 0; i < 4; ++i) {
        inPlane[2 * i] = corners[i].x;
        inPlane[2 * i + 1] = corners[i].y;
    }
    return inPicture(code, inPlane);
}

// Corners in the code's plane (its first bar on the first row, its last bar
// there, its last and its first bar on the last row) as the code's outline.
std::array<int, 8> LinearCodeFinder::inPicture(const Code& code,
                                               const std::array<double, 8>& corners) const {
    const Plane& plane = planes_[size_t(code.plane)];
    std::array<int, 8> outline{};
    for (size_t i = 0; i < 4; ++i) {
        const Vec c{plane.left + corners[2 * i],
                    plane.top + corners[2 * i + 1] + plane.shear * corners[2 * i]};
        outline[2 * i] = nearest(plane.transposed ? c.y : c.x);
        outline[2 * i + 1] = nearest(plane.transposed ? c.x : c.y);
    }
    if (code.backwards) std::rotate(outline.begin(), outline.begin() + 4, outline.end());
    return outline;
}

bool LinearCodeFinder::followRead(const std::array<int, 8>& read,
                                  std::array<int, 8>& outline) const {
    // The read's corners in the plane whose rows it lies along: the library reads
    // a linear code along its first side, from the first bar to the last.
    const bool transposed = std::abs(read[3] + read[5] - read[1] - read[7]) >
                            std::abs(read[2] + read[4] - read[0] - read[6]);
    std::array<Vec, 4> corners;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = transposed ? Vec{double(read[2 * i + 1]), double(read[2 * i])}
                                : Vec{double(read[2 * i]), double(read[2 * i + 1])};
    const Vec from = 0.5 * (corners[0] + corners[3]), to = 0.5 * (corners[1] + corners[2]);
    // Along a row: its ends at most a sixteenth of its length apart across it.
    constexpr double kAlongRow = 16;
    const double length = std::abs(to.x - from.x);
    if (std::abs(to.y - from.y) * kAlongRow > length) return false;
    Code code;
    code.plane = int(transposed);
    code.backwards = to.x < from.x;
    const double row = (from.y + to.y) / 2, start = std::min(from.x, to.x);
    const GreyPicture& picture = *planes_[size_t(code.plane)].pixels;
    const OtherReads none({}, 1);
    BarFollower whole(picture, start, row, int(length), none, -1, true);
    if (!whole.valid()) return false;
    const BarFollower::End up = whole.end(-1), down = whole.end(1);
    const double span = down.offset - up.offset;
    const double lean = span > 0 ? (down.slide - up.slide) / span : 0;
    // Its first and its last half followed on their own tell how its ends run:
    // across the bars where the code is turned, along the rows where the photo
    // is taken from aside (bars leaning, their ends level), and how its bars
    // lean from one end to the other (a photo taken from aside leans them more
    // at its nearer end). Both go on along the code as they change from the
    // middle of one half to that of the other.
    const double half = length / 2;
    double tops[2], bottoms[2], leans[2];  // of each half
    for (const int h : {0, 1}) {
        BarFollower part(picture, start + h * half, row, int(half), none, -1, true);
        part.setLean(lean);
        const BarFollower::End first = part.valid() ? part.end(-1) : up,
                               last = part.valid() ? part.end(1) : down;
        tops[h] = row + first.offset;
        bottoms[h] = row + last.offset;
        leans[h] = last.offset > first.offset
                       ? (last.slide - first.slide) / (last.offset - first.offset)
                       : lean;
    }
    // Never thinner than what was read.
    double readTop = row, readBottom = row;
    for (const Vec& corner : corners) {
        readTop = std::min(readTop, corner.y);
        readBottom = std::max(readBottom, corner.y);
    }
    // What the halves tell, `along` the middle row from the code's start; its
    // ends run somewhere between along the rows and across the bars, whatever a
    // half followed too short or too far tells.
    const auto at = [half](const double(&halves)[2], double along, double leastSlope = -1,
                           double mostSlope = 1) {
        const double slope = std::clamp((halves[1] - halves[0]) / half, leastSlope, mostSlope);
        return (halves[0] + halves[1]) / 2 + slope * (along - half);
    };
    const double endsLeast = std::min(0.0, -lean), endsMost = std::max(0.0, -lean);
    // Corner `i` on the first bar (`along` 0) or the last (`along` the length).
    std::array<double, 8> inPlane{};
    const auto place = [&](size_t i, double along, int end) {
        const double y = end == 0 ? std::min(at(tops, along, endsLeast, endsMost), readTop)
                                  : std::max(at(bottoms, along, endsLeast, endsMost), readBottom);
        inPlane[2 * i] = start + along + at(leans, along) * (y - row);
        inPlane[2 * i + 1] = y;
    };
    place(0, 0, 0);
    place(1, length, 0);
    place(2, length, 1);
    place(3, 0, 1);
    outline = inPicture(code, inPlane);
    return true;
}

const std::vector<std::uint8_t>& LinearCodeFinder::reducedOriginal(bool transposed) {
    std::vector<std::uint8_t>& reduced = reducedOriginal_[transposed];
    if (reduced.empty()) {
        const int width = original_.width / kReduction, height = original_.height / kReduction;
        reduced = transposed ? transposedPixels(reducedOriginal(false).data(), width, height, width)
                             : reducedByThree(original_.pixels.data(), original_.width,
                                              original_.height, original_.width);
    }
    return reduced;
}

std::vector<std::pair<int, int>> LinearCodeFinder::partReads() const {
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> noFixedLength;
    for (size_t key = 0; key < keys_.size(); ++key)
        if (keys_[key].first == kNoFixedLength) noFixedLength.push_back(int(key));
    for (const int part : noFixedLength)
        for (const int whole : noFixedLength) {
            const auto& [partFormat, partText] = keys_[size_t(part)];
            const auto& [format, text] = keys_[size_t(whole)];
            if (mayBePartRead(partFormat, partText, format, text)) pairs.emplace_back(part, whole);
        }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

std::vector<LinearCodeFinder::Code> LinearCodeFinder::codesOf(int plane, int rowStep,
                                                              std::vector<LineHit>& hits) const {
    std::vector<Code> codes;
    std::sort(hits.begin(), hits.end(), [](const LineHit& a, const LineHit& b) {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
    // Rows of one code lie this close at most (reduced rows come between).
    const double rowGap = 2 * std::max(rowStep, kReduction) + 1;
    std::vector<OtherReads::Read> reads;
    reads.reserve(hits.size());
    for (const LineHit& hit : hits) reads.push_back({hit.row, hit.low(), hit.high(), hit.key});
    const OtherReads others(std::move(reads), rowStep, partReads());
    std::vector<bool> used(hits.size());
    for (size_t first = 0; first < hits.size();) {
        size_t end = first;
        while (end < hits.size() && hits[end].key == hits[first].key) ++end;
        for (size_t seed = first; seed < end; ++seed) {
            if (used[seed]) continue;
            // The run of rows read over the same stretch from the seed on; the
            // code is followed from the middle one of them.
            std::vector<size_t> run{seed};
            for (size_t j = seed + 1; j < end && hits[j].row - hits[run.back()].row <= rowGap; ++j)
                if (!used[j] && sameStretch(hits[run.back()], hits[j]) &&
                    nextReadOfCode(hits[run.back()], hits[j]))
                    run.push_back(j);
            const LineHit& from = hits[run[run.size() / 2]];
            Code code;
            code.plane = plane;
            code.middleRow = from.row;
            code.middleStart = from.low();
            code.rowLength = from.high() - from.low();
            // Along the row, each next row slid to where it matches best: rows of
            // a turned code show its bars a little further along each time. Past
            // the deadline a code is what was read of it, not followed.
            BarFollower follower(*planes_[size_t(plane)].pixels, from.low(), from.row,
                                 int(code.rowLength), others, from.key);
            const bool follow = follower.valid() && !deadline_.passed();
            const BarFollower::End up = follow ? follower.end(-1) : BarFollower::End{},
                                   down = follow ? follower.end(1) : BarFollower::End{};
            code.top = from.row + up.offset;
            code.bottom = from.row + down.offset;
            // Nothing to follow (too short, no contrast): the rows read are the code.
            if (!follow) {
                code.top = hits[run.front()].row;
                code.bottom = hits[run.back()].row;
            }
            code.middle = follower.middle();
            code.darkBars = follower.darkBars();
            const double span = down.offset - up.offset;
            code.lean = span > 0 ? (down.slide - up.slide) / span : 0;
            code.firstBar = from.low() - code.lean * from.row;
            // Every read of the code within what was followed is the code's.
            const double margin = 2 + rowStep;
            double readTop = from.row, readBottom = from.row;
            int backwards = 0;
            // The rows read of this text are in order: only those the code spans.
            const auto lowest = std::lower_bound(
                hits.begin() + std::ptrdiff_t(seed), hits.begin() + std::ptrdiff_t(end),
                code.top - margin, [](const LineHit& hit, double row) { return hit.row < row; });
            for (size_t j = size_t(lowest - hits.begin());
                 j < end && hits[j].row <= code.bottom + margin; ++j) {
                const LineHit& hit = hits[j];
                const double firstBar = code.firstBar + code.lean * hit.row;
                if (used[j] || std::abs((hit.low() + hit.high()) / 2 -
                                        (firstBar + code.rowLength / 2)) > code.rowLength / 2)
                    continue;
                used[j] = true;
                readTop = std::min(readTop, hit.row);
                readBottom = std::max(readBottom, hit.row);
                backwards += hit.from > hit.to;
                code.reads.push_back({hit.row, hit.low(), hit.high()});
                code.rowsRead += hit.weight;
            }
            // One row read is no proof: the library itself asks for two. But on a
            // photograph whose ground darkens under part of a code, its darker
            // spaces lie below the library's threshold (far toward the light) on
            // most rows: the rows near the one read are read again, told dark
            // from light at the halfway grey of the stretch read.
            if (code.reads.size() == 1 && plane < 2)
                for (const std::array<double, 3>& near :
                     readsNear(plane, hits[seed].key, code.reads.front())) {
                    readTop = std::min(readTop, near[0]);
                    readBottom = std::max(readBottom, near[0]);
                    code.reads.push_back(near);
                    code.rowsRead += 1;
                }
            if (code.reads.size() < 2) continue;
            // The rows read over the code's height tell its lean better than the
            // whole pixels it was followed by.
            fitLean(code.reads, code.lean, code.firstBar);
            code.backwards = 2 * backwards > int(code.reads.size());
            ScanHit& hit = code.hit;
            hit.format = keys_[size_t(hits[seed].key)].first;
            hit.text = keys_[size_t(hits[seed].key)].second;
            hit.valid = true;
            // What was read is kept apart from the outline widened to what was followed.
            hit.readCorners = outlineOf(code, readTop, readBottom);
            // Never thinner than what was read.
            code.readTop = readTop;
            code.readBottom = readBottom;
            code.top = std::min(code.top, readTop);
            code.bottom = std::max(code.bottom, readBottom);
            hit.corners = outlineOf(code, code.top, code.bottom);
            hit.readArea = outlineArea(hit.readCorners);
            codes.push_back(std::move(code));
        }
        first = end;
    }
    return codes;
}

std::vector<std::array<double, 3>> LinearCodeFinder::readsNear(
    int plane, int key, const std::array<double, 3>& read) const {
    std::vector<std::array<double, 3>> found;
    const GreyPicture& picture = *planes_[size_t(plane)].pixels;
    const auto& [format, text] = keys_[size_t(key)];
    const double low = read[1], high = read[2];
    // With room past its ends for the quiet zones the library looks for.
    const double margin = (high - low) / 2;
    const int from = std::max(0, int(low - margin)),
              to = std::min(picture.width, int(std::ceil(high + margin)) + 1);
    const int first = std::max(0, int(low)),
              last = std::min(picture.width - 1, int(std::ceil(high)));
    if (to - from < kShortestLine || last <= first) return found;
    std::vector<std::uint8_t> row(size_t(to - from));
    std::vector<RowRead> reads;
    const int readRow = nearest(read[0]);
    for (int y = std::max(0, readRow - kRowsNearOneRead);
         y <= std::min(picture.height - 1, readRow + kRowsNearOneRead); ++y) {
        if (y == readRow || deadline_.passed()) continue;
        const std::uint8_t* pixels = picture.pixels.data() + size_t(y) * size_t(picture.width);
        const auto [darkest, lightest] = std::minmax_element(pixels + first, pixels + last + 1);
        if (*lightest - *darkest < kLeastRowContrast) continue;
        const int middle = (*darkest + *lightest) / 2;
        for (int x = from; x < to; ++x) row[size_t(x - from)] = pixels[x] < middle ? 0 : 255;
        reads.clear();
        readRow_(row.data(), to - from, reads);
        for (const RowRead& again : reads) {
            const int left = int(std::min(again.from, again.to)),
                      right = int(std::max(again.from, again.to));
            if (again.format != format || again.text != text || from + right < low ||
                from + left > high ||
                ((format & kEanUpcFormats) != 0 &&
                 ofTwoWidthsOnly(row.data(), std::max(0, left), std::min(to - from - 1, right))))
                continue;
            found.push_back({double(y), double(from + left), double(from + right)});
        }
    }
    if (found.size() < kFewestReadsNear) found.clear();
    return found;
}

namespace {

// Bars turned a few degrees that no code read explains are read along their
// own rows: a row crosses the length of a code turned 5 degrees over a
// twelfth of its length in height, more than a label stuck over its middle or
// white scratches across it leave of it. They are looked for tile by tile:
// where a row of a tile has bars and a row further down has them too, moved
// along as turned bars are.
constexpr int kTileWidth = 32, kTileHeight = 40;
// Rows along thin turned bars that read nothing are read again with a sample
// between each two pixels too. Such a row runs along the code and crosses its
// bars square, so their edges lie at one part of a pixel over long stretches
// of it: where that is the middle, each edge pixel is halfway grey, and bars
// two pixels wide read as one or three. Thin: as many edges a tile on average
// as bars of 2.5 pixels a module make.
constexpr int kThinBarEdges = 7;
constexpr int kTileRowsApart = 32;
constexpr int kMostTileShift = 3;    // pixels along, over the rows apart: up to 5 degrees
constexpr int kFewestTileEdges = 6;  // three bars at least
constexpr int kLeastTileContrast = 16;
constexpr int kTileMismatches = 3;                      // of the tile's width
constexpr int kFewestTurnedTiles = 4;                   // a code a hundred pixels long
constexpr int kNearTilesAlong = 9, kNearTilesDown = 3;  // past a label 280 by 90 pixels

// The shift along of a tile's bars over kTileRowsApart rows, 0 when it holds no
// bars or they stand upright (straight rows read those); and the edges of its
// bars along a row.
int turnedBarsIn(const GreyPicture& picture, int tileX, int tileY, int& edges) {
    const int x0 = tileX * kTileWidth, y0 = tileY * kTileHeight + 4;
    const int y1 = y0 + kTileRowsApart;
    if (x0 - kMostTileShift < 0 || x0 + kTileWidth + kMostTileShift > picture.width ||
        y1 >= picture.height)
        return 0;
    const std::uint8_t* upper = picture.pixels.data() + size_t(y0) * size_t(picture.width);
    const std::uint8_t* lower = picture.pixels.data() + size_t(y1) * size_t(picture.width);
    const auto [darkest, lightest] = std::minmax_element(upper + x0, upper + x0 + kTileWidth);
    if (*lightest - *darkest < kLeastTileContrast) return 0;
    const int middle = (*darkest + *lightest) / 2;
    edges = 0;
    for (int x = x0 + 1; x < x0 + kTileWidth; ++x)
        edges += (upper[x] < middle) != (upper[x - 1] < middle);
    if (edges < kFewestTileEdges) return 0;
    int bestShift = 0, fewest = kTileWidth + 1, upright = 0;
    for (int shift = -kMostTileShift; shift <= kMostTileShift; ++shift) {
        int mismatches = 0;
        for (int x = x0; x < x0 + kTileWidth; ++x)
            mismatches += (upper[x] < middle) != (lower[x + shift] < middle);
        if (shift == 0) upright = mismatches;
        if (mismatches < fewest) fewest = mismatches, bestShift = shift;
    }
    return fewest <= kTileMismatches && fewest < upright ? bestShift : 0;
}

// Whether bars stand beside a code's ends on the rows across it: a pattern of
// dark and light in a strip past its quiet zone that rows above and below
// repeat, moved along as the code leans (a label stuck over another code's
// bars, not text or a photograph's grain), where no code was found.
bool barsBeside(const GreyPicture& picture, const LinearCodeFinder::Code& code,
                const std::function<bool(Vec)>& onFoundCode) {
    const double length = code.rowLength, quarter = (code.bottom - code.top) / 4;
    // Past a quiet zone a sixteenth of its length, up to half its length, as far
    // as the rows a quarter of its height away stay on the picture.
    const double quiet = length / 16, most = length * 7 / 16;
    const double drift = std::abs(code.lean) * quarter + 1;
    const double before = std::min(most, code.middleStart - quiet - drift);
    const double after =
        std::min(most, picture.width - (code.middleStart + length + quiet) - drift);
    const auto strip = [&](double row, double from, int count, std::vector<std::uint8_t>& dark) {
        const int y = nearest(row), x0 = nearest(from + code.lean * (row - code.middleRow));
        if (y < 0 || y >= picture.height || x0 < 0 || x0 + count > picture.width) return false;
        dark.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            dark[size_t(i)] =
                picture.pixels[size_t(y) * size_t(picture.width) + size_t(x0 + i)] < code.middle;
        return true;
    };
    std::vector<std::uint8_t> middle, other;
    for (const auto& [from, room] : {std::pair{code.middleStart - quiet - before, before},
                                     std::pair{code.middleStart + length + quiet, after}}) {
        const int count = int(room);
        if (count < kTileWidth || onFoundCode({from + room / 2, code.middleRow}) ||
            !strip(code.middleRow, from, count, middle))
            continue;
        int edges = 0;
        for (size_t i = 1; i < middle.size(); ++i) edges += middle[i] != middle[i - 1];
        if (edges < kFewestTileEdges) continue;
        bool repeated = true;
        for (const double row : {code.middleRow - quarter, code.middleRow + quarter}) {
            size_t same = 0;
            if (strip(row, from, count, other))
                for (size_t i = 0; i < middle.size(); ++i) same += middle[i] == other[i];
            repeated = repeated && 5 * same >= 4 * middle.size();
        }
        if (repeated) return true;
    }
    return false;
}

}  // namespace

// A code's box in its own plane: left, top, right and bottom.
std::array<double, 4> boxInPlane(const CodeRectangle& onCode) {
    std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
    for (const double a : {0.0, onCode.length})
        for (const double b : {onCode.first, onCode.last}) {
            const Vec corner = onCode.start + a * onCode.along + b * onCode.across;
            box = {std::min(box[0], corner.x), std::min(box[1], corner.y),
                   std::max(box[2], corner.x), std::max(box[3], corner.y)};
        }
    return box;
}

// Which tiles of a plane of `columns` by `rows` tiles have their middle on a code
// found there, each code marking the tiles of its box only.
std::vector<bool> tilesOnCodes(const std::vector<LinearCodeFinder::Code>& found, int plane,
                               int columns, int rows) {
    std::vector<bool> onCodes(size_t(columns) * size_t(rows));
    for (const LinearCodeFinder::Code& code : found) {
        if (code.plane != plane) continue;
        const CodeRectangle onCode(code, code.top, code.bottom, false);
        const auto [left, top, right, bottom] = boxInPlane(onCode);
        const int fromX = std::max(0, int(left) / kTileWidth - 1);
        const int toX = std::min(columns - 1, int(right) / kTileWidth + 1);
        const int fromY = std::max(0, int(top) / kTileHeight - 1);
        const int toY = std::min(rows - 1, int(bottom) / kTileHeight + 1);
        for (int ty = fromY; ty <= toY; ++ty)
            for (int tx = fromX; tx <= toX; ++tx)
                if (onCode.holds({(tx + 0.5) * kTileWidth, (ty + 0.5) * kTileHeight}, 4))
                    onCodes[size_t(ty) * size_t(columns) + size_t(tx)] = true;
    }
    return onCodes;
}

std::vector<LinearCodeFinder::Code> LinearCodeFinder::alongTurnedCodes(
    const std::vector<Code>& found) {
    std::vector<Code> codes;
    std::vector<bool> tilesOnCodesOf[2];
    for (const Code& code : found) {
        if (code.plane > 1 || std::abs(code.lean) * kTileRowsApart < 1.5 || stopped_) continue;
        const GreyPicture& picture = *planes_[size_t(code.plane)].pixels;
        const int columns = picture.width / kTileWidth, rows = picture.height / kTileHeight;
        std::vector<bool>& onCodes = tilesOnCodesOf[size_t(code.plane)];
        if (onCodes.empty()) onCodes = tilesOnCodes(found, code.plane, columns, rows);
        // The code's own tiles are not beside it.
        const auto onFoundCode = [&](Vec point) {
            const int tx = int(point.x) / kTileWidth, ty = int(point.y) / kTileHeight;
            return tx >= 0 && ty >= 0 && tx < columns && ty < rows &&
                   onCodes[size_t(ty) * size_t(columns) + size_t(tx)];
        };
        if (!barsBeside(picture, code, onFoundCode)) continue;
        // Room for a code some times longer and taller around it.
        const double length = code.rowLength, height = code.bottom - code.top;
        const SearchArea box{std::max(0, nearest(code.middleStart - 1.5 * length)),
                             nearest(code.top - 2 * height),
                             std::min(picture.width, nearest(code.middleStart + 2.5 * length)),
                             nearest(code.bottom + 2 * height)};
        if (box.width - box.x < kShortestLine) continue;
        std::vector<Code> along = alongRowsOf(code.plane, box, code.lean);
        std::move(along.begin(), along.end(), std::back_inserter(codes));
    }
    return codes;
}

std::vector<LinearCodeFinder::Code> LinearCodeFinder::alongTurnedBars(
    const std::vector<Code>& found) {
    std::vector<Code> codes;
    for (int base = 0; base < 2 && !stopped_; ++base) {
        const GreyPicture& picture = *planes_[size_t(base)].pixels;
        const int columns = picture.width / kTileWidth, rows = picture.height / kTileHeight;
        if (columns == 0 || rows == 0) continue;
        const std::vector<bool> explained = tilesOnCodes(found, base, columns, rows);
        std::vector<int> shifts(explained.size()), edges(explained.size());
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns; ++tx) {
                const size_t at = size_t(ty) * size_t(columns) + size_t(tx);
                if (!explained[at]) shifts[at] = turnedBarsIn(picture, tx, ty, edges[at]);
            }
        // Tiles turned the same way near each other are one part of bars (a label
        // stuck over the middle of a code keeps its ends apart), read along their
        // middle lean.
        std::vector<bool> taken(shifts.size());
        for (size_t seed = 0; seed < shifts.size() && !stopped_; ++seed) {
            if (shifts[seed] == 0 || taken[seed]) continue;
            const bool forwards = shifts[seed] > 0;
            std::vector<size_t> group{seed};
            taken[seed] = true;
            for (size_t next = 0; next < group.size(); ++next) {
                const int tx = int(group[next] % size_t(columns)),
                          ty = int(group[next] / size_t(columns));
                for (int y = std::max(0, ty - kNearTilesDown);
                     y <= std::min(rows - 1, ty + kNearTilesDown); ++y)
                    for (int x = std::max(0, tx - kNearTilesAlong);
                         x <= std::min(columns - 1, tx + kNearTilesAlong); ++x) {
                        const size_t at = size_t(y) * size_t(columns) + size_t(x);
                        if (!taken[at] && shifts[at] != 0 && (shifts[at] > 0) == forwards) {
                            taken[at] = true;
                            group.push_back(at);
                        }
                    }
            }
            if (group.size() < size_t(kFewestTurnedTiles)) continue;
            std::vector<int> groupShifts;
            int left = columns, right = 0, top = rows, bottom = 0, groupEdges = 0;
            for (const size_t at : group) {
                groupShifts.push_back(shifts[at]);
                groupEdges += edges[at];
                left = std::min(left, int(at % size_t(columns)));
                right = std::max(right, int(at % size_t(columns)) + 1);
                top = std::min(top, int(at / size_t(columns)));
                bottom = std::max(bottom, int(at / size_t(columns)) + 1);
            }
            std::nth_element(groupShifts.begin(), groupShifts.begin() + groupShifts.size() / 2,
                             groupShifts.end());
            const double lean = double(groupShifts[groupShifts.size() / 2]) / kTileRowsApart;
            // A tile more all round, for the code's ends and the rows across it,
            // and along them as far as the bars lean over its height: a code's
            // ends lean with them, past the tiles at its first and last rows.
            const int leanOver = int(std::ceil(std::abs(lean) * (bottom - top + 2) * kTileHeight));
            SearchArea part{std::max(0, (left - 1) * kTileWidth - leanOver),
                            std::max(0, (top - 1) * kTileHeight),
                            std::min(picture.width, (right + 1) * kTileWidth + leanOver),
                            std::min(picture.height, (bottom + 1) * kTileHeight)};
            // And over a code found there, beside them along their rows: a
            // misread of a few of the bars (the start of a longer code read as
            // a shorter one) leaves those tiles explained, and the rest of the
            // bars without their start.
            for (const Code& code : found) {
                if (code.plane != base) continue;
                const auto [boxLeft, boxTop, boxRight, boxBottom] =
                    boxInPlane(CodeRectangle(code, code.top, code.bottom, false));
                // Within a tile of the part: the tiles round a code are explained.
                const bool besideAlong = boxTop < part.height && boxBottom > part.y &&
                                         boxLeft <= part.width + kTileWidth &&
                                         boxRight + kTileWidth >= part.x;
                // Across most of the bars' rows, and they across most of its own:
                // not a code above or below them that the part's rows reach.
                const double shared =
                    std::min<double>(boxBottom, part.height) - std::max<double>(boxTop, part.y);
                if (!besideAlong || 2 * shared < boxBottom - boxTop ||
                    2 * shared < part.height - part.y - 2 * kTileHeight)
                    continue;
                part.x = std::max(0, std::min(part.x, int(boxLeft) - kTileWidth));
                part.width =
                    std::min(picture.width, std::max(part.width, int(boxRight) + 1 + kTileWidth));
            }
            const bool thin = groupEdges >= kThinBarEdges * int(group.size());
            std::vector<Code> along = alongRowsOf(base, part, lean, thin);
            std::move(along.begin(), along.end(), std::back_inserter(codes));
        }
    }
    return codes;
}

std::vector<LinearCodeFinder::Code> LinearCodeFinder::alongRowsOf(int base, const SearchArea& box,
                                                                  double lean,
                                                                  bool alsoBetweenPixels) {
    // `box` holds its left, top, right and bottom here. Rows run along (1, -lean),
    // across bars leaning by `lean`; they cover the box at its middle.
    const GreyPicture& picture = *planes_[size_t(base)].pixels;
    const int left = box.x, width = box.width - box.x;
    const double shear = -lean, y0 = box.y - shear * width / 2;
    GreyPicture part;
    part.width = width;
    part.height = box.height - box.y;
    part.pixels.assign(size_t(part.width) * size_t(part.height), 255);
    // Each column's rows are whole rows apart: where its first lies on the
    // picture or below, the rest follow it one by one.
    std::vector<int> firstRow(size_t(std::max(part.width, 0)));
    for (int i = 0; i < part.width; ++i) {
        const double first = y0 + shear * i;
        firstRow[size_t(i)] = first >= 0 ? nearest(first) : -1;
    }
    for (int j = 0; j < part.height; ++j) {
        std::uint8_t* out = part.pixels.data() + size_t(j) * size_t(part.width);
        for (int i = 0; i < part.width; ++i) {
            const int y =
                firstRow[size_t(i)] >= 0 ? firstRow[size_t(i)] + j : nearest(y0 + j + shear * i);
            if (y >= 0 && y < picture.height)
                out[i] = picture.pixels[size_t(y) * size_t(picture.width) + size_t(left + i)];
        }
    }
    shearedParts_.push_back(std::move(part));
    const GreyPicture& pixels = shearedParts_.back();
    planes_.push_back({&pixels, planes_[size_t(base)].transposed, double(left), y0, shear});
    std::vector<LineHit> hits;
    const int step = rowStep(pixels.height);
    if (!readRows(pixels.pixels.data(), pixels.width, pixels.height, pixels.width, step, 1, 0, 0, 0,
                  hits, alsoBetweenPixels, true))
        return {};
    return codesOf(int(planes_.size()) - 1, step, hits);
}

bool LinearCodeFinder::endShortOf(Code& code, const std::array<int, 8>& otherRead,
                                  bool clearOfRead) const {
    const Plane& plane = planes_[size_t(code.plane)];
    const bool sheared = plane.shear != 0;
    const CodeRectangle whole(code, code.top, code.bottom, sheared);
    const CodeRectangle read(code, code.readTop, code.readBottom, sheared);
    double low = 1e300, high = -1e300, alongLow = 1e300, alongHigh = -1e300;
    Vec centre{0, 0};
    for (size_t i = 0; i < 4; ++i) {
        // From the picture into the plane.
        double x = otherRead[2 * i], y = otherRead[2 * i + 1];
        if (plane.transposed) std::swap(x, y);
        x -= plane.left;
        y -= plane.top + plane.shear * x;
        const Vec corner{x, y};
        low = std::min(low, whole.acrossOf(corner));
        high = std::max(high, whole.acrossOf(corner));
        alongLow = std::min(alongLow, whole.alongOf(corner));
        alongHigh = std::max(alongHigh, whole.alongOf(corner));
        centre = centre + 0.25 * corner;
    }
    // A code over a part of its length (a sticker over its end) is not beside it.
    const double shared = std::min(alongHigh, whole.length) - std::max(alongLow, 0.0);
    if (!whole.holds(centre, 0) || 2 * shared < whole.length) return false;
    if (clearOfRead && high >= read.first && low <= read.last) return false;
    const double across = whole.acrossOf(centre);
    if (across < read.first) {
        code.top = std::min(std::max(code.top, read.rowAt(high, code.lean, code.rowLength) + 1),
                            code.readTop);
        return true;
    }
    if (across > read.last) {
        code.bottom = std::max(
            std::min(code.bottom, read.rowAt(low, code.lean, code.rowLength) - 1), code.readBottom);
        return true;
    }
    return false;
}

bool LinearCodeFinder::partReadOf(const Code& candidate, const Code& code) const {
    // A read in another plane across the same way (a part of the picture sheared
    // along a turned code) may lie on the code's bars as well.
    const Plane &from = planes_[size_t(candidate.plane)], &to = planes_[size_t(code.plane)];
    if (from.transposed != to.transposed || code.darkBars.empty()) return false;
    const GreyPicture& picture = *to.pixels;
    const int readWidth = from.pixels->width;
    // Only what lies on the code counts: the rows of a turned code run past its
    // first and last rows at one end.
    const CodeRectangle onCode(code, code.top, code.bottom, to.shear != 0);
    size_t onTheBars = 0, checked = 0;
    // A few of its reads, spread over it, are enough.
    const size_t every = std::max<size_t>(1, candidate.reads.size() / 8);
    for (size_t r = 0; r < candidate.reads.size(); r += every) {
        const auto& [row, low, high] = candidate.reads[r];
        size_t inside = 0, agreeing = 0;
        for (int x = std::max(0, int(low)); x <= std::min(readWidth - 1, int(high)); ++x) {
            // The read's pixel in the code's plane.
            const double alongX = from.left + x - to.left;
            const Vec at{alongX, from.top + row + from.shear * x - to.top - to.shear * alongX};
            const int px = nearest(at.x), py = nearest(at.y);
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            // Where the code's middle row begins, moved along its bars to this one.
            const int bar = nearest(at.x - code.middleStart - code.lean * (at.y - code.middleRow));
            if (bar < 0 || bar >= int(code.darkBars.size()) || !onCode.holds(at, 1)) continue;
            ++inside;
            const bool dark =
                picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)] < code.middle;
            agreeing += dark == bool(code.darkBars[size_t(bar)]);
        }
        ++checked;
        if (2 * inside >= size_t(high - low) && double(agreeing) >= kOnTheBars * double(inside))
            ++onTheBars;
    }
    return checked > 0 && 2 * onTheBars > checked;
}

// A part read is read on at most this many times as many rows as its code.
constexpr double kPartRowsMost = 8;

std::vector<ScanHit> LinearCodeFinder::find(const GreyPicture& source, const SearchArea& area) {
    std::vector<Code> candidates;
    for (const bool transposed : {false, true}) {
        if (stopped_) break;
        std::vector<LineHit> hits;
        readPlane(transposed, source, area, hits);
        std::vector<Code> codes =
            codesOf(transposed, rowStep(transposed ? area.width : area.height), hits);
        std::move(codes.begin(), codes.end(), std::back_inserter(candidates));
    }
    // Along turned bars that no code read explains (beside a code found, or
    // anywhere), on the picture as it came.
    if (&source == &original_ && !stopped_) {
        std::vector<Code> beside = alongTurnedCodes(candidates);
        std::vector<Code> anywhere = alongTurnedBars(candidates);
        std::move(beside.begin(), beside.end(), std::back_inserter(candidates));
        std::move(anywhere.begin(), anywhere.end(), std::back_inserter(candidates));
    }
    // Codes read on the most rows first: a part read or a misread is read on fewer;
    // and those read along turned codes last, as they only add what rows missed.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Code& a, const Code& b) {
        return (a.plane > 1) != (b.plane > 1) ? b.plane > 1 : a.rowsRead > b.rowsRead;
    });
    // A part read of a code of no fixed length lies inside its outline, and one
    // of an EAN-13's left half along its edge; it is no code in whichever plane,
    // and on however many rows it was read, unless on many times as many as the
    // longer code: rows that ran from a code's end across a narrow gap into
    // another's bars (a turned page) read it with more digits now and then.
    const auto partOfLonger = [&](const Code& candidate) {
        const ScanHit& part = candidate.hit;
        const auto holdsPart = [&](const Code& code) {
            if (mayBeLeftHalfRead(part.format, part.text, code.hit.format, code.hit.text))
                return outlinesMeet(part.corners, code.hit.corners, kMeetMargin);
            return mayBePartRead(part.format, part.text, code.hit.format, code.hit.text) &&
                   2 * insidePart(part.corners, code.hit.corners) > 1 &&
                   candidate.rowsRead <= kPartRowsMost * code.rowsRead;
        };
        // And so the longer read is that code's then, not a code of its own.
        const auto readOnFar = [&](const Code& code) {
            return mayBePartRead(code.hit.format, code.hit.text, part.format, part.text) &&
                   2 * insidePart(code.hit.corners, part.corners) > 1 &&
                   code.rowsRead > kPartRowsMost * candidate.rowsRead;
        };
        const auto partOrMisread = [&](const Code& code) {
            return holdsPart(code) || readOnFar(code);
        };
        return std::any_of(found_.begin(), found_.end(), partOrMisread) ||
               std::any_of(candidates.begin(), candidates.end(), partOrMisread);
    };
    // A misread of a few of the bars of a code read along its turned bars (the
    // start of a longer code read as a shorter one) lies on that code's bars,
    // unless what was read along them is a part of its text (that is the part
    // read); and so does one read along turned bars on many times fewer rows
    // than a code read straight (a few rows reading its bars backwards as a
    // shorter code), on that one's.
    const auto misreadOfTurned = [&](const Code& candidate) {
        const bool turned = candidate.plane > 1;
        return std::any_of(candidates.begin(), candidates.end(), [&](const Code& code) {
            if ((code.plane > 1) == turned || code.hit.text == candidate.hit.text ||
                (turned && code.rowsRead <= kPartRowsMost * candidate.rowsRead) ||
                (!turned && mayBePartRead(code.hit.format, code.hit.text, candidate.hit.format,
                                          candidate.hit.text)))
                return false;
            return 2 * insidePart(candidate.hit.corners, code.hit.corners) > 1 &&
                   partReadOf(candidate, code);
        });
    };
    std::vector<bool> parts(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        parts[i] = partOfLonger(candidates[i]) || misreadOfTurned(candidates[i]);
    size_t kept = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!parts[i]) {
            if (kept != i) candidates[kept] = std::move(candidates[i]);
            ++kept;
        }
    candidates.resize(kept);
    // Each outline ends at its own code: short of another code beyond the rows
    // it was read on, as far as that code was followed when it lies all beyond
    // them (a code read on a few of its rows only), else as far as it was read.
    for (Code& candidate : candidates) {
        bool shortened = false;
        const SearchArea box = outlineBox(candidate.hit.corners);
        const auto endShort = [&](const Code& other) {
            if (&other == &candidate || !overlap(box, outlineBox(other.hit.corners)) ||
                (other.hit.text == candidate.hit.text && other.hit.format == candidate.hit.format))
                return;
            shortened = endShortOf(candidate, other.hit.corners, true) ||
                        (overlap(box, outlineBox(other.hit.readCorners)) &&
                         endShortOf(candidate, other.hit.readCorners, false)) ||
                        shortened;
        };
        std::for_each(candidates.begin(), candidates.end(), endShort);
        std::for_each(found_.begin(), found_.end(), endShort);
        if (shortened)
            candidate.hit.corners = outlineOf(candidate, candidate.top, candidate.bottom);
    }
    std::vector<ScanHit> fresh;
    for (Code& candidate : candidates) {
        // A find holding most of two codes of its text found already (equal
        // copies stacked, read in one run of rows across the ground between) is
        // those copies found again: merged into one, its outline would run round
        // both, and the other copy be listed twice.
        const SearchArea box = outlineBox(candidate.hit.corners);
        const auto copyHeld = [&](const Code& code) {
            return code.hit.text == candidate.hit.text && code.hit.format == candidate.hit.format &&
                   code.plane == candidate.plane && overlap(box, outlineBox(code.hit.corners)) &&
                   2 * insidePart(code.hit.corners, candidate.hit.corners) > 1;
        };
        if (std::count_if(found_.begin(), found_.end(), copyHeld) >= 2) continue;
        bool another = true;
        for (Code& code : found_) {
            const ScanHit &known = code.hit, &hit = candidate.hit;
            const bool sameText = hit.text == known.text && hit.format == known.format;
            // Rows sheared along a turned code may read it a few rows past where
            // its straight rows end: the code found again, not beside it.
            const int margin = sameText && candidate.plane != code.plane
                                   ? std::max(kMeetMargin, int(code.rowLength / 64))
                                   : kMeetMargin;
            if (!overlap(grown(outlineBox(known.corners), margin), outlineBox(hit.corners)) ||
                !outlinesMeet(known.corners, hit.corners, margin))
                continue;
            // Along the code's own bars: an equal copy beside it, a few pixels
            // off on a turned page, is another code.
            const double offBars =
                std::abs(candidate.middleStart - (code.firstBar + code.lean * candidate.middleRow));
            const bool alongItsBars = candidate.plane != code.plane ||
                                      offBars <= std::max(kShortestLine / 2.0, code.rowLength / 16);
            if (sameText && alongItsBars) {
                // More of a code found before (a piece past a blot): one outline round both.
                another = false;
                // Found again in another plane, it still tells part reads there.
                if (candidate.plane != code.plane) {
                    alsoFound_.push_back(std::move(candidate));
                    break;
                }
                if ((candidate.top >= code.top && candidate.bottom <= code.bottom)) break;
                code.top = std::min(code.top, candidate.top);
                code.bottom = std::max(code.bottom, candidate.bottom);
                code.readTop = std::min(code.readTop, candidate.readTop);
                code.readBottom = std::max(code.readBottom, candidate.readBottom);
                code.hit.corners = outlineOf(code, code.top, code.bottom);
                code.reads.insert(code.reads.end(), candidate.reads.begin(), candidate.reads.end());
                fresh.push_back(code.hit);
                break;
            }
            // Of other text over the same bars as a code read on as many rows or
            // more (its follow ran over that code's): a misread of it, on rows
            // that leave a turned code across its last digits.
            if (partReadOf(candidate, code) ||
                (code.rowsRead >= candidate.rowsRead &&
                 insidePart(hit.corners, known.corners) > kSameBars &&
                 insidePart(known.corners, hit.corners) > kSameBars)) {
                another = false;
                break;
            }
        }
        for (const Code& code : alsoFound_)
            another = another && !(overlap(grown(outlineBox(code.hit.corners)),
                                           outlineBox(candidate.hit.corners)) &&
                                   partReadOf(candidate, code));
        if (!another) continue;
        candidate.hit.id = ++nextId_;
        fresh.push_back(candidate.hit);
        found_.push_back(std::move(candidate));
    }
    return fresh;
}

}  // namespace barcodes
