#include "barcodes/LinearCodes.h"

#include <algorithm>
#include <cmath>

#include "barcodes/FindMerging.h"

namespace barcodes {

struct LinearCodeFinder::LineHit {
    int key = 0;  // index into keys_
    double row = 0, from = 0, to = 0;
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
// A line is followed only when it is this long and its dark and light differ by this.
constexpr int kShortestLine = 16;
constexpr int kLeastContrast = 40;
// Lines across a code that may fail to match before it is taken to end there (a
// scratch, a speck of dirt).
constexpr int kScratchLines = 2;
// A line of a code matches another where, window by window, at most a fifth of
// the samples differ; a line goes on with the code while half of its windows
// match (a label stuck over its middle leaves those beside it; another code's
// bars match a quarter of them now and then, by the rhythm all codes share).
constexpr int kWindowLength = 24;
constexpr int kFewestWindows = 4, kMostWindows = 16;
// A read lies on a code's bars when three quarters of its pixels side with them.
constexpr double kOnTheBars = 0.75;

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

int nearest(double value) {
    return value >= 0 ? int(value + 0.5) : -int(0.5 - value);
}

// The samples of `count` pixels from `start` on, one pixel apart; false when the
// line leaves the picture.
bool sampleLine(const GreyPicture& picture, Vec start, Vec along, int count,
                std::vector<std::uint8_t>& samples) {
    samples.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int x = nearest(start.x + i * along.x), y = nearest(start.y + i * along.y);
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
        samples[size_t(i)] = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
    }
    return true;
}

std::vector<std::uint8_t> transposedPixels(const std::uint8_t* pixels, int width, int height,
                                           int rowStride) {
    std::vector<std::uint8_t> out(size_t(width) * size_t(height));
    // In tiles, so that both the rows read and the rows written stay in the cache.
    constexpr int kTile = 64;
    for (int y0 = 0; y0 < height; y0 += kTile)
        for (int x0 = 0; x0 < width; x0 += kTile)
            for (int y = y0; y < std::min(y0 + kTile, height); ++y) {
                const std::uint8_t* in = pixels + size_t(y) * size_t(rowStride);
                for (int x = x0; x < std::min(x0 + kTile, width); ++x)
                    out[size_t(x) * size_t(height) + size_t(y)] = in[x];
            }
    return out;
}

// Following a code along its bars from its middle line, both ways, line by
// line, each line slid along to where it matches best (a code turned a little
// more than its reads showed drifts along), window by window, so that a code
// with something printed over part of its bars is followed past it.
class BarFollower {
public:
    struct End {
        double offset = 0, slide = 0;
    };

    BarFollower(const GreyPicture& picture, Vec origin, Vec along, Vec across, int length)
        : picture_(picture), origin_(origin), along_(along), across_(across), length_(length) {
        if (length < kShortestLine || !sampleLine(picture, origin, along, length, line_)) return;
        const auto [darkest, lightest] = std::minmax_element(line_.begin(), line_.end());
        if (*lightest - *darkest < kLeastContrast) return;
        middle_ = (*darkest + *lightest) / 2;
        darkBars_.resize(line_.size());
        for (size_t i = 0; i < line_.size(); ++i) darkBars_[i] = line_[i] < middle_;
        windows_ = std::clamp(length / kWindowLength, kFewestWindows, kMostWindows);
        valid_ = true;
    }

    bool valid() const { return valid_; }
    int middle() const { return middle_; }
    const std::vector<std::uint8_t>& darkBars() const { return darkBars_; }

