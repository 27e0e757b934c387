#include "barcodes/BarcodeScan.h"

#include "barcodes/FindMerging.h"
#include "barcodes/SearchAreas.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace barcodes {

namespace {

static_assert(kLinearFormats == int(ZXing::BarcodeFormat::LinearCodes));
static_assert(kEan13Format == int(ZXing::BarcodeFormat::EAN13));
static_assert(kUpcAFormat == int(ZXing::BarcodeFormat::UPCA));

ScanHit toHit(const ZXing::Result& result) {
    ScanHit hit;
    hit.format = int(result.format());
    hit.valid = result.isValid();
    hit.text = result.text();
    // An EAN-13 beginning with 0 is a UPC-A, and the library names it so when it
    // looks for both, as for a code on its own; a search of the EAN-13 family
    // alone names it EAN-13. One name, whichever search found it.
    if (result.format() == ZXing::BarcodeFormat::EAN13 && hit.text.size() == 13 &&
        hit.text.front() == '0') {
        hit.format = int(ZXing::BarcodeFormat::UPCA);
        hit.text.erase(0, 1);
    }
    hit.error = result.error().msg();
    const ZXing::Position& corners = result.position();
    for (int i = 0; i < 4; ++i) {
        hit.corners[size_t(2 * i)] = corners[i].x;
        hit.corners[size_t(2 * i + 1)] = corners[i].y;
    }
    return hit;
}

// The largest side ZXing reads without also reading a reduced copy, and the
// reduction: its own defaults, done here (see CodeSearch).
constexpr int kReduceAbove = 500;
constexpr int kReduction = 3;
// Searches of what is left after codes were painted out, at most.
constexpr int kRepeatRounds = 4;
// A code found again is listed again when its outline holds this much more.
constexpr double kFuller = 1.1;
// The narrowest part of a picture worth giving the library, in pixels.
constexpr int kSmallestRead = 8;

// Whether the middle of an outline lies inside another.
bool middleInside(const std::array<int, 8>& outline, const std::array<int, 8>& within) {
    std::array<int, 8> middle{};
    for (size_t i = 0; i < 2; ++i) {
        const int at = (outline[i] + outline[i + 2] + outline[i + 4] + outline[i + 6]) / 4;
        for (size_t j = i; j < middle.size(); j += 2) middle[j] = at;
    }
    return insidePart(middle, within) > 0;
}

// The view reduced by kReduction, each pixel the mean of its block.
std::vector<std::uint8_t> reducedCopy(const ZXing::ImageView& view) {
    const int width = view.width() / kReduction, height = view.height() / kReduction;
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height));
    std::vector<int> sums(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < kReduction; ++dy) {
            const std::uint8_t* in = view.data(0, y * kReduction + dy);
            for (int x = 0; x < width; ++x, in += kReduction)
                for (int dx = 0; dx < kReduction; ++dx) sums[size_t(x)] += in[dx];
        }
        std::uint8_t* out = pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = std::uint8_t(sums[size_t(x)] / (kReduction * kReduction));
    }
    return pixels;
}

// Every code of some formats in a picture. ZXing 1.4.0 reads one Data Matrix or
// Aztec code a read, looks for them only near the middle lines of what it is
// given, and aborts when it compares two finds of one linear code. So the picture
// and its reduced copies are read one by one and their finds merged here; then
// the codes found are painted out and each part of the picture where marks are
// left is read on its own (two neighbouring parts together, when neither gave
// anything), until a round finds nothing new. The parts read again
// may together cover a third of the picture and four times the codes found, so
// that a picture with one code costs little more than one read.
class CodeSearch {
public:
    CodeSearch(GreyPicture picture, int formats, bool everyCode,
               const std::function<void(const ScanHit&)>& found)
        : picture_(std::move(picture)), everyCode_(everyCode), found_(found) {
        hints_.setTryDownscale(false);
        if (formats != 0) hints_.setFormats(ZXing::BarcodeFormat(formats));
        budget_ = (long long)picture_.width * picture_.height / 3;
    }

