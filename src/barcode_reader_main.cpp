// vexlo-barcode-reader: the barcode reader's child program. The viewer runs it
// (imaging/ChildProgram) so that a library abort ends this process, not the viewer.
//
//   vexlo-barcode-reader PIXELS WIDTH HEIGHT ROWBYTES all|PLAN [invert] [limit=MS]
//
// PIXELS holds HEIGHT rows of ROWBYTES bytes, 32-bit pixels B, G, R, A. "all"
// searches every format at once, a PLAN (see barcodes::scanByFamily) family by
// family; each code is printed as soon as it is found, so none is lost when the
// run is ended, and "T" when the search stopped at its time limit, then "E".
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "barcodes/BarcodeScan.h"
#include "barcodes/SearchAreas.h"

#ifdef __SANITIZE_ADDRESS__
// Run by the sanitizer build's tests, with none of their environment: the
// viewer turns this program's sanitizer report into a failure of its own.
extern "C" const char* __asan_default_options() {
    return barcodes::kChildAddressSanitizerOptions;
}
extern "C" const char* __ubsan_default_options() {
    return barcodes::kChildUndefinedSanitizerOptions;
}
#endif

namespace {

// How long past its time limit a search may go on: long enough for the rows it
// reads to stop and the codes of the rows read to be put together.
constexpr long long kOverrunMs = 800;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    barcodes::PixelView picture;
    picture.width = std::atoi(argv[2]);
    picture.height = std::atoi(argv[3]);
    picture.rowBytes = std::atoi(argv[4]);
    const std::string mode = argv[5];
    bool invert = false;
    long long limitMs = -1;
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "invert")
            invert = true;
        else if (option.rfind("limit=", 0) == 0)
            limitMs = std::atoll(option.c_str() + 6);
    }
    if (picture.width <= 0 || picture.height <= 0 || picture.rowBytes < 4 * picture.width) return 2;

    const int file = ::open(argv[1], O_RDONLY);
    if (file < 0) return 3;
    struct stat info {};
    const size_t needed = size_t(picture.rowBytes) * size_t(picture.height);
    if (::fstat(file, &info) != 0 || size_t(info.st_size) < needed) return 3;
    void* mapped = ::mmap(nullptr, needed, PROT_READ, MAP_PRIVATE, file, 0);
    ::close(file);
    if (mapped == MAP_FAILED) return 3;
    picture.data = static_cast<const std::uint8_t*>(mapped);

    // The time limit counts from here: the grey copy of a large picture takes
    // a while, and the watchdog below waits for the deadline's own end.
    const barcodes::SearchDeadline deadline(limitMs);
    // The search works on a grey copy: the pixels handed over go at once, so a
    // large picture's search holds a quarter of its memory less.
    const barcodes::GreyPicture grey = barcodes::greyPicture(picture, invert);
    ::munmap(mapped, needed);

    // The search runs on a thread of its own, so that this one can end the
    // program at the time limit, a little after it, whatever the library is
    // doing then (one read of a large picture may take seconds, and cannot be
    // stopped): the codes found so far are printed already, each line whole.
    std::mutex lines;
    std::condition_variable ended;
    bool done = false;
    std::thread search([&] {
        if (mode == "all") {
            const bool whole = barcodes::searchPicture(
                grey, 0, true, deadline, [&lines](const barcodes::ScanHit& hit) {
                    const std::lock_guard<std::mutex> line(lines);
                    barcodes::writeHit(std::cout, hit);
                    std::cout << std::flush;
                });
            if (!whole) {
                const std::lock_guard<std::mutex> line(lines);
                std::cout << barcodes::kStoppedLine << '\n';
            }
        } else {
            barcodes::scanByFamily(grey, mode, deadline, std::cout, lines);
        }
        const std::lock_guard<std::mutex> line(lines);
        done = true;
        ended.notify_one();
    });
    std::unique_lock<std::mutex> line(lines);
    if (limitMs < 0) {
        ended.wait(line, [&] { return done; });
    } else if (!ended.wait_until(line, deadline.endsAt() + std::chrono::milliseconds(kOverrunMs),
                                 [&] { return done; })) {
        std::cout << barcodes::kStoppedLine << "\nE" << std::endl;
        std::_Exit(0);
    }
    line.unlock();
    search.join();
    std::cout << "E" << std::endl;
    return 0;
}
