#include "barcodes/BarcodeScan.h"

#include "barcodes/FindMerging.h"
#include "barcodes/LinearCodes.h"
#include "barcodes/RowPixels.h"
#include "barcodes/SearchAreas.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>

namespace barcodes {

namespace {

static_assert(kLinearFormats == int(ZXing::BarcodeFormat::LinearCodes));
static_assert(kEan13Format == int(ZXing::BarcodeFormat::EAN13));
static_assert(kUpcAFormat == int(ZXing::BarcodeFormat::UPCA));

// An EAN-13 beginning with 0 is a UPC-A, and the library names it so when it
// looks for both, as for a code on its own; a search of the EAN-13 family alone
// names it EAN-13. One name, whichever search found it.
void nameUpcA(int& format, std::string& text) {
    if (format == int(ZXing::BarcodeFormat::EAN13) && text.size() == 13 && text.front() == '0') {
        format = int(ZXing::BarcodeFormat::UPCA);
        text.erase(0, 1);
    }
}

ScanHit toHit(const ZXing::Result& result) {
    ScanHit hit;
    hit.format = int(result.format());
    hit.valid = result.isValid();
    hit.text = result.text();
    nameUpcA(hit.format, hit.text);
    hit.error = result.error().msg();
    const ZXing::Position& corners = result.position();
    for (int i = 0; i < 4; ++i) {
        hit.corners[size_t(2 * i)] = corners[i].x;
        hit.corners[size_t(2 * i + 1)] = corners[i].y;
    }
    return hit;
}

// The library gives a code it read without finding where (a MaxiCode) four
// corners on one point.
bool placedNowhere(const std::array<int, 8>& corners) {
    for (size_t i = 2; i < corners.size(); i += 2)
        if (corners[i] != corners[0] || corners[i + 1] != corners[1]) return false;
    return true;
}

// The library's view of a part of a picture.
ZXing::ImageView viewOf(const GreyPicture& picture, const SearchArea& part) {
    return ZXing::ImageView(
        picture.pixels.data() + size_t(part.y) * size_t(picture.width) + size_t(part.x), part.width,
        part.height, ZXing::ImageFormat::Lum, picture.width);
}

// Searches of what is left after codes were painted out, at most.
constexpr int kRepeatRounds = 4;
// A part beside a painted code is read again closely painted where this many of
// its pixels are darker by this much so (a matrix code's edge, not a speck).
constexpr int kShownMore = 64;
constexpr size_t kShownPixels = 16;
// What lies clear of the paint in a part is read on its own where it is this
// large each way at least: a small matrix code with its quiet zone.
constexpr int kLeastClear = 48;
// Reads round blocks of marks where a matrix code may stand that gave nothing,
// at most, in a part that gave nothing. Over the blocks in no part read, at
// the end, only the budget bounds them: those of a whole photograph's sheet.
constexpr int kBlocksRead = 4;
// Blocks of marks this close are read alone as one: a matrix code over a
// photograph, or of large modules, comes out in pieces up to four cells apart.
constexpr int kBlockGap = 40;
// Room round a block of marks read round, at least: a block may be a piece of a
// matrix code over a photograph, whose other cells join the photograph's marks.
constexpr int kLeastRoomRoundBlock = 128;
// Ground kept round a block read alone, for the cells a block's edge cuts.
constexpr int kBlockMargin = 8;
// A block read alone is told dark from light at a grey of its own only where its
// darkest and lightest differ by this.
constexpr int kLeastBlockContrast = 32;
// Ground round a piece of an outline read again on its own.
constexpr int kPieceMargin = 16;
// An outline meets a copy's this close (pixels).
constexpr double kCopyMeets = 2;
// A piece of a part narrower than this either way holds no code.
constexpr int kSmallestPiece = 24;
// A code found again is listed again when its outline holds this much more.
constexpr double kFuller = 1.1;
// A PDF417 read again over this many times its outline is one the library's
// detector ran on across its neighbours with; one read beside a listed sliver
// of it (a few of its rows, this many pixels off) over as many times as much
// is where the code is.
constexpr double kRunOn = 2;
constexpr int kSliverGap = 4;

// DataBar and DataBar Expanded: the library pairs the halves of their stacked
// kinds across rows, so they are read over many rows at once too, every sixth
// (a row of a stacked kind is at least five modules high).
constexpr int kStackedFormats =
    int(ZXing::BarcodeFormat::DataBar) | int(ZXing::BarcodeFormat::DataBarExpanded);
constexpr int kStackedRowStep = 6;
// Reads of the whole picture for linear codes no row read found, at most.
constexpr int kLeftoverReads = 4;
// A DataBar is this many modules long: a shorter part of a row holds none.
constexpr int kDataBarModules = 96;

}  // namespace

RowReader libraryRowReader(int formats) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat(formats));
    hints.setTryDownscale(false);
    hints.setTryRotate(false);  // a row is read both ways anyway
    hints.setMinLineCount(1);   // the finder asks for two rows itself
    // The library gives one DataBar a read of a row: it gathers the halves found
    // along the whole row, equal ones as one, and pairs off one code. So the
    // row either side of each DataBar read is read again for DataBar alone.
    const bool dataBar = (formats & int(ZXing::BarcodeFormat::DataBar)) != 0;
    ZXing::DecodeHints dataBarHints = hints;
    dataBarHints.setFormats(ZXing::BarcodeFormat::DataBar);
    return [hints, dataBarHints, dataBar](const std::uint8_t* row, int length,
                                          std::vector<RowRead>& reads) {
        const auto readPart = [&](const ZXing::DecodeHints& partHints, int from, int to,
                                  const auto& readRest) -> void {
            const ZXing::ImageView view(row + from, to - from, 1, ZXing::ImageFormat::Lum);
            for (const ZXing::Result& result : ZXing::ReadBarcodes(view, partHints)) {
                if (!result.isValid()) continue;
                RowRead read{int(result.format()), result.text(),
                             double(from + result.position()[0].x),
                             double(from + result.position()[1].x)};
                nameUpcA(read.format, read.text);
                if (dataBar && result.format() == ZXing::BarcodeFormat::DataBar) {
                    const int low = int(std::min(read.from, read.to)),
                              high = int(std::max(read.from, read.to));
                    if (low - from >= kDataBarModules) readRest(dataBarHints, from, low, readRest);
                    if (to - high - 1 >= kDataBarModules)
                        readRest(dataBarHints, high + 1, to, readRest);
                }
                reads.push_back(std::move(read));
            }
        };
        readPart(hints, 0, length, readPart);
    };
}

