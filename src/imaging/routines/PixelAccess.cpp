#include "imaging/routines/PixelAccess.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace imaging::routines {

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

QImage newPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    adviseHugePages(picture.bits(), size_t(picture.sizeInBytes()));
    return picture;
}

std::unique_ptr<uint8_t[]> newPlane(size_t size) {
    std::unique_ptr<uint8_t[]> plane(new uint8_t[size]);
    adviseHugePages(plane.get(), size);
    return plane;
}

void parallelRows(int height, int width, const std::function<void(int, int)>& work) {
    if (height <= 0) return;
    // Small pictures are not worth a thread: about a megapixel per band.
    const int64_t pixels = int64_t(height) * std::max(width, 1);
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int bands = int(std::clamp<int64_t>(pixels / (1 << 20), 1, std::min(hardware, 8)));
    if (bands == 1) {
        work(0, height);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    auto band = [&](int i) {
        try {
            work(int(int64_t(height) * i / bands), int(int64_t(height) * (i + 1) / bands));
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(bands - 1));
    try {
        for (int i = 1; i < bands; ++i) threads.emplace_back(band, i);
    } catch (...) {
        // No more threads to be had: the remaining bands run here.
        for (int i = int(threads.size()) + 1; i < bands; ++i) band(i);
    }
    band(0);
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace imaging::routines
