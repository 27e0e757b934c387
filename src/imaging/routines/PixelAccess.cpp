/*
 * Allocates pictures and byte planes with their contents unset, hinting to Linux, before they are
 * filled, that huge pages may back them.
 */
#include "imaging/routines/PixelAccess.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imaging::routines {

void adviseHugePages(void* data, size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // Rounds the start up and the end down to 2 MiB, so neighbouring memory is left out: bytes 1
    // to 4 MiB give 2 to 4.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

QImage newPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    // An empty size also gives a null picture, so it throws too.
    if (picture.isNull()) throw std::bad_alloc();
    adviseHugePages(picture.bits(), size_t(picture.sizeInBytes()));
    return picture;
}

std::unique_ptr<uint8_t[]> newPlane(size_t size) {
    // Not zeroed: write each byte before reading it.
    std::unique_ptr<uint8_t[]> plane(new uint8_t[size]);
    adviseHugePages(plane.get(), size);
    return plane;
}

}  // namespace imaging::routines