namespace {

// Every code of some formats in a picture. Linear codes are found from reads of
// single rows and columns (LinearCodes.h). ZXing 1.4.0 reads one Data Matrix
// or Aztec code a read and looks for them only near the middle lines of what it
// is given, so the picture and its reduced copy are read for two-dimensional
// codes and their finds merged here; then the codes found are painted out and
// each part of the picture where marks are left is read on its own (two
// neighbouring parts together, when neither gave anything; one beside a painted
// code again with the codes painted out closely; one round each block of marks
// in it that a matrix code may be), until a round finds nothing new. The parts
// read again may together cover a third of the picture and four times the
// codes found, and their second looks as much again, so that a picture with
// one code costs little more than one read. Past the deadline nothing more is
// read.
class CodeSearch {
public:
    // Codes are numbered from `nextId` on, which one search continues from another.
    CodeSearch(const GreyPicture& picture, int formats, bool everyCode,
               const SearchDeadline& deadline, int& nextId,
               const std::function<void(const ScanHit&)>& found,
               int budgetDivisor = kSearchBudgetDivisor)
        : original_(picture),
          everyCode_(everyCode),
          deadline_(deadline),
          nextId_(nextId),
          found_(found) {
        const int wanted = formats != 0 ? formats : int(ZXing::BarcodeFormat::Any);
        if (const int rows = wanted & kLinearFormats; rows != 0) {
            linear_.emplace(original_, libraryRowReader(rows), nextId, deadline);
            // Not DataBar, which has a read of its own, and on which the library's
            // read aborts now and then, even of one code.
            leftoverFormats_ = rows & ~kStackedFormats;
            leftoverHints_.setFormats(ZXing::BarcodeFormat(leftoverFormats_));
        }
        wholeFormats_ = wanted & ~kLinearFormats;
        stackedFormats_ = wanted & kStackedFormats;
        hints_.setTryDownscale(false);
        hints_.setFormats(ZXing::BarcodeFormat(wholeFormats_));
        aloneFormats_ = wholeFormats_ & ~int(ZXing::BarcodeFormat::MaxiCode);
        aloneHints_ = hints_;
        aloneHints_.setFormats(ZXing::BarcodeFormat(aloneFormats_));
        aloneAtOneGreyHints_ = aloneHints_;
        aloneAtOneGreyHints_.setBinarizer(ZXing::Binarizer::FixedThreshold);
        pieceHints_.setTryDownscale(false);
        pieceHints_.setFormats(ZXing::BarcodeFormat::PDF417);
        stackedHints_.setTryDownscale(false);
        stackedHints_.setTryRotate(false);  // the columns are the transposed copy's rows
        stackedHints_.setFormats(ZXing::BarcodeFormat(stackedFormats_));
        budget_ = secondLookBudget_ = againBudget_ = apartBudget_ = aloneBudget_ =
            (long long)original_.width * original_.height / std::max(budgetDivisor, 1);
    }

    // False when the deadline stopped it.
    bool run() {
        std::vector<ScanHit> newest = read({0, 0, original_.width, original_.height});
        searchAllRounds(newest);
        // The last round's finds may have been painted over marks of more.
        if (!newest.empty()) marksLeft_ = true;
        if (painted_) {
            for (const ScanHit& hit : newest) paint(hit);
            // Blocks in no part read: in marks that spread over most of the
            // picture (a photograph behind the codes).
            newest.clear();
            searchAtBlocks({0, 0, original_.width, original_.height}, newest, true);
            for (const ScanHit& hit : newest) paint(hit);
            // With those painted out, the marks left may part into pieces
            // small enough to read one by one.
            if (readWhatIsLeftWhole()) {
                newest.clear();
                searchAllRounds(newest);
                for (const ScanHit& hit : newest) paint(hit);
            }
        }
        readLeftoverLinear();
        return !deadline_.passed();
    }

private:
    // The rounds, and rounds again where what the PDF417 detector ran over is
    // shown again (showRanOver).
    void searchAllRounds(std::vector<ScanHit>& newest) {
        searchInRounds(newest);
        if (showRanOver()) searchInRounds(newest);
    }

    // Rounds of reading the parts where marks are left, the codes found each
    // round painted out before the next, until one finds nothing; `newest`
    // holds the codes not painted out yet, and at the end those of a last
    // round cut short.
    void searchInRounds(std::vector<ScanHit>& newest) {
        for (int round = 0; round < kRepeatRounds && !deadline_.passed(); ++round) {
            // A copy to paint in, made only now: the first read needs none.
            if (!painted_) painted_ = original_;
            for (const ScanHit& hit : newest) paint(hit);
            newest.clear();
            const size_t roundStart = searched_.size();
            std::vector<SearchArea> fruitless;
            std::vector<NearlyAgain> nearly;
            const std::vector<SearchArea> areas = markedAreas(*painted_, &nearly, &marksOverMost_);
            marksLeft_ = !areas.empty();
            for (const SearchArea& area : areas) {
                // Smallest first: once one fits neither budget, no other does.
                if (area.size() > std::max(budget_, secondLookBudget_)) break;
                if (area.size() > budgetFor(area)) continue;
                if (!search(area, newest)) fruitless.push_back(area);
            }
            // The same marks a few pixels closer round them, where the part of
            // the widened cells gave nothing.
            for (const NearlyAgain& again : nearly)
                if (std::find(fruitless.begin(), fruitless.end(), again.widened) != fruitless.end())
                    search(again.area, newest);
            for (const SearchArea& area : fruitless) {
                searchClosely(area, newest);
                searchAtBlocks(area, newest);
                searchApart(area, newest);
            }
            // Parts that gave nothing may be pieces of one code, split where its
            // spaces are wide (a PDF417's, when its modules are large): each two
            // that overlap are read together.
            for (size_t i = 0; i < fruitless.size(); ++i)
                for (size_t j = i + 1; j < fruitless.size(); ++j)
                    if (overlap(fruitless[i], fruitless[j]) &&
                        worthJoining(fruitless[i], fruitless[j], roundStart)) {
                        const SearchArea pair = joined(fruitless[i], fruitless[j]);
                        const size_t before = searched_.size();
                        search(pair, newest);
                        if (searched_.size() > before) readJoined_.push_back(pair);
                    }
            if (newest.empty()) break;
        }
    }

    // What the library read over past a PDF417's own piece is painted out with
    // it, which keeps the parts round it apart; but the codes it ran on over
    // are cut where a piece of the outline is no piece of theirs, and read no
    // more. Once the rounds found all they could, those places are shown again
    // as they are, with the codes found there painted out as before, for more
    // rounds; false when nothing was read past a piece.
    bool showRanOver() {
        if (!painted_ || deadline_.passed() ||
            std::none_of(paintedCodes_.begin(), paintedCodes_.end(),
                         [](const PaintedCode& code) { return code.ranOver; }))
            return false;
        std::vector<SearchArea> shown;
        for (const PaintedCode& code : paintedCodes_) {
            if (!code.ranOver) continue;
            const int x0 = std::max(code.box.x, 0), y0 = std::max(code.box.y, 0);
            const int x1 = std::min(code.box.x + code.box.width, original_.width);
            const int y1 = std::min(code.box.y + code.box.height, original_.height);
            for (int y = y0; y < y1; ++y) {
                const size_t row = size_t(y) * size_t(original_.width);
                std::copy(original_.pixels.begin() + std::ptrdiff_t(row + size_t(x0)),
                          original_.pixels.begin() + std::ptrdiff_t(row + size_t(x1)),
                          painted_->pixels.begin() + std::ptrdiff_t(row + size_t(x0)));
            }
            shown.push_back(code.box);
            // The codes cut there lie among others, in parts read in pieces.
            apartBudget_ += 4 * code.box.size();
        }
        paintedCodes_.erase(std::remove_if(paintedCodes_.begin(), paintedCodes_.end(),
                                           [](const PaintedCode& code) { return code.ranOver; }),
                            paintedCodes_.end());
        for (const PaintedCode& code : paintedCodes_)
            if (std::any_of(shown.begin(), shown.end(),
                            [&](const SearchArea& box) { return overlap(box, code.box); }))
                paintOut(*painted_, code.corners, false, code.lighterGround);
        return true;
    }

