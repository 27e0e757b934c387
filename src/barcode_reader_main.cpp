// vexlo-barcode-reader: the barcode reader's child program. The viewer runs it
// (imaging/ChildProgram) so that a library abort ends this process, not the viewer.
//
//   vexlo-barcode-reader PIXELS WIDTH HEIGHT ROWBYTES all|PLAN [invert]
//
// PIXELS holds HEIGHT rows of ROWBYTES bytes, 32-bit pixels B, G, R, A. "all"
// searches every format at once and prints the codes, then "E"; a PLAN (see
// barcodes::scanByFamily) searches family by family, printing as it goes, then "E".
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "barcodes/BarcodeScan.h"

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    barcodes::PixelView picture;
    picture.width = std::atoi(argv[2]);
    picture.height = std::atoi(argv[3]);
    picture.rowBytes = std::atoi(argv[4]);
    const std::string mode = argv[5];
    const bool invert = argc > 6 && std::string(argv[6]) == "invert";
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

    if (mode == "all") {
        barcodes::searchPicture(picture, invert, 0, true, [](const barcodes::ScanHit& hit) {
            barcodes::writeHit(std::cout, hit);
        });
    } else {
        barcodes::scanByFamily(picture, invert, mode, std::cout);
    }
    std::cout << "E" << std::endl;
    return 0;
}