    // The last line going `direction` along the bars that still belongs to the code.
    End end(int direction) {
        End last;
        if (!valid_) return last;
        double slide = 0;
        for (int offset = direction, misses = 0; misses <= kScratchLines; offset += direction) {
            int mostMatched = -1;
            double bestSlide = slide;
            for (const double tried : {slide, slide - 1, slide + 1}) {
                if (!sampleLine(picture_, origin_ + double(offset) * across_ + tried * along_,
                                along_, length_, line_))
                    continue;
                const int matched = matchedWindows();
                if (matched > mostMatched) {
                    mostMatched = matched;
                    bestSlide = tried;
                }
                if (matched == windows_) break;
            }
            if (mostMatched < 0) break;  // off the picture
            if (2 * mostMatched < windows_) {
                ++misses;
                continue;
            }
            misses = 0;
            slide = bestSlide;
            last = {double(offset), slide};
        }
        return last;
    }

private:
    size_t windowStart(int window) const {
        return size_t(window) * line_.size() / size_t(windows_);
    }

    // Each line is compared with the middle one, not with the line before: a
    // chain of lines would pass, a window at a time, onto another code's bars.
    int matchedWindows() const {
        int matched = 0;
        for (int w = 0; w < windows_; ++w) {
            const size_t first = windowStart(w), last = windowStart(w + 1);
            size_t differing = 0;
            for (size_t i = first; i < last; ++i) differing += darkBars_[i] != (line_[i] < middle_);
            matched += 5 * differing <= last - first;
        }
        return matched;
    }

    const GreyPicture& picture_;
    Vec origin_, along_, across_;
    int length_;
    std::vector<std::uint8_t> line_, darkBars_;
    int middle_ = 128, windows_ = 0;
    bool valid_ = false;
};

// Whether two reads of a row span mostly the same pixels.
template <typename Hit>
bool sameStretch(const Hit& a, const Hit& b) {
    const double shared = std::min(a.high(), b.high()) - std::max(a.low(), b.low());
    return 2 * shared > std::min(a.high() - a.low(), b.high() - b.low());
}

// The code's outline from row `top` to row `bottom`, corner 0 on its first bar as
// the library gives it: a rectangle turned as its bars lean, its ends where they
// cross the middle of those rows (a row is followed while half of it is on the code).
std::array<int, 8> outlineAt(const LinearCodeFinder::Code& code, double top, double bottom) {
    const double norm = std::hypot(1.0, code.lean);
    const Vec along{1 / norm, -code.lean / norm}, across{code.lean / norm, 1 / norm};
    const double length = code.rowLength / norm;
    const Vec start{code.firstBar, 0};
    const auto endAt = [&](double row) {
        const Vec middle{code.firstBar + code.lean * row + code.rowLength / 2, row};
        return dot(middle + -1.0 * start, across);
    };
    const double first = endAt(top), last = endAt(bottom);
    const Vec corners[4] = {start + first * across, start + first * across + length * along,
                            start + last * across + length * along, start + last * across};
    std::array<int, 8> outline{};
    for (size_t i = 0; i < 4; ++i) {
        const Vec c = corners[i];
        outline[2 * i] = nearest(code.transposed ? c.y : c.x);
        outline[2 * i + 1] = nearest(code.transposed ? c.x : c.y);
    }
    if (code.backwards) std::rotate(outline.begin(), outline.begin() + 4, outline.end());
    return outline;
}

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
SearchArea grown(SearchArea box) {
    constexpr int kBoth = 2 * kMeetMargin;
    return {box.x - kBoth, box.y - kBoth, box.width + 2 * kBoth, box.height + 2 * kBoth};
}

}  // namespace

std::vector<std::uint8_t> reducedByThree(const std::uint8_t* pixels, int width, int height,
                                         int rowStride) {
    const int outWidth = width / kReduction, outHeight = height / kReduction;
    std::vector<std::uint8_t> out(size_t(outWidth) * size_t(outHeight));
    std::vector<int> sums(size_t(std::max(outWidth, 0)));
    for (int y = 0; y < outHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < kReduction; ++dy) {
            const std::uint8_t* in = pixels + size_t(y * kReduction + dy) * size_t(rowStride);
            for (int x = 0; x < outWidth; ++x, in += kReduction)
                for (int dx = 0; dx < kReduction; ++dx) sums[size_t(x)] += in[dx];
        }
        std::uint8_t* row = out.data() + size_t(y) * size_t(outWidth);
        for (int x = 0; x < outWidth; ++x)
            row[x] = std::uint8_t(sums[size_t(x)] / (kReduction * kReduction));
    }
    return out;
}