    // The new codes in one part of the picture, in the picture's coordinates.
    std::vector<ScanHit> read(const SearchArea& area) {
        std::vector<ScanHit> fresh;
        if (linear_) {
            // Until codes are painted out, the picture is the original, whose
            // columns the finder has at hand.
            const GreyPicture& source = searched();
            for (const ScanHit& hit : linear_->find(source, area)) {
                growBudgets(hit);
                found_(hit);
                fresh.push_back(hit);
                keepLinear(hit);
            }
        }
        if (deadline_.passed()) return fresh;
        ZXing::ImageView view = viewOf(searched(), area);
        if (stackedFormats_ != 0 && !painted_) readStacked(fresh);
        if (wholeFormats_ == 0 || deadline_.passed() || (!everyCode_ && !fresh.empty()))
            return fresh;
        std::vector<std::uint8_t> reduced;
        for (int scale = 1;; scale *= kReduction) {
            readWhole(view, scale, area, fresh);
            if (!everyCode_ && !fresh.empty()) break;
            if (std::max(view.width(), view.height()) <= 500 ||
                std::min(view.width(), view.height()) < kReduction)
                break;
            // Until codes are painted out, the finder has the reduced copy at hand.
            const bool original = !painted_ && linear_ && scale == 1;
            if (!original)
                reduced =
                    reducedByThree(view.data(0, 0), view.width(), view.height(), view.rowStride());
            view = ZXing::ImageView(original ? linear_->reducedOriginal().data() : reduced.data(),
                                    view.width() / kReduction, view.height() / kReduction,
                                    ZXing::ImageFormat::Lum);
        }
        return fresh;
    }

    // Marks joined into a part of most of the picture (codes on labels over a
    // photograph) are in no part read: where the library read two-dimensional
    // codes already, it reads what is left of the whole picture for more,
    // as a PDF417 that no block of marks shows (its rows are taller than a
    // cell) may lie there. Elsewhere such marks are bars or noise that the
    // first read of the whole picture saw as they are. True when it read more.
    bool readWhatIsLeftWhole() {
        if (wholeFormats_ == 0 || !marksOverMost_ || codes_.empty() || deadline_.passed())
            return false;
        const SearchArea whole{0, 0, original_.width, original_.height};
        bool found = false;
        // Again while it reads more: of many codes close together it reads some.
        for (int round = 0; round < kRepeatRounds && !deadline_.passed(); ++round) {
            std::vector<ScanHit> fresh;
            readWhole(viewOf(*painted_, whole), 1, whole, fresh);
            if (fresh.empty()) break;
            found = true;
            for (const ScanHit& hit : fresh) paint(hit);
        }
        return found;
    }

    // The library's own read of the whole picture for linear codes, of what is
    // left once the codes found are painted out, one code a read (its read of
    // several at once aborts on some pictures). Rows read one by one are each
    // thresholded as a whole, which a blurred photo under uneven light defeats;
    // the library's read, which looks at rows together, may still read it.
    void readLeftoverLinear() {
        // Where no marks are left once the codes found are painted out, there
        // are no bars for it to read, and its read would cost a tenth of a small
        // picture's time for nothing.
        if (leftoverFormats_ == 0 || !marksLeft_) return;
        for (int read = 0; read < kLeftoverReads && !deadline_.passed(); ++read) {
            const GreyPicture& left = searched();
            const std::vector<LibraryRead> reads =
                libraryReads(ZXing::ImageView(left.pixels.data(), left.width, left.height,
                                              ZXing::ImageFormat::Lum),
                             leftoverHints_, 1, 1, {0, 0, left.width, left.height}, true);
            if (reads.empty()) return;
            ScanHit hit = reads.front().hit;
            hit.corners = firstRowWhereSplit(left, hit.corners);
            hit.readCorners = hit.corners;
            if (!linear_->followRead(hit.readCorners, hit.corners))
                hit.corners = wholeOutline(original_, hit.corners, true);
            hit.readArea = std::min(outlineArea(hit.readCorners), outlineArea(hit.corners));
            // What is left of a code found already: none of its rows read gave more.
            const auto again = [&](const ScanHit& known) { return sameCode(known, hit); };
            if (std::any_of(linearFound_.begin(), linearFound_.end(), again) ||
                std::any_of(codes_.begin(), codes_.end(), again))
                return;
            hit.id = ++nextId_;
            found_(hit);
            keepLinear(hit);
            if (!painted_) painted_ = original_;
            paint(hit);
        }
    }

    // The library joins the rows it read a linear code on into one band, across
    // whatever lies between (an equal copy past a code it does not read), from
    // the first row it read the code on to the last: where lines of ground cross
    // the band, the code is followed from its first row.
    static std::array<int, 8> firstRowWhereSplit(const GreyPicture& left,
                                                 const std::array<int, 8>& band) {
        if (piecesApart(left, band).empty()) return band;
        return {band[0], band[1], band[2], band[3], band[2], band[3], band[0], band[1]};
    }

    // The latest of each linear code given.
    void keepLinear(const ScanHit& hit) {
        for (ScanHit& known : linearFound_)
            if (known.id == hit.id) {
                known = hit;
                return;
            }
        linearFound_.push_back(hit);
    }

    // The stacked kinds of DataBar, whose halves the library pairs across the rows
    // of one read: rows and columns of the whole picture, a few rows apart (its
    // rows are several modules high), at a fraction of the cost of every row.
    // The other kinds are read on single rows with the linear codes.
    void readStacked(std::vector<ScanHit>& fresh) {
        const SearchArea whole{0, 0, original_.width, original_.height};
        for (const bool transposed : {false, true}) {
            const GreyPicture& plane = transposed ? linear_->transposed() : original_;
            if (plane.height < kStackedRowStep) continue;
            const ZXing::ImageView rows(plane.pixels.data(), plane.width,
                                        plane.height / kStackedRowStep, ZXing::ImageFormat::Lum,
                                        kStackedRowStep * plane.width);
            for (LibraryRead read :
                 libraryReads(rows, stackedHints_, 1, kStackedRowStep, whole, !everyCode_)) {
                if (transposed)
                    for (size_t i = 0; i < read.hit.corners.size(); i += 2) {
                        std::swap(read.hit.corners[i], read.hit.corners[i + 1]);
                        std::swap(read.turned[i], read.turned[i + 1]);
                    }
                read.unplaced = 0;
                addFind(read, whole, fresh);
            }
        }
    }

