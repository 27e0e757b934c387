#include "imaging/PictureMemory.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

#include "imaging/Parallel.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imaging {

// Asks the kernel to back the whole 2 MB pages of a block not yet touched with
// huge pages. Only a hint: harmless where huge pages are not available.
void adviseHugePages(void* data, size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

QImage asArgb32(const QImage& picture) {
    if (picture.format() == QImage::Format_ARGB32) return picture;
    QImage converted = picture.convertToFormat(QImage::Format_ARGB32);
    if (converted.isNull() && !picture.isNull()) throw std::bad_alloc();
    return converted;
}

QImage newPicture(QSize size) {
    returnFreedMemory();
    QImage picture(size, QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    adviseHugePages(picture.bits(), size_t(picture.sizeInBytes()));
    return picture;
}

void faultInOnAllCores(QImage& picture) {
    constexpr size_t kWorthIt = size_t(16) << 20;
    const size_t bytes = size_t(picture.sizeInBytes());
    if (bytes < kWorthIt) return;
    uchar* data = picture.bits();
    constexpr size_t kBlock = size_t(2) << 20;
    constexpr size_t kPage = 4096;
    parallelFor(
        int((bytes + kBlock - 1) / kBlock),
        [data, bytes](int first, int last) {
            const size_t end = std::min(bytes, size_t(last) * kBlock);
            for (size_t at = size_t(first) * kBlock; at < end; at += kPage)
                *static_cast<volatile uchar*>(data + at) = 0;
        },
        1);
}

void returnFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Fixed limits: by default the C library raises its mapping threshold
        // after each large release, after which picture-sized blocks come from
        // the heap and their pages stay with the program once freed.
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
    });
}

}  // namespace imaging