LinearCodeFinder::LinearCodeFinder(const GreyPicture& original, RowReader readRow, int& nextId)
    : original_(original), readRow_(std::move(readRow)), nextId_(nextId) {
    transposed_.width = original.height;
    transposed_.height = original.width;
    transposed_.pixels =
        transposedPixels(original.pixels.data(), original.width, original.height, original.width);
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
    std::vector<RowRead> reads;
    const auto keep = [&](double row, double scale, double shift) {
        for (const RowRead& read : reads) {
            // A page of many codes reads many texts: each is looked up, not searched for.
            const auto [known, added] =
                keyOf_.try_emplace({read.format, read.text}, int(keys_.size()));
            if (added) keys_.push_back(known->first);
            hits.push_back({known->second, inPlane.y + row, inPlane.x + read.from * scale + shift,
                            inPlane.x + read.to * scale + shift});
        }
        reads.clear();
    };
    const int step = rowStep(inPlane.height);
    for (int y = step / 2; y < inPlane.height; y += step) {
        readRow_(pixels + size_t(y) * size_t(stride), inPlane.width, reads);
        keep(y, 1, 0);
    }
    if (std::max(inPlane.width, inPlane.height) <= kReducedAbove ||
        std::min(inPlane.width, inPlane.height) < kReduction)
        return;
    const int width = inPlane.width / kReduction, height = inPlane.height / kReduction;
    const std::vector<std::uint8_t> reduced =
        reducedByThree(pixels, inPlane.width, inPlane.height, stride);
    for (int y = 0; y < height; ++y) {
        readRow_(reduced.data() + size_t(y) * size_t(width), width, reads);
        // A reduced pixel is the middle one of its block.
        keep(kReduction * y + 1, kReduction, 1);
    }
}

std::vector<LinearCodeFinder::Code> LinearCodeFinder::codesOf(bool transposed, int rowStep,
                                                              std::vector<LineHit>& hits) const {
    std::vector<Code> codes;
    std::sort(hits.begin(), hits.end(), [](const LineHit& a, const LineHit& b) {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
    // Rows of one code lie this close at most (reduced rows come between).
    const double rowGap = 2 * std::max(rowStep, kReduction) + 1;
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
                if (!used[j] && sameStretch(hits[run.back()], hits[j])) run.push_back(j);
            const LineHit& from = hits[run[run.size() / 2]];
            Code code;
            code.transposed = transposed;
            code.middleRow = from.row;
            code.middleStart = from.low();
            code.rowLength = from.high() - from.low();
            // Along the row, each next row slid to where it matches best: rows of
            // a turned code show its bars a little further along each time.
            BarFollower follower(plane(transposed), {from.low(), from.row}, {1, 0}, {0, 1},
                                 int(code.rowLength));
            const BarFollower::End up = follower.end(-1), down = follower.end(1);
            code.top = from.row + up.offset;
            code.bottom = from.row + down.offset;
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
            }
            // One row read is no proof: the library itself asks for two.
            if (code.reads.size() < 2) continue;
            // Nothing to follow (too short, no contrast): what was read is the code.
            if (!follower.valid()) code.top = readTop, code.bottom = readBottom;
            // The rows read over the code's height tell its lean better than the
            // whole pixels it was followed by.
            fitLean(code.reads, code.lean, code.firstBar);
            code.backwards = 2 * backwards > int(code.reads.size());
            ScanHit& hit = code.hit;
            hit.format = keys_[size_t(hits[seed].key)].first;
            hit.text = keys_[size_t(hits[seed].key)].second;
            hit.valid = true;
            // What was read is kept apart from the outline widened to what was followed.
            hit.readCorners = outlineAt(code, readTop, readBottom);
            // Never thinner than what was read.
            code.top = std::min(code.top, readTop);
            code.bottom = std::max(code.bottom, readBottom);
            hit.corners = outlineAt(code, code.top, code.bottom);
            hit.readArea = outlineArea(hit.readCorners);
            codes.push_back(std::move(code));
        }
        first = end;
    }
    return codes;
}