    // A code the library read, in the picture's coordinates, and the side of it
    // the library could not place (unplacedSide).
    struct LibraryRead {
        ScanHit hit;
        int unplaced = 0;
        // Its corners turned half round in the view read: the library gives some
        // PDF417s it read in the view turned (a quarter, at times three quarters)
        // at the place they lie in the view turned half round.
        std::array<int, 8> turned{};
    };

    // What the library reads in `view` (with `oneCode`, the first code only), a
    // part of `area` its pixels `scaleX` and `scaleY` of the picture's each way.
    std::vector<LibraryRead> libraryReads(const ZXing::ImageView& view,
                                          const ZXing::DecodeHints& hints, int scaleX, int scaleY,
                                          const SearchArea& area, bool oneCode) {
        ZXing::Results results;
        if (!oneCode)
            results = ZXing::ReadBarcodes(view, hints);
        else
            results.push_back(ZXing::ReadBarcode(view, hints));
        std::vector<LibraryRead> reads;
        for (const ZXing::Result& result : results) {
            if (!result.isValid()) continue;
            ScanHit hit = toHit(result);
            const int unplaced = unplacedSide(hit.corners, view.width(), view.height());
            std::array<int, 8> turned{};
            for (size_t i = 0; i < hit.corners.size(); i += 2) {
                turned[i] = (view.width() - 1 - hit.corners[i]) * scaleX + area.x;
                turned[i + 1] = (view.height() - 1 - hit.corners[i + 1]) * scaleY + area.y;
                hit.corners[i] = hit.corners[i] * scaleX + area.x;
                hit.corners[i + 1] = hit.corners[i + 1] * scaleY + area.y;
            }
            reads.push_back({hit, unplaced, turned});
        }
        return reads;
    }

    // The library's read of `view`, a part of `area` its pixels `scale` of the
    // picture's each way.
    void readWhole(const ZXing::ImageView& view, int scale, const SearchArea& area,
                   std::vector<ScanHit>& fresh) {
        readWhole(view, scale, area, fresh, hints_);
    }
    void readWhole(const ZXing::ImageView& view, int scale, const SearchArea& area,
                   std::vector<ScanHit>& fresh, const ZXing::DecodeHints& hints) {
        for (LibraryRead& read : libraryReads(view, hints, scale, scale, area, !everyCode_)) {
            if (placedNowhere(read.hit.corners)) read.hit.corners = marksOutline(searched(), area);
            addFind(read, area, fresh);
        }
    }

    // Lists what the library read over `read.hit.corners` in `area`, its outline made whole.
    void addFind(const LibraryRead& libraryRead, const SearchArea& area,
                 std::vector<ScanHit>& fresh) {
        ScanHit read = libraryRead.hit;
        const int unplaced = libraryRead.unplaced;
        std::vector<std::array<int, 8>> outlines;
        if (read.format == int(ZXing::BarcodeFormat::PDF417) && unplaced == 0) {
            outlines = ownPieces(read);
            // Where no piece of its outline reads it alone, it may lie at the
            // place turned half round: there when the bars of its ends lie there
            // and not where the library put it.
            if (outlines.empty() && !endsOnBars(searched(), read.corners) &&
                endsOnBars(searched(), libraryRead.turned)) {
                read.corners = libraryRead.turned;
                outlines = ownPieces(read);
            }
            // The detector pairs the start pattern of one copy with the stop
            // pattern of a code below and beside it: an outline far from square,
            // no piece of which reads, that meets copies listed. It is those
            // copies read again.
            if (outlines.empty() && farFromSquare(read.corners) &&
                std::any_of(codes_.begin(), codes_.end(), [&](const ScanHit& known) {
                    return known.format == read.format && known.text == read.text &&
                           outlinesMeet(known.corners, read.corners, kCopyMeets);
                }))
                return;
        }
        if (outlines.empty()) outlines = {read.corners};
        for (const std::array<int, 8>& own : outlines) {
            ScanHit hit = read;
            hit.readCorners = read.corners;
            hit.corners = unplaced != 0 ? completedOutline(searched(), own, unplaced, area)
                                        : wholeOutline(searched(), own, isLinear(read.format));
            // Corners the library could not place lie on those of the part read.
            hit.readArea = std::min(outlineArea(own), outlineArea(hit.corners));
            if (take(hit)) fresh.push_back(hit);
        }
        // Pieces of its outline that read another code alone: painted out with
        // what the library read over, they are listed now or never.
        std::vector<ScanHit> others;
        others.swap(otherPieces_);
        for (ScanHit& other : others) {
            other.readCorners = other.corners;
            other.corners = wholeOutline(searched(), other.corners, false);
            other.readArea = std::min(outlineArea(other.readCorners), outlineArea(other.corners));
            if (take(other)) fresh.push_back(other);
        }
    }

