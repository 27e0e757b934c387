#include "barcodes/BarFollower.h"

#include <algorithm>
#include <cmath>

namespace barcodes {

namespace {

// A row is followed only when its dark and light differ by this: pale prints
// are followed too, each by a threshold halfway between its own dark and light.
constexpr int kLeastContrast = 10;
// Lines across a code that may fail to match before it is taken to end there (a
// speck of dirt).
constexpr int kScratchLines = 2;
// Plain lines (a white scratch, a gap) a code is followed across, at most, as a
// part of its length: a scratch a tenth of a code's height is passed, and so is
// ground between copies of a code stacked close together (listed as one then).
constexpr int kPlainLinesPerLength = 24;
// A line of a code matches another where, window by window, at most a fifth of
// the samples differ; a line goes on with the code while half of its windows
// match (another code's bars match a quarter of them now and then, by the
// rhythm all codes share).
constexpr int kWindowLength = 24;
constexpr int kFewestWindows = 4, kMostWindows = 16;
// A line with less dark than this part of its samples is plain.
constexpr int kPlainDarkPart = 32;
// Nor with more than this part of any window dark.
constexpr size_t kPlainWindowDarkPart = 8;
// A row is covered only where, window by window, at most this part of it is
// dark where the code is light and no other code was read.
constexpr size_t kUnexplainedPart = 8;
// Reads of other codes this many rows away still tell where they lie on a line
// (not every row of a code is read), and a few pixels past their ends too.
constexpr int kCoverRows = 16;
constexpr double kCoverMargin = 4;
// Near another code read over its stretch, a row is the code's only when all but
// one of its windows match; near, as far as a row crosses the length of a code
// turned 5 degrees.
constexpr double kNearOtherPerLength = 11;
// A read this many rows away is on the row: rows are read every fourth at most.
constexpr double kOnRowReach = 4;
// Rows slid less than this along tell no turn: an upright code's rows match as
// well slid half a pixel, now and then.
constexpr double kLeastSlide = 1;
// Rows followed before how far they slid tells the lean.
constexpr int kFewestRowsForLean = 16;

}  // namespace

OtherReads::OtherReads(std::vector<Read> reads, int rowStep,
                       std::vector<std::pair<int, int>> partReads)
    : reads_(std::move(reads)), rowStep_(std::max(rowStep, 1)), partReads_(std::move(partReads)) {
    std::sort(reads_.begin(), reads_.end(),
              [](const Read& a, const Read& b) { return a.row < b.row; });
}

void OtherReads::along(double row, int key,
                       std::vector<std::pair<double, double>>& stretches) const {
    stretches.clear();
    auto read = std::lower_bound(reads_.begin(), reads_.end(), row - kCoverRows,
                                 [](const Read& r, double at) { return r.row < at; });
    for (; read != reads_.end() && read->row <= row + kCoverRows; ++read)
        if (read->key != key &&
            !std::binary_search(partReads_.begin(), partReads_.end(), std::pair{read->key, key}))
            stretches.emplace_back(read->low - kCoverMargin, read->high + kCoverMargin);
}

bool OtherReads::readOver(double row, int key, double reach, double low, double high,
                          double slack) const {
    auto read = std::lower_bound(reads_.begin(), reads_.end(), row - reach,
                                 [](const Read& r, double at) { return r.row < at; });
    for (; read != reads_.end() && read->row <= row + reach; ++read)
        if (read->key != key && std::abs(read->low - low) <= slack &&
            std::abs(read->high - high) <= slack)
            return true;
    return false;
}

bool OtherReads::codeReadAcross(double row, int key, double reach, double low, double high,
                                double slack) const {
    const auto first = std::lower_bound(reads_.begin(), reads_.end(), row - reach,
                                        [](const Read& r, double at) { return r.row < at; });
    const auto last = std::upper_bound(first, reads_.end(), row + reach,
                                       [](double at, const Read& r) { return at < r.row; });
    const auto across = [&](const Read& r) {
        return r.key != key && r.low <= low + slack && r.high >= high - slack;
    };
    const int rowsRead = int(2 * reach) / rowStep_ + 1;
    // Few reads lie on so few rows: each key is counted where it is first met.
    for (auto read = first; read != last; ++read) {
        if (!across(*read) || std::any_of(first, read, [&](const Read& r) {
                return r.key == read->key && across(r);
            }))
            continue;
        const auto count = std::count_if(
            read, last, [&](const Read& r) { return r.key == read->key && across(r); });
        if (2 * count >= rowsRead) return true;
    }
    return false;
}

BarFollower::BarFollower(const GreyPicture& picture, double start, double row, int length,
                         const OtherReads& others, int key, bool byWindow)
    : picture_(picture),
      start_(start),
      row_(row),
      length_(length),
      others_(others),
      key_(key),
      nearOther_(std::max(double(kCoverRows), length / kNearOtherPerLength)),
      windows_(std::clamp(length / kWindowLength, kFewestWindows, kMostWindows)),
      byWindow_(byWindow) {
    if (length < kShortestLine || !sampleLine(0, line_)) return;
    const auto [darkest, lightest] = std::minmax_element(line_.begin(), line_.end());
    if (*lightest - *darkest < kLeastContrast) return;
    middle_ = (*darkest + *lightest) / 2;
    darkBars_.resize(line_.size());
    for (size_t i = 0; i < line_.size(); ++i) darkBars_[i] = line_[i] < middle_;
    valid_ = true;
    if (!byWindow_) findQuietZones();
}

// The light run just past each end of the middle row, as long as a window at
// most, after the dark of a bar's last pixels that the read's ends may leave.
void BarFollower::findQuietZones() {
    constexpr int kBarEdge = 3;
    const int most = int(windowStart(1));
    if (sampleStretch(0, 0, length_, most + kBarEdge, beside_)) {
        int first = 0;
        while (first < kBarEdge && beside_[size_t(first)] < middle_) ++first;
        int count = 0;
        while (first + count < int(beside_.size()) && beside_[size_t(first + count)] >= middle_)
            ++count;
        quietAfter_ = {length_ + first, std::min(count, most)};
    }
    if (sampleStretch(0, 0, -(most + kBarEdge), most + kBarEdge, beside_)) {
        int last = int(beside_.size()) - 1;
        while (last >= int(beside_.size()) - kBarEdge && beside_[size_t(last)] < middle_) --last;
        int count = 0;
        while (last - count >= 0 && beside_[size_t(last - count)] >= middle_) ++count;
        count = std::min(count, most);
        quietBefore_ = {last - count + 1 - (most + kBarEdge), count};
    }
}

// The row is light where the middle row shows the code's quiet zone: a row of
// another code, whose bars run on past this one's ends, is no row of it however
// its bars there happen to match this code's end windows.
bool BarFollower::quietZonesShow(int offset, double slide) {
    constexpr int kLeastQuiet = 6;
    for (const Quiet& quiet : {quietBefore_, quietAfter_}) {
        if (quiet.count < kLeastQuiet) continue;
        if (!sampleStretch(offset, slide, quiet.from, quiet.count, beside_)) continue;
        const auto dark = std::count_if(beside_.begin(), beside_.end(),
                                        [this](std::uint8_t v) { return v < middle_; });
        if (5 * dark > quiet.count) return false;
    }
    return true;
}

BarFollower::End BarFollower::end(int direction) {
    End last;
    if (!valid_) return last;
    const int mostPlain = std::max(kScratchLines, length_ / kPlainLinesPerLength);
    double slide = 0;
    bothEnds_ = 0;
    // Rows covered since the code's own rows, no plain one between: a sticker
    // over the code, not ground past its end and then what lies beyond.
    bool underCover = false, pastOwnRows = true;
    // Past ground wider than a speck, an upright code's rows match as well as
    // before it, three quarters of their windows at least: another code
    // beginning alike, beyond a gap, matches only its first characters' windows
    // and those its rhythm shares by chance (half, now and then).
    bool pastGround = false;
    int oneEndRows = 0;
    int slidAt = 0;  // the row `slide` was taken at
    for (int offset = direction, misses = 0, plain = 0;; offset += direction) {
        int mostMatched = -1;
        // Across a white scratch (plain rows, more than a speck's) the bars of
        // a turned code lean on as over the rows followed to there, the other
        // way too.
        const double rowsFollowed = slidAt - followed_.offset, slid = slide - followed_.slide;
        const bool leanedOn = lean_ == 0 && plain > kScratchLines &&
                              std::abs(rowsFollowed) >= kFewestRowsForLean &&
                              std::abs(slid) >= kLeastSlide;
        const double expected =
            slide + lean_ * direction +
            (leanedOn ? slid / rowsFollowed * (offset - direction - slidAt) : 0);
        double bestSlide = expected;
        for (const double tried : {expected, expected - 0.5, expected + 0.5}) {
            if (!sampleLine(offset, line_, tried)) continue;
            const int matched = matchedWindows();
            if (matched > mostMatched) {
                mostMatched = matched;
                bestSlide = tried;
                best_.swap(line_);
            }
            if (matched == windows_) break;
        }
        if (mostMatched < 0) break;  // off the picture
        const bool upright = std::abs(bestSlide) < kLeastSlide;
        if ((!pastGround || !upright || 4 * mostMatched >= 3 * windows_) &&
            matchesCode(offset, bestSlide, mostMatched)) {
            pastGround = false;
            oneEndRows = 0;
            if (windowMatches(best_, 0) && windowMatches(best_, windows_ - 1)) bothEnds_ = offset;
            misses = plain = 0;
            slide = bestSlide;
            slidAt = offset;
            last = {double(offset), slide};
            underCover = false;
            pastOwnRows = true;
        } else if (isPlain(bestSlide)) {
            underCover = pastOwnRows = false;
            if (++plain > mostPlain) break;
            pastGround = pastGround || plain > kScratchLines;
        } else if (const Cover cover = coverOf(offset, bestSlide, underCover);
                   cover != Cover::None) {
            // Rows that show one end only, the rest white, are a white scratch
            // crossing a turned code, no wider than plain lines may be: not the
            // ground between copies of it stacked far apart. Under a code read
            // there, they are a label's over its other end, however tall.
            oneEndRows = cover == Cover::OneEnd ? oneEndRows + 1 : 0;
            if (oneEndRows > mostPlain) break;
            misses = plain = 0;
            slide = bestSlide;
            slidAt = offset;
            underCover = pastOwnRows;
        } else if (++misses > kScratchLines) {
            break;
        }
    }
    followed_ = last;
    return last;
}

// The samples of the row `offset` rows from the middle one, slid `slide` along;
// false when it leaves the picture.
bool BarFollower::sampleLine(int offset, std::vector<std::uint8_t>& samples, double slide) const {
    if (!sampleStretch(offset, slide, 0, length_, samples)) return false;
    if (byWindow_) darkOrLight(samples);
    return true;
}

// `count` samples of that row from the code's sample `from` on (before its
// first when negative); false when they leave the picture.
bool BarFollower::sampleStretch(int offset, double slide, int from, int count,
                                std::vector<std::uint8_t>& samples) const {
    const double x = start_ + slide + from;
    const int y = nearest(row_ + offset), x0 = int(std::floor(x));
    // Slid half a pixel, each sample is the mean of two: a code turned a little
    // drifts along by less than a pixel a row.
    const bool half = std::abs(x - x0 - 0.5) < 0.25;
    const int left = half ? x0 : nearest(x);
    if (y < 0 || y >= picture_.height || left < 0 || left + count + int(half) > picture_.width)
        return false;
    const std::uint8_t* pixels =
        picture_.pixels.data() + size_t(y) * size_t(picture_.width) + size_t(left);
    if (!half) {
        samples.assign(pixels, pixels + count);
    } else {
        samples.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            samples[size_t(i)] = std::uint8_t((pixels[i] + pixels[i + 1] + 1) / 2);
    }
    return true;
}

// Window by window, black below the halfway grey of the window's own dark and
// light, white above it; a window without contrast is white (ground).
void BarFollower::darkOrLight(std::vector<std::uint8_t>& samples) const {
    for (int w = 0; w < windows_; ++w) {
        const auto first = samples.begin() + std::ptrdiff_t(windowStart(w)),
                   last = samples.begin() + std::ptrdiff_t(windowStart(w + 1));
        const auto [darkest, lightest] = std::minmax_element(first, last);
        const int middle = *lightest - *darkest < kLeastContrast ? -1 : (*darkest + *lightest) / 2;
        std::transform(first, last, first,
                       [middle](std::uint8_t v) { return std::uint8_t(v < middle ? 0 : 255); });
    }
}

size_t BarFollower::windowStart(int window) const {
    return size_t(window) * size_t(length_) / size_t(windows_);
}

bool BarFollower::windowMatches(const std::vector<std::uint8_t>& line, int w) const {
    const size_t first = windowStart(w), last = windowStart(w + 1);
    size_t differing = 0;
    for (size_t i = first; i < last; ++i) differing += darkBars_[i] != (line[i] < middle_);
    return 5 * differing <= last - first;
}

// Each row is compared with the middle one, not with the row before: a chain of
// rows would pass, a window at a time, onto another code's bars.
int BarFollower::matchedWindows() const {
    int matched = 0;
    for (int w = 0; w < windows_; ++w) matched += windowMatches(line_, w);
    return matched;
}

// Half of the windows match, or all but one where another code was read over the
// stretch nearby: copies of a code with digits of their own match most of its
// windows, and a code turned a little is crossed by rows that run from its bars
// onto another's. A row on which another code was read from end to end of the
// stretch, or across it on most rows nearby (a longer code beginning with the
// same characters), is that code's unless every window matches (a copy a
// character or two of its own). Where another code was read over part of the stretch, the windows
// it covers match by its bars (codes that begin with the same characters): those
// beside it must match, all but one, and there must be some.
// Past the edge of a turned code a row runs on along its length, and the end of
// it that stays on the code is the one where the edge lies further out. A row
// whose windows match at the other end only, the rest dark, runs onto a
// neighbour beginning alike (the same first characters), not along the code.
// And as many rows past the last row that showed both ends as half the edge's
// drift across the code's length, less than half of a row lies on the code,
// where a code is followed no further: one that matches there at an end, the
// rest dark, lies on such a neighbour (a page turned 10 degrees, whose rows
// cross look-alikes 5 px away that no row reads).
bool BarFollower::onTheWrongEnd(int offset, double slide) const {
    // The lean told by how far the rows slid (half pixels), and turned enough
    // that the edge runs across the code's length by a few pixels.
    constexpr double kLeastDrift = 4;
    // Rows past the far edge before a row is taken to lie off the code: its
    // ends blur over a row or two, and are not matched on every row.
    constexpr double kEdgeRows = 2 * kScratchLines + 2;
    if (std::abs(offset) < kFewestRowsForLean || std::abs(slide) < kLeastSlide) return false;
    const double lean = slide / offset;
    const double drift = std::abs(lean) * length_;
    if (drift < kLeastDrift) return false;
    // +1 where the right end stays on the code, -1 the left.
    const int stays = (offset < 0) == (lean > 0) ? 1 : -1;
    double side = 0;
    int matched = 0;
    size_t dark = 0, unmatched = 0;
    for (int w = 0; w < windows_; ++w) {
        if (windowMatches(best_, w)) {
            side += w - (windows_ - 1) / 2.0;
            ++matched;
            continue;
        }
        for (size_t i = windowStart(w); i < windowStart(w + 1); ++i) dark += best_[i] < middle_;
        unmatched += windowStart(w + 1) - windowStart(w);
    }
    if (matched == 0 || 4 * dark < unmatched) return false;
    return std::abs(offset - bothEnds_) > drift / 2 + kEdgeRows ||
           stays * side / matched < -windows_ / 8.0;
}

bool BarFollower::matchesCode(int offset, double slide, int matched) {
    const double row = row_ + offset, x0 = start_ + slide, slack = double(windowStart(1));
    if (matched < windows_ - 1 && onTheWrongEnd(offset, slide)) return false;
    if (matched < windows_ &&
        (others_.readOver(row, key_, kOnRowReach, x0, x0 + length_, slack) ||
         others_.codeReadAcross(row, key_, kOnRowReach, x0, x0 + length_, slack)))
        return false;
    if (2 * matched < windows_) return false;
    if (matched >= windows_ - 1) return true;
    findCovers(offset, slide);
    int beside = 0, besideMatched = 0;
    for (int w = 0; w < windows_; ++w)
        if (!coveredAt(x0 + double(windowStart(w)), x0 + double(windowStart(w + 1)))) {
            ++beside;
            besideMatched += windowMatches(best_, w);
        }
    if (beside < windows_ && (beside == 0 || besideMatched < beside - int(beside > 1)))
        return false;
    return !others_.readOver(row, key_, nearOther_, x0, x0 + length_, slack);
}

// What other codes were read over on the rows near the best row tried, but for
// reads lying on the code's own bars there (a part read of it beside a label).
void BarFollower::findCovers(int offset, double slide) {
    others_.along(row_ + offset, key_, covers_);
    const double x0 = start_ + slide;
    const auto onOwnBars = [&](const std::pair<double, double>& cover) {
        int inside = 0;
        for (int w = 0; w < windows_; ++w) {
            if (x0 + double(windowStart(w)) < cover.first ||
                x0 + double(windowStart(w + 1)) > cover.second)
                continue;
            if (!windowMatches(best_, w)) return false;
            ++inside;
        }
        return inside > 0;
    };
    covers_.erase(std::remove_if(covers_.begin(), covers_.end(), onOwnBars), covers_.end());
}

bool BarFollower::coveredAt(double from, double to) const {
    for (const auto& [low, high] : covers_)
        if (from <= high && to >= low) return true;
    return false;
}

// The best row tried holds hardly any dark; and, on an upright code, none
// gathered in one place: a mark in the ground past its end (another code there)
// is no gap to follow it across. A row across a white scratch on a turned code
// runs into its bars at one end.
bool BarFollower::isPlain(double slide) const {
    const auto isDark = [this](std::uint8_t v) { return v < middle_; };
    const auto dark = size_t(std::count_if(best_.begin(), best_.end(), isDark));
    if (dark * kPlainDarkPart > best_.size()) return false;
    if (std::abs(slide) >= kLeastSlide) return true;
    for (int w = 0; w < windows_; ++w) {
        const auto first = best_.begin() + std::ptrdiff_t(windowStart(w)),
                   last = best_.begin() + std::ptrdiff_t(windowStart(w + 1));
        if (size_t(std::count_if(first, last, isDark)) * kPlainWindowDarkPart >
            size_t(last - first))
            return false;
    }
    return true;
}

// Both of the code's ends show on the best row tried, with its own bars and the
// quiet zone past them: whatever hides its middle (a sticker of text, a logo, a
// code without its quiet zone) it goes on under there, even where some read of
// other text lies over an end (a part read at the sticker's edge); a code below
// of other text ends otherwise.
// Or one end shows, clear of other codes, and wherever else the row differs from
// the code it is white or another code read there.
BarFollower::Cover BarFollower::coverOf(int offset, double slide, bool underCover) {
    const double x0 = start_ + slide;
    // A code read across the whole row is no sticker, however like this one it
    // looks at both ends: serial numbers of one product stacked close, or any
    // Code 39 or Code 128 of the same module, whose first and last characters are
    // those of every code of its kind. But one read on rows reached from a
    // sticker's rows is this code misread through the sticker (a matrix code's
    // modules taken for characters): another code begins past white or its own
    // rows, not in the middle of a sticker.
    if (windowMatches(best_, 0) && windowMatches(best_, windows_ - 1))
        return quietZonesShow(offset, slide) &&
                       (underCover || !others_.codeReadAcross(row_ + offset, key_, kOnRowReach, x0,
                                                              x0 + length_, double(windowStart(1))))
                   ? Cover::BothEnds
                   : Cover::None;
    findCovers(offset, slide);
    // The other end may be under the white (a scratch crossing a turned code).
    int ends = 0;
    for (const int end : {0, windows_ - 1})
        ends += windowMatches(best_, end) &&
                !coveredAt(x0 + double(windowStart(end)), x0 + double(windowStart(end + 1)));
    if (ends == 0) return Cover::None;
    // Window by window, as rows are matched: the edges of bars a turned code
    // shows a pixel off make a little dark where the middle row is light.
    for (int w = 0; w < windows_; ++w) {
        const size_t first = windowStart(w), last = windowStart(w + 1);
        size_t unexplained = 0;
        for (size_t i = first; i < last; ++i)
            unexplained +=
                best_[i] < middle_ && !darkBars_[i] && !coveredAt(x0 + double(i), x0 + double(i));
        if (unexplained * kUnexplainedPart > last - first) return Cover::None;
    }
    // Where another code was read over what it lacks, a label stuck over its
    // other end hides it; else it is white there.
    for (int w = 0; w < windows_; ++w)
        if (!windowMatches(best_, w) &&
            coveredAt(x0 + double(windowStart(w)), x0 + double(windowStart(w + 1))))
            return Cover::OneEndUnderRead;
    return Cover::OneEnd;
}

}  // namespace barcodes