bool LinearCodeFinder::partReadOf(const Code& candidate, const Code& code) const {
    if (candidate.transposed != code.transposed || code.darkBars.empty()) return false;
    const GreyPicture& picture = plane(code.transposed);
    size_t onTheBars = 0, checked = 0;
    // A few of its reads, spread over it, are enough.
    const size_t every = std::max<size_t>(1, candidate.reads.size() / 8);
    for (size_t r = 0; r < candidate.reads.size(); r += every) {
        const auto& [row, low, high] = candidate.reads[r];
        const int y = nearest(row);
        if (y < 0 || y >= picture.height || row < code.top - 1 || row > code.bottom + 1) continue;
        // Where the code's middle row begins, moved along its bars to this one.
        const double shift = code.middleStart + code.lean * (row - code.middleRow);
        size_t inside = 0, agreeing = 0;
        for (int x = std::max(0, int(low)); x <= std::min(picture.width - 1, int(high)); ++x) {
            const int at = nearest(x - shift);
            if (at < 0 || at >= int(code.darkBars.size())) continue;
            ++inside;
            const bool dark =
                picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] < code.middle;
            agreeing += dark == bool(code.darkBars[size_t(at)]);
        }
        ++checked;
        if (2 * inside >= size_t(high - low) && double(agreeing) >= kOnTheBars * double(inside))
            ++onTheBars;
    }
    return checked > 0 && 2 * onTheBars > checked;
}

std::vector<ScanHit> LinearCodeFinder::find(const GreyPicture& source, const SearchArea& area) {
    std::vector<Code> candidates;
    for (const bool transposed : {false, true}) {
        std::vector<LineHit> hits;
        readPlane(transposed, source, area, hits);
        std::vector<Code> codes =
            codesOf(transposed, rowStep(transposed ? area.width : area.height), hits);
        std::move(codes.begin(), codes.end(), std::back_inserter(candidates));
    }
    // Codes read on the most rows first: a part read or a misread is read on fewer.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Code& a, const Code& b) { return a.reads.size() > b.reads.size(); });
    std::vector<ScanHit> fresh;
    for (Code& candidate : candidates) {
        bool another = true;
        for (Code& code : found_) {
            const ScanHit &known = code.hit, &hit = candidate.hit;
            if (!overlap(grown(outlineBox(known.corners)), outlineBox(hit.corners)) ||
                !outlinesMeet(known.corners, hit.corners, kMeetMargin))
                continue;
            if (hit.text == known.text && hit.format == known.format) {
                // More of a code found before (a piece past a blot): one outline round both.
                another = false;
                if (candidate.transposed != code.transposed ||
                    (candidate.top >= code.top && candidate.bottom <= code.bottom))
                    break;
                code.top = std::min(code.top, candidate.top);
                code.bottom = std::max(code.bottom, candidate.bottom);
                code.hit.corners = outlineAt(code, code.top, code.bottom);
                code.reads.insert(code.reads.end(), candidate.reads.begin(), candidate.reads.end());
                fresh.push_back(code.hit);
                break;
            }
            if (partReadOf(candidate, code)) {
                another = false;
                break;
            }
        }
        if (!another) continue;
        candidate.hit.id = ++nextId_;
        fresh.push_back(candidate.hit);
        found_.push_back(std::move(candidate));
    }
    return fresh;
}

}  // namespace barcodes