    // The library's PDF417 detector runs on down a code's start and stop columns
    // across the white to another PDF417 stacked below it, and outlines the two
    // as one; or to one beside it, at one end only. The code's own outlines are
    // then the pieces, between lines of ground across it or squared off, that
    // read its text alone (copies stacked with another code between them are
    // read as one, at the outline of each); a piece that reads another code
    // alone is that code, listed with the code's own (painted out with the rest,
    // it would be lost). What the library read over is still painted out, and
    // may still be searched as much again as for a code found: the search goes
    // on as it would without the pieces. None when no piece reads its text.
    std::vector<std::array<int, 8>> ownPieces(const ScanHit& read) {
        const GreyPicture& picture = searched();
        std::vector<std::array<int, 8>> pieces = piecesApart(picture, read.corners);
        const std::optional<std::array<int, 8>> squared = squaredOff(read.corners);
        if (squared) pieces.insert(pieces.begin(), *squared);
        // Pieces from here on lie over all the outline ran on over, and are read
        // even where the squared outline reads: the codes there are painted out
        // with it, and would be lost.
        const size_t ranOverFrom = pieces.size();
        // Squared off to its longer side, the outline's lines of ground run along
        // the rows of the codes it runs over: the detector runs on along copies
        // stacked with their ends in line, and the code it read may be any of them.
        if (squared)
            if (const auto out = squaredOff(read.corners, true)) {
                const std::vector<std::array<int, 8>> along = piecesApart(picture, *out);
                pieces.insert(pieces.end(), along.begin(), along.end());
            }
        // Run on up the start column only, to a shorter code stacked on it, the
        // outline's far side slants across the lines of ground; squared to the
        // near side, they run along its rows.
        if (!squared && pieces.empty() && rowsAskew(read.corners))
            if (const auto out = squaredOff(read.corners, true, true))
                pieces = piecesApart(picture, *out);
        // Where none of those reads it, the detector may have paired the code's
        // stop pattern with the start pattern of another code off one end of
        // it (or its start with another's stop): the code stands square on the
        // one end that is its own. Or it took rows of a code packed above or
        // below for the code's own at one end, and the outline is sheared.
        const size_t onEndsFrom = pieces.size();
        if (squared || offSquare(read.corners))
            for (const std::array<int, 8>& onEnd : squareOnEnds(read.corners))
                pieces.push_back(onEnd);
        std::vector<std::array<int, 8>> own, ranOn;
        std::vector<ScanHit> others;
        long long more = 4 * outlineBox(read.corners).size();
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The squared outline, where it reads, is the code's.
            if (squared && i == 1 && !own.empty()) i = std::max(i, ranOverFrom);
            if (i >= pieces.size() || (i >= onEndsFrom && !own.empty())) break;
            // Nor again where a piece read already gave the code.
            if (std::any_of(own.begin(), own.end(), [&](const std::array<int, 8>& outline) {
                    return insidePart(pieces[i], outline) > 0.5;
                }))
                continue;
            const SearchArea box = outlineBox(pieces[i]);
            int left = std::max(0, box.x - kPieceMargin), top = std::max(0, box.y - kPieceMargin);
            int right = std::min(picture.width, box.x + box.width + kPieceMargin),
                bottom = std::min(picture.height, box.y + box.height + kPieceMargin);
            // Not into a piece beside it, across a gap narrower than the margin:
            // the first rows of a copy 2 px away keep the library from reading it.
            // (The outlines stood on the ends are the whole code's, beside none.)
            for (size_t j = 0; j < (i < onEndsFrom ? onEndsFrom : 0); ++j) {
                const SearchArea near = outlineBox(pieces[j]);
                const bool across = near.x < box.x + box.width && box.x < near.x + near.width;
                const bool along = near.y < box.y + box.height && box.y < near.y + near.height;
                if (across && near.y >= box.y + box.height)
                    bottom = std::min(bottom, (box.y + box.height + near.y) / 2);
                if (across && near.y + near.height <= box.y)
                    top = std::max(top, (near.y + near.height + box.y) / 2);
                if (along && near.x >= box.x + box.width)
                    right = std::min(right, (box.x + box.width + near.x) / 2);
                if (along && near.x + near.width <= box.x)
                    left = std::max(left, (near.x + near.width + box.x) / 2);
            }
            const SearchArea part{left, top, right - left, bottom - top};
            for (const LibraryRead& alone :
                 libraryReads(viewOf(picture, part), pieceHints_, 1, 1, part, true)) {
                if (alone.hit.text == read.text) {
                    // A piece as wide as a shorter code the outline ran on over
                    // cuts the code's far end off: it runs on from its start
                    // past the piece.
                    std::array<int, 8> outline =
                        alone.unplaced == 0
                            ? alone.hit.corners
                            : completedOutline(picture, alone.hit.corners, alone.unplaced,
                                               {0, 0, picture.width, picture.height});
                    // Stood on the end of a sheared outline, the piece may still
                    // hold the rows of the code packed by it: the detector runs on
                    // down its start or stop column alone, and the code stands
                    // square on the other.
                    if (!squared && i >= onEndsFrom)
                        if (const auto square = squaredOff(outline)) outline = *square;
                    // Read alone, the piece may still be run on over a code
                    // stacked in it: lines of ground cross no code's own outline.
                    (piecesApart(picture, outline).empty() ? own : ranOn).push_back(outline);
                    more -= 4 * outlineBox(outline).size();
                } else if (alone.unplaced != 0) {
                    continue;
                } else {
                    others.push_back(alone.hit);
                }
            }
        }
        if (own.empty()) own = std::move(ranOn);
        if (own.empty()) return {};
        otherPieces_ = std::move(others);
        budget_ += std::max(more, 0LL);
        secondLookBudget_ += std::max(more, 0LL);
        againBudget_ += std::max(more, 0LL);
        // The outline runs along the code's columns over the codes stacked
        // there, as thick as the code: painted as far past as its own pieces,
        // not by its length, which would take the ends of the codes beside.
        int grow = 0;
        for (const std::array<int, 8>& outline : own) grow = std::max(grow, paintGrowth(outline));
        readPastPiece_.push_back({read.corners, std::min(grow, paintGrowth(read.corners))});
        return own;
    }

    // Reads a part not read yet, within the budget and the time; false when it
    // gave no new code.
    bool search(const SearchArea& area, std::vector<ScanHit>& newest) {
        if (area.size() > budgetFor(area) || deadline_.passed() ||
            2 * area.size() > (long long)original_.width * original_.height ||
            std::find(searched_.begin(), searched_.end(), area) != searched_.end())
            return false;
        budgetFor(area) -= area.size();
        searched_.push_back(area);
        const std::vector<ScanHit> hits = read(area);
        newest.insert(newest.end(), hits.begin(), hits.end());
        return !hits.empty();
    }

    // Paints a found code out of what is left to search.
    void paint(const ScanHit& hit) {
        const bool pdf417 = hit.format == int(ZXing::BarcodeFormat::PDF417);
        paintOut(*painted_, hit.corners, false, pdf417);
        paintedCodes_.push_back({hit.corners, paintedBox(hit.corners), pdf417, false});
        // And what the library read over past its own piece (ownPiece).
        for (const auto& [over, grow] : readPastPiece_) {
            paintOutGrown(*painted_, over, grow, true);
            paintedCodes_.push_back({over, paintedBox(over, grow), true, true});
        }
        readPastPiece_.clear();
    }