    void run() {
        std::vector<ScanHit> newest = read({0, 0, picture_.width, picture_.height});
        for (int round = 0; round < kRepeatRounds; ++round) {
            for (const ScanHit& hit : newest) paintOut(picture_, hit.corners);
            // A part read or a misread of a listed code covers bars of it that
            // its own outline may miss.
            for (const std::array<int, 8>& outline : repeats_) paintOut(picture_, outline);
            newest.clear();
            repeats_.clear();
            std::vector<SearchArea> fruitless;
            for (const SearchArea& area : markedAreas(picture_)) {
                if (area.size() > budget_) break;  // smallest first: no other fits either
                if (!search(area, newest)) fruitless.push_back(area);
            }
            // Parts that gave nothing may be pieces of one code, split where its
            // spaces are wide (a PDF417's, when its modules are large): each two
            // that overlap are read together.
            for (size_t i = 0; i < fruitless.size(); ++i)
                for (size_t j = i + 1; j < fruitless.size(); ++j)
                    if (overlap(fruitless[i], fruitless[j]))
                        search(joined(fruitless[i], fruitless[j]), newest);
            if (newest.empty()) break;
        }
    }

private:
    // The new codes in one part of the picture, in the picture's coordinates.
    std::vector<ScanHit> read(const SearchArea& area) {
        std::vector<ScanHit> fresh;
        ZXing::ImageView view(
            picture_.pixels.data() + size_t(area.y) * size_t(picture_.width) + size_t(area.x),
            area.width, area.height, ZXing::ImageFormat::Lum, picture_.width);
        std::vector<std::uint8_t> reduced;
        for (int scale = 1;; scale *= kReduction) {
            ZXing::Results results;
            if (everyCode_)
                results = ZXing::ReadBarcodes(view, hints_);
            else
                results.push_back(ZXing::ReadBarcode(view, hints_));
            for (const ZXing::Result& result : results) {
                if (!result.isValid()) continue;
                ScanHit hit = toHit(result);
                const int unplaced = unplacedSide(hit.corners, view.width(), view.height());
                for (size_t i = 0; i < hit.corners.size(); i += 2) {
                    hit.corners[i] = hit.corners[i] * scale + area.x;
                    hit.corners[i + 1] = hit.corners[i + 1] * scale + area.y;
                }
                addFind(hit, unplaced, area, fresh);
            }
            if (!everyCode_ && !fresh.empty()) break;
            if (std::max(view.width(), view.height()) <= kReduceAbove ||
                std::min(view.width(), view.height()) < kReduction)
                break;
            reduced = reducedCopy(view);
            view = ZXing::ImageView(reduced.data(), view.width() / kReduction,
                                    view.height() / kReduction, ZXing::ImageFormat::Lum);
        }
        return fresh;
    }

    // Lists what the library read over `read.corners` in `area`, its outline made
    // whole; a linear code's band is first split where it holds other codes.
    void addFind(ScanHit read, int unplaced, const SearchArea& area, std::vector<ScanHit>& fresh) {
        if (unplaced == 0 && isLinear(read.format) && splitAround(read, fresh)) return;
        ScanHit hit = read;
        hit.readCorners = read.corners;
        hit.corners = unplaced != 0 ? completedOutline(picture_, read.corners, unplaced, area)
                                    : wholeOutline(picture_, read.corners, isLinear(read.format));
        // Corners the library could not place lie on those of the part read.
        hit.readArea = std::min(outlineArea(read.corners), outlineArea(hit.corners));
        if (take(hit))
            fresh.push_back(hit);
        else
            repeats_.push_back(hit.corners);
    }

    // The library reads copies of a linear code stacked one above the other as
    // one band of lines, passing over the other codes between them (and often
    // not reading those). When lines of the band match neither end, what lies
    // between is read on its own; if another code is there, each end of the
    // band is listed as a code of its own. True when it was.
    bool splitAround(const ScanHit& band, std::vector<ScanHit>& fresh) {
        const BandSplit split = splitBand(picture_, band.corners);
        if (!split.apart) return false;
        const SearchArea between = alongWithQuietZones(split.between);
        if (between.width >= kSmallestRead && between.height >= kSmallestRead &&
            std::find(searched_.begin(), searched_.end(), between) == searched_.end()) {
            searched_.push_back(between);
            const std::vector<ScanHit> hits = read(between);
            fresh.insert(fresh.end(), hits.begin(), hits.end());
        }
        const bool otherCodeBetween =
            std::any_of(codes_.begin(), codes_.end(), [&](const ScanHit& code) {
                return (code.format != band.format || code.text != band.text) &&
                       middleInside(code.readCorners, split.between);
            });
        if (!otherCodeBetween) return false;
        for (const std::array<int, 8>& end : {split.first, split.last}) {
            ScanHit part = band;
            part.corners = end;
            addFind(part, 0, {}, fresh);
        }
        return true;
    }

