#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The part of the barcode reader that talks to ZXing-C++. It runs inside the
// reader's own child program (barcode_reader_main.cpp), never inside the viewer:
// ZXing-C++ 1.4.0 as Debian builds it keeps its assertions, and its multi-code
// read aborts the whole process on some pictures. Plain C++, no Qt, so the child
// starts quickly.
namespace barcodes {

// One code found: ZXing's own format flag (0 for none), the decoded text
// (UTF-8), ZXing's explanation when it could not decode, and the four corners.
struct ScanHit {
    int id = 0;  // the search's number for the code: found again, it keeps it
    int format = 0;
    bool valid = false;
    std::string text;
    std::string error;
    std::array<int, 8> corners{};  // x0 y0 x1 y1 x2 y2 x3 y3
    // The outline the library read the code over, before it was widened to the
    // whole code (a linear code's band of lines), and its area in pixels.
    std::array<int, 8> readCorners{};
    double readArea = 0;
};

// A picture as the child sees it: 32-bit pixels in memory order B, G, R, A.
struct PixelView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
};

// How each of the seventeen format families is read when the one all-formats
// read cannot be trusted: 'M' all codes of the family, 'S' one code of the
// family (ZXing's single read, which does not abort), '-' not at all.
constexpr int kFormatFamilies = 17;  // ZXing's flags 1 << 0 .. 1 << 16

// When a search stops reading: a negative time is none. Checked before each row
// a linear code is read along and between the search's other steps.
class SearchDeadline {
public:
    explicit SearchDeadline(long long milliseconds = -1);
    bool passed() const;
    // When its time runs out (of no meaning without a limit).
    std::chrono::steady_clock::time_point endsAt() const { return end_; }
    // Ends it now, whatever its time.
    void end() { ended_ = true; }

private:
    std::chrono::steady_clock::time_point end_;
    bool none_;
    std::atomic<bool> ended_{false};
};

// The line a search stopped by its deadline writes, after the codes it found.
constexpr const char* kStoppedLine = "T";

#ifdef __SANITIZE_ADDRESS__
// The sanitizer build's child ends with this code on a sanitizer's report (a
// library abort or a crash stays a crash, as in the normal build), and keeps to
// the memory the viewer allows it by its resident memory: its shadow memory
// takes terabytes of address space, which rules out the usual limit.
constexpr int kSanitizerReportExitCode = 86;
constexpr const char* kChildAddressSanitizerOptions =
    "detect_leaks=0:abort_on_error=0:exitcode=86:hard_rss_limit_mb=6144:handle_segv=0:"
    "handle_sigbus=0:handle_sigfpe=0";
constexpr const char* kChildUndefinedSanitizerOptions = "print_stacktrace=1:exitcode=86";
static_assert(std::string_view(kChildAddressSanitizerOptions).find("exitcode=86") !=
                  std::string_view::npos &&
              std::string_view(kChildUndefinedSanitizerOptions).find("exitcode=86") !=
                  std::string_view::npos);
#endif

struct GreyPicture;

// The parts of a picture searched again may together cover its size divided by
// this, and four times each code found; second looks at marks as much again.
constexpr int kSearchBudgetDivisor = 3;

// Every code of `formats` (ZXing's flags, 0 for all) in the picture (as
// greyPicture makes it), each given to `found` as soon as it is found (again
// when more of it is found). With `everyCode`, two-dimensional codes are read
// with ZXing's multi-code read, else its single read (which does not abort).
// The found codes are painted out of a copy and what is left searched again, so
// that codes the library misses beside others are found too, as far as the
// budget `budgetDivisor` sets goes (kSearchBudgetDivisor). False when the
// deadline stopped it.
bool searchPicture(const GreyPicture& picture, int formats, bool everyCode,
                   const SearchDeadline& deadline, const std::function<void(const ScanHit&)>& found,
                   int budgetDivisor = kSearchBudgetDivisor);

// Searches family by family as `plan` says (one character per family), writing a
// "F <family>" line before each family and each code's line as soon as it is
// found, so whoever reads the output knows how far a run got if it dies; at the
// deadline it writes kStoppedLine and stops. Each line is written whole under
// `lines`, which whoever ends the program early takes first.
void scanByFamily(const GreyPicture& picture, const std::string& plan,
                  const SearchDeadline& deadline, std::ostream& out, std::mutex& lines);

// One code as one line of text and back (false when the line is no code line).
void writeHit(std::ostream& out, const ScanHit& hit);
bool parseHit(const std::string& line, ScanHit& hit);

}  // namespace barcodes