    // A part that gave nothing beside a code painted out, again with the codes
    // painted out only to their outlines where that shows more of it: the paint,
    // grown past an outline that may lie a module inside its code, takes the
    // edge of a matrix code a few pixels from it, which is then read no more.
    void searchClosely(const SearchArea& area, std::vector<ScanHit>& newest) {
        if (wholeFormats_ == 0 || area.secondLook || area.size() > againBudget_ ||
            deadline_.passed())
            return;
        GreyPicture part;
        part.width = area.width;
        part.height = area.height;
        part.pixels.resize(size_t(area.size()));
        for (int y = 0; y < area.height; ++y)
            std::copy_n(
                original_.pixels.begin() +
                    std::ptrdiff_t(size_t(area.y + y) * size_t(original_.width) + size_t(area.x)),
                area.width, part.pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(area.width)));
        bool beside = false;
        // What lies clear of the paint, kept as large as it can be as each
        // code painted in the part cuts it on one side.
        SearchArea clear{0, 0, area.width, area.height};
        for (const PaintedCode& painted : paintedCodes_) {
            if (!overlap(painted.box, area)) continue;
            std::array<int, 8> inPart = painted.corners;
            for (size_t i = 0; i < inPart.size(); i += 2) {
                inPart[i] -= area.x;
                inPart[i + 1] -= area.y;
            }
            paintOut(part, inPart, true, painted.lighterGround);
            beside = true;
            clear = clearOf(clear, paintedBox(inPart, 1));
        }
        if (!beside) return;
        // Only where the close paint leaves marks the grown one took.
        const GreyPicture& left = *painted_;
        size_t shown = 0;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                shown += part.pixels[size_t(y) * size_t(area.width) + size_t(x)] + kShownMore <
                         left.pixels[size_t(area.y + y) * size_t(left.width) + size_t(area.x + x)];
        std::vector<ScanHit> fresh;
        if (shown >= kShownPixels) {
            againBudget_ -= area.size();
            readWhole(ZXing::ImageView(part.pixels.data(), part.width, part.height,
                                       ZXing::ImageFormat::Lum),
                      1, area, fresh);
        }
        // The straight edges of the paint over a photograph, where the library
        // looks for a Data Matrix's, keep it from finding one close by: what
        // lies clear of them, where the paint takes a quarter of the part or
        // more, is read on its own.
        if (fresh.empty() && clear.width >= kLeastClear && clear.height >= kLeastClear &&
            4 * clear.size() <= 3 * area.size() && clear.size() <= againBudget_ &&
            !deadline_.passed()) {
            againBudget_ -= clear.size();
            readWhole(ZXing::ImageView(
                          part.pixels.data() + std::ptrdiff_t(size_t(clear.y) * size_t(part.width) +
                                                              size_t(clear.x)),
                          clear.width, clear.height, ZXing::ImageFormat::Lum, part.width),
                      1, {area.x + clear.x, area.y + clear.y, clear.width, clear.height}, fresh);
        }
        newest.insert(newest.end(), fresh.begin(), fresh.end());
    }

    // `clear` cut on the side of `paint` (which meets it) that keeps the most of it.
    static SearchArea clearOf(const SearchArea& clear, const SearchArea& paint) {
        if (!overlap(clear, paint)) return clear;
        const int right = clear.x + clear.width, bottom = clear.y + clear.height;
        const int paintRight = paint.x + paint.width, paintBottom = paint.y + paint.height;
        const SearchArea ways[] = {
            {paintRight, clear.y, right - paintRight, clear.height},
            {clear.x, clear.y, paint.x - clear.x, clear.height},
            {clear.x, paintBottom, clear.width, bottom - paintBottom},
            {clear.x, clear.y, clear.width, paint.y - clear.y},
        };
        SearchArea kept{clear.x, clear.y, 0, 0};
        for (const SearchArea& way : ways)
            if (way.width > 0 && way.height > 0 && way.size() > kept.size()) kept = way;
        return kept;
    }

    // A part that gave nothing read again round each block of marks in it where a
    // matrix code may stand, off the part's middle lines or near their ends: the
    // library follows those lines out from the middle to find a Data Matrix or an
    // Aztec code, and what they do not cross well inside it does not find. Each
    // block is read in the middle of a part of its own, with room round it, and
    // where that reads nothing, alone; with `notInPartsRead`, only blocks no
    // part read holds.
    void searchAtBlocks(const SearchArea& area, std::vector<ScanHit>& newest,
                        bool notInPartsRead = false) {
        if (wholeFormats_ == 0 || deadline_.passed()) return;
        const GreyPicture& left = searched();
        const int middleX = area.x + area.width / 2, middleY = area.y + area.height / 2;
        int read = 0;
        const std::vector<SearchArea> blocks = matrixLikeBlocks(left, area);
        // Two parts read joined count for none: read whole, beside the marks
        // round them, a matrix code at the edge of both is missed (each part
        // ends inside it, and so do the blocks of each). Nor does a part read
        // round another block, which holds this one off its middle lines.
        const auto readInPart = [&](const SearchArea& block) {
            return std::any_of(searched_.begin(), searched_.end(), [&](const SearchArea& part) {
                return holds(part, block) &&
                       std::find(readJoined_.begin(), readJoined_.end(), part) ==
                           readJoined_.end() &&
                       std::find(readRoundBlocks_.begin(), readRoundBlocks_.end(), part) ==
                           readRoundBlocks_.end();
            });
        };
        for (const SearchArea& block : blocks) {
            if ((!notInPartsRead && read == kBlocksRead) || deadline_.passed()) break;
            if (notInPartsRead && readInPart(block)) continue;
            // Read already where the middle lines cross the block well inside it.
            const bool crossed =
                std::abs(2 * (middleX - block.x) - block.width) < block.width / 2 ||
                std::abs(2 * (middleY - block.y) - block.height) < block.height / 2;
            const size_t before = newest.size();
            // Round the block with room as large as itself, and where that reads
            // nothing and the block is small, with more: it may be a piece of
            // a code whose other cells join a photograph's marks.
            const int own = std::max(block.width, block.height);
            if (!crossed) readRound(block, own, newest, read);
            if (!crossed && newest.size() == before && own < kLeastRoomRoundBlock)
                readRound(block, kLeastRoomRoundBlock, newest, read);
            // Where that reads nothing, or the middle lines crossed it and the
            // part's read gave nothing: the block alone, then with those near it.
            if (newest.size() != before || aloneBudget_ <= 0) continue;
            readAlone(block, newest);
            if (newest.size() != before) continue;
            const SearchArea all = gathered(block, blocks);
            if (!(all == block)) readAlone(all, newest);
        }
    }

    // Reads `block` in the middle of a part of its own with `room` round it;
    // `read` counts the reads that gave nothing.
    void readRound(const SearchArea& block, int room, std::vector<ScanHit>& newest, int& read) {
        const GreyPicture& left = searched();
        const int x = block.x + block.width / 2, y = block.y + block.height / 2;
        const int halfWidth = std::min({block.width / 2 + room, x, left.width - x});
        const int halfHeight = std::min({block.height / 2 + room, y, left.height - y});
        const SearchArea round{x - halfWidth, y - halfHeight, 2 * halfWidth, 2 * halfHeight, true};
        const size_t before = newest.size();
        if (!readAgain(round, againBudget_, newest)) return;
        readRoundBlocks_.push_back(round);
        if (newest.size() == before) ++read;
    }

    // The block with the blocks near it, gathered (kBlockGap).
    static SearchArea gathered(SearchArea block, const std::vector<SearchArea>& blocks) {
        for (bool grew = true; grew;) {
            grew = false;
            const SearchArea near{block.x - kBlockGap, block.y - kBlockGap,
                                  block.width + 2 * kBlockGap, block.height + 2 * kBlockGap};
            for (const SearchArea& other : blocks)
                if (overlap(near, other) && !holds(block, other)) {
                    block = joined(block, other);
                    grew = true;
                }
        }
        return block;
    }

    // The library's read of a block of marks alone, the rest of the part round
    // it painted white: beside other codes and over a photograph's marks it
    // reads none. Not for a MaxiCode, which the library reads only in a picture
    // of it alone, outlined round all the marks there. On a budget of its own.
    void readAlone(const SearchArea& block, std::vector<ScanHit>& newest) {
        const GreyPicture& left = searched();
        const int room = std::max(block.width, block.height) / 2;
        const int x0 = std::max(0, block.x - room), y0 = std::max(0, block.y - room);
        const int x1 = std::min(left.width, block.x + block.width + room),
                  y1 = std::min(left.height, block.y + block.height + room);
        const SearchArea part{x0, y0, x1 - x0, y1 - y0, true};
        if (aloneFormats_ == 0 || part.size() > aloneBudget_ ||
            std::find(readAlone_.begin(), readAlone_.end(), part) != readAlone_.end())
            return;
        aloneBudget_ -= part.size();
        readAlone_.push_back(part);
        const SearchArea keep{block.x - kBlockMargin, block.y - kBlockMargin,
                              block.width + 2 * kBlockMargin, block.height + 2 * kBlockMargin};
        GreyPicture alone;
        alone.width = part.width;
        alone.height = part.height;
        alone.pixels.assign(size_t(part.size()), 255);
        const int keptX0 = std::max(keep.x, x0), keptX1 = std::min(keep.x + keep.width, x1);
        for (int y = std::max(keep.y, y0); y < std::min(keep.y + keep.height, y1); ++y)
            std::copy_n(left.pixels.begin() +
                            std::ptrdiff_t(size_t(y) * size_t(left.width) + size_t(keptX0)),
                        std::max(keptX1 - keptX0, 0),
                        alone.pixels.begin() + std::ptrdiff_t(size_t(y - y0) * size_t(part.width) +
                                                              size_t(keptX0 - x0)));
        std::vector<ScanHit> fresh;
        const ZXing::ImageView view(alone.pixels.data(), alone.width, alone.height,
                                    ZXing::ImageFormat::Lum);
        readWhole(view, 1, part, fresh, aloneHints_);
        // The library tells dark from light by the mean of the pixels round each
        // few, which loses cells two pixels wide on a turned code or over a
        // photograph's shade: where it read nothing, the block is told dark from
        // light at one grey of its own.
        if (fresh.empty() && keptX1 > keptX0) {
            const int keptY0 = std::max(keep.y, y0), keptY1 = std::min(keep.y + keep.height, y1);
            const int grey =
                partingGrey(alone.pixels.data() + size_t(keptY0 - y0) * size_t(part.width) +
                                size_t(keptX0 - x0),
                            keptX1 - keptX0, keptY1 - keptY0, part.width, kLeastBlockContrast);
            if (grey >= 0) {
                for (std::uint8_t& v : alone.pixels) v = v <= grey ? 0 : 255;
                readWhole(view, 1, part, fresh, aloneAtOneGreyHints_);
            }
        }
        newest.insert(newest.end(), fresh.begin(), fresh.end());
    }

    // Reads a part not read yet that `budget` still holds, the library's read of
    // it alone, and takes it from the budget; false when it did not read it.
    bool readAgain(const SearchArea& part, long long& budget, std::vector<ScanHit>& newest) {
        if (part.size() > budget ||
            std::find(searched_.begin(), searched_.end(), part) != searched_.end())
            return false;
        budget -= part.size();
        searched_.push_back(part);
        std::vector<ScanHit> fresh;
        readWhole(viewOf(searched(), part), 1, part, fresh);
        newest.insert(newest.end(), fresh.begin(), fresh.end());
        return true;
    }

    // A part that gave nothing, on a page where PDF417 codes were read, read
    // again in the pieces that lines of ground right across it split it into:
    // the library reads none of several PDF417 stacked a few pixels apart, where
    // it reads each alone. Along its rows or down its columns, whichever makes
    // fewer pieces: lines of ground also run between a PDF417's columns of
    // codewords. The pieces have a budget of their own.
    void searchApart(const SearchArea& area, std::vector<ScanHit>& newest) {
        if (!pdf417Listed_ || area.secondLook || area.size() > apartBudget_ || deadline_.passed())
            return;
        const int right = area.x + area.width - 1, bottom = area.y + area.height - 1;
        std::vector<std::array<int, 8>> pieces =
            piecesApart(searched(), {area.x, area.y, right, area.y, right, bottom, area.x, bottom});
        const std::vector<std::array<int, 8>> columns =
            piecesApart(searched(), {area.x, area.y, area.x, bottom, right, bottom, right, area.y});
        if (pieces.size() < 2 || (columns.size() >= 2 && columns.size() < pieces.size()))
            pieces = columns;
        if (pieces.size() < 2) return;
        for (const std::array<int, 8>& piece : pieces) {
            SearchArea part = outlineBox(piece);
            part.secondLook = true;
            if (std::min(part.width, part.height) >= kSmallestPiece)
                readAgain(part, apartBudget_, newest);
        }
    }

    // Whether two parts that gave nothing are worth reading together. The plain
    // cells split what the widened ones join: the marks of a plain part that a
    // widened part read this round (from searched_[first] on) holds were read
    // there, and with that part's neighbours in the widened pairs; only two
    // plain parts of one widened part may be pieces of one code beside another.
    // A plain part no widened part holds (one too large to read) is paired as
    // any other.
    bool worthJoining(const SearchArea& a, const SearchArea& b, size_t first) const {
        const auto widenedHolding = [&](const SearchArea& part, const SearchArea& also) {
            return std::any_of(searched_.begin() + std::ptrdiff_t(first), searched_.end(),
                               [&](const SearchArea& read) {
                                   return !read.secondLook && holds(read, part) &&
                                          holds(read, also);
                               });
        };
        const bool aHeld = a.secondLook && widenedHolding(a, a);
        const bool bHeld = b.secondLook && widenedHolding(b, b);
        if (aHeld && bHeld) return widenedHolding(a, b);
        return !aHeld && !bHeld;
    }

    // Lists a code not listed yet, and again a listed one found with a fuller
    // outline or read over more of it (whoever reads the list folds the two
    // finds together the same way); false for neither.
    bool take(const ScanHit& hit) {
        if (movedSliver(hit)) return true;
        for (ScanHit& known : codes_)
            if (sameCode(known, hit)) {
                if (hit.format == int(ZXing::BarcodeFormat::PDF417) &&
                    outlineArea(hit.corners) > kRunOn * outlineArea(known.corners))
                    return false;
                if (!foldInto(known, hit, kFuller)) return false;
                found_(known);
                return true;
            }
        codes_.push_back(hit);
        codes_.back().id = ++nextId_;
        pdf417Listed_ = pdf417Listed_ || hit.format == int(ZXing::BarcodeFormat::PDF417);
        growBudgets(hit);
        found_(codes_.back());
        return true;
    }

    // A PDF417 listed with a sliver of an outline (a few of its rows) just
    // beside where it is read now over twice as much is that code: the listed
    // outline moves there, and true.
    bool movedSliver(const ScanHit& hit) {
        if (hit.format != int(ZXing::BarcodeFormat::PDF417)) return false;
        for (ScanHit& known : codes_) {
            const SearchArea was = outlineBox(known.corners), now = outlineBox(hit.corners);
            const SearchArea near{was.x - kSliverGap, was.y - kSliverGap,
                                  was.width + 2 * kSliverGap, was.height + 2 * kSliverGap};
            if (known.format != hit.format || known.text != hit.text || overlap(was, now) ||
                !overlap(near, now) ||
                kRunOn * outlineArea(known.corners) > outlineArea(hit.corners))
                continue;
            known.corners = hit.corners;
            known.readCorners = hit.readCorners;
            known.readArea = hit.readArea;
            found_(known);
            return true;
        }
        return false;
    }

    // Second looks at marks (finer parts, two parts joined) have a budget of
    // their own: on a page of many parts that give nothing, the first looks
    // would spend it all before a code split in two parts is read joined.
    long long& budgetFor(const SearchArea& area) {
        return area.secondLook ? secondLookBudget_ : budget_;
    }
    void growBudgets(const ScanHit& hit) {
        const long long more = 4 * outlineBox(hit.corners).size();
        budget_ += more;
        secondLookBudget_ += more;
        againBudget_ += more;
        aloneBudget_ += more;
    }

    // The picture as it came, on which linear codes are followed, and what is
    // left to search once found codes are painted out.
    const GreyPicture& searched() const { return painted_ ? *painted_ : original_; }

    const GreyPicture& original_;
    std::optional<GreyPicture> painted_;
    bool everyCode_;
    const SearchDeadline& deadline_;
    int& nextId_;
    std::function<void(const ScanHit&)> found_;
    std::optional<LinearCodeFinder> linear_;
    int wholeFormats_ = 0, stackedFormats_ = 0, aloneFormats_ = 0;
    ZXing::DecodeHints hints_, stackedHints_, pieceHints_, aloneHints_, aloneAtOneGreyHints_;
    // Reads again of parts that gave nothing (closely painted, round blocks of
    // marks) have a budget of their own as well, and take nothing from the looks
    // that find the rest.
    long long budget_ = 0, secondLookBudget_ = 0, againBudget_ = 0, apartBudget_ = 0,
              aloneBudget_ = 0;
    std::vector<SearchArea> readAlone_;  // the parts read with a block alone in them
    std::vector<ScanHit> codes_;
    std::vector<ScanHit> linearFound_;
    std::vector<SearchArea> searched_;
    std::vector<SearchArea> readJoined_;       // of those, two parts read joined
    std::vector<SearchArea> readRoundBlocks_;  // and parts read round a block of marks
    // The outlines painted out, the boxes their paint lies in, and with what ground.
    struct PaintedCode {
        std::array<int, 8> corners;
        SearchArea box;
        bool lighterGround;
        bool ranOver;  // what the library read over past a PDF417's own piece
    };
    std::vector<PaintedCode> paintedCodes_;
    // What the library read over past a PDF417's own piece, painted with the next code.
    std::vector<std::pair<std::array<int, 8>, int>> readPastPiece_;  // and how far past it
    std::vector<ScanHit> otherPieces_;  // and the other codes its pieces read alone
    int leftoverFormats_ = 0;
    bool marksLeft_ = true;       // marks left once the codes found were painted out
    bool marksOverMost_ = false;  // and joined into a part of most of the picture
    bool pdf417Listed_ = false;   // a PDF417 among the codes listed
    ZXing::DecodeHints leftoverHints_;
};