    // The upright box around lines of a code, lengthened both ways along them
    // by quiet zones as wide as a fifth of the lines, within the picture.
    SearchArea alongWithQuietZones(const std::array<int, 8>& lines) const {
        const int ax = (lines[2] - lines[0]) / 5, ay = (lines[3] - lines[1]) / 5;
        const std::array<int, 8> longer{lines[0] - ax, lines[1] - ay, lines[2] + ax, lines[3] + ay,
                                        lines[4] + ax, lines[5] + ay, lines[6] - ax, lines[7] - ay};
        SearchArea box = outlineBox(longer);
        const int right = std::min(box.x + box.width, picture_.width);
        const int bottom = std::min(box.y + box.height, picture_.height);
        box.x = std::max(box.x, 0);
        box.y = std::max(box.y, 0);
        box.width = std::max(right - box.x, 0);
        box.height = std::max(bottom - box.y, 0);
        return box;
    }

    // Reads a part not read yet, within the budget; false when it gave no new code.
    bool search(const SearchArea& area, std::vector<ScanHit>& newest) {
        if (area.size() > budget_ ||
            2 * area.size() > (long long)picture_.width * picture_.height ||
            std::find(searched_.begin(), searched_.end(), area) != searched_.end())
            return false;
        budget_ -= area.size();
        searched_.push_back(area);
        const std::vector<ScanHit> hits = read(area);
        newest.insert(newest.end(), hits.begin(), hits.end());
        return !hits.empty();
    }

    // Lists a code not listed yet, and again a listed one found with a fuller
    // outline or read over more of it (whoever reads the list folds the two
    // finds together the same way); false for neither.
    bool take(const ScanHit& hit) {
        for (ScanHit& known : codes_)
            if (sameCode(known, hit)) {
                // A part read or a misread widens the search as a code does: the
                // code it came from is a hard one to read.
                if (hit.text != known.text) budget_ += 4 * outlineBox(hit.corners).size();
                if (!foldInto(known, hit, kFuller)) return false;
                found_(known);
                return true;
            }
        codes_.push_back(hit);
        budget_ += 4 * outlineBox(hit.corners).size();
        found_(hit);
        return true;
    }

    GreyPicture picture_;
    bool everyCode_;
    std::function<void(const ScanHit&)> found_;
    ZXing::DecodeHints hints_;
    long long budget_ = 0;
    std::vector<ScanHit> codes_;
    std::vector<std::array<int, 8>> repeats_;  // outlines of listed codes found again
    std::vector<SearchArea> searched_;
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

void searchPicture(const PixelView& picture, bool invert, int formats, bool everyCode,
                   const std::function<void(const ScanHit&)>& found) {
    CodeSearch(greyPicture(picture, invert), formats, everyCode, found).run();
}

void scanByFamily(const PixelView& picture, bool invert, const std::string& plan,
                  std::ostream& out) {
    // Made once; each family's search paints codes out of a copy of its own.
    const GreyPicture grey = greyPicture(picture, invert);
    for (int family = 0; family < kFormatFamilies && family < int(plan.size()); ++family) {
        const char how = plan[size_t(family)];
        if (how != 'M' && how != 'S') continue;
        out << "F " << family << '\n' << std::flush;
        CodeSearch(grey, 1 << family, how == 'M', [&out](const ScanHit& hit) {
            writeHit(out, hit);
            out << std::flush;
        }).run();
    }
}

void writeHit(std::ostream& out, const ScanHit& hit) {
    out << "R " << hit.format << ' ' << (hit.valid ? 1 : 0);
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
    if (!(in >> tag) || tag != "R" || !(in >> hit.format >> valid)) return false;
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