void writeHex(std::ostream& out, const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    if (bytes.empty()) {
        out << '-';
        return;
    }
    for (unsigned char c : bytes) out << digits[c >> 4] << digits[c & 15];
}

bool readHex(const std::string& hex, std::string& bytes) {
    bytes.clear();
    if (hex == "-") return true;
    if (hex.size() % 2 != 0) return false;
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(char(high * 16 + low));
    }
    return true;
}

}  // namespace

SearchDeadline::SearchDeadline(long long milliseconds)
    : end_(std::chrono::steady_clock::now() +
           std::chrono::milliseconds(std::max(milliseconds, 0LL))),
      none_(milliseconds < 0) {}

bool SearchDeadline::passed() const {
    return ended_ || (!none_ && std::chrono::steady_clock::now() >= end_);
}

bool searchPicture(const GreyPicture& picture, int formats, bool everyCode,
                   const SearchDeadline& deadline, const std::function<void(const ScanHit&)>& found,
                   int budgetDivisor) {
    int nextId = 0;
    return CodeSearch(picture, formats, everyCode, deadline, nextId, found, budgetDivisor).run();
}

void scanByFamily(const GreyPicture& picture, const std::string& plan,
                  const SearchDeadline& deadline, std::ostream& out, std::mutex& lines) {
    const auto writeLine = [&](const auto& write) {
        const std::lock_guard<std::mutex> whole(lines);
        write();
        out << std::flush;
    };
    int nextId = 0;
    for (int family = 0; family < kFormatFamilies && family < int(plan.size()); ++family) {
        const char how = plan[size_t(family)];
        if (how != 'M' && how != 'S') continue;
        writeLine([&] { out << "F " << family << '\n'; });
        // An EAN or UPC family is searched with the others of its kind, and its
        // own codes listed: rows across an EAN-13's left half only read as a
        // UPC-E, which the EAN-13 read on the rows beside them tells for a part
        // of it. An EAN-13 beginning with 0 is named UPC-A.
        const int own = 1 << family;
        const int listed = own == kEan13Format ? own | kUpcAFormat : own;
        const int searched = (own & kEanUpcFormats) != 0 ? kEanUpcFormats : own;
        const bool whole =
            CodeSearch(picture, searched, how == 'M', deadline, nextId, [&](const ScanHit& hit) {
                if ((hit.format & listed) != 0) writeLine([&] { writeHit(out, hit); });
            }).run();
        if (!whole) {
            writeLine([&] { out << kStoppedLine << '\n'; });
            return;
        }
    }
}

void writeHit(std::ostream& out, const ScanHit& hit) {
    out << "R " << hit.id << ' ' << hit.format << ' ' << (hit.valid ? 1 : 0);
    for (int value : hit.corners) out << ' ' << value;
    for (int value : hit.readCorners) out << ' ' << value;
    out << ' ' << std::llround(hit.readArea) << ' ';
    writeHex(out, hit.text);
    out << ' ';
    writeHex(out, hit.error);
    out << '\n';
}

bool parseHit(const std::string& line, ScanHit& hit) {
    std::istringstream in(line);
    std::string tag, text, error;
    int valid = 0;
    if (!(in >> tag) || tag != "R" || !(in >> hit.id >> hit.format >> valid)) return false;
    for (int& value : hit.corners)
        if (!(in >> value)) return false;
    for (int& value : hit.readCorners)
        if (!(in >> value)) return false;
    long long readArea = 0;
    if (!(in >> readArea >> text >> error)) return false;
    hit.readArea = double(readArea);
    hit.valid = valid != 0;
    return readHex(text, hit.text) && readHex(error, hit.error);
}

}  // namespace barcodes
