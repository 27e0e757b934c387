/*
 * Splits a range of items over threads and makes the ARGB32 pictures that effects read and write.
 * The channel tables show the path: the source is converted, a result allocated, its bits taken
 * once, and bands of rows filled side by side. Bands never overlap, so the pixel loop takes no
 * lock. An exception in a band reaches the caller after every thread has ended.
 */
#include "imaging/effects/Parallel.h"

#include "imaging/LargeAllocations.h"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace imaging::effects {

void parallelFor(int count, const std::function<void(int, int)>& work, int minimumPerSlice) {
    if (count <= 0) return;
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // Rounds down, so slices get at least the minimum: 100 items at 30 each make 3 slices if the
    // cores allow.
    const int slices = std::clamp(count / std::max(1, minimumPerSlice), 1, cores);
    if (slices == 1) {
        work(0, count);
        return;
    }
    std::vector<std::thread> threads;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(slices));
    threads.reserve(size_t(slices - 1));
    auto run = [&](int slice) {
        // 64 bits keep the product from overflowing; 100 items in 3 slices give 0-33, 33-66 and
        // 66-100, without gaps.
        const int begin = int(int64_t(count) * slice / slices);
        const int end = int(int64_t(count) * (slice + 1) / slices);
        try {
            work(begin, end);
        } catch (...) {
            // An exception leaving a thread would end the program, so each slice stores its own in
            // its own slot.
            errors[size_t(slice)] = std::current_exception();
        }
    };
    for (int s = 1; s < slices; ++s) threads.emplace_back(run, s);
    run(0);
    for (auto& t : threads) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

QImage asArgb32(const QImage& picture) {
    if (picture.format() == QImage::Format_ARGB32) return picture;
    QImage converted = picture.convertToFormat(QImage::Format_ARGB32);
    // Null from a picture that was not null means the conversion found no memory; a null input
    // stays null.
    if (converted.isNull() && !picture.isNull()) throw std::bad_alloc();
    return converted;
}

QImage newPicture(QSize size) {
    keepLargeAllocationsForReuse();
    QImage picture(size, QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    return picture;
}

QImage applyChannelTables(const QImage& picture, const uint8_t* red, const uint8_t* green,
                          const uint8_t* blue) {
    const QImage src = asArgb32(picture);
    QImage out = newPicture(src.size());
    const int w = src.width();
    uchar* outBits = out.bits();  // detach once, before the threads start
    const qsizetype outStride = out.bytesPerLine();
    parallelFor(src.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
            for (int x = 0; x < w; ++x) {
                const QRgb p = in[x];
                o[x] = (p & 0xFF000000u) | (uint32_t(red[(p >> 16) & 0xFF]) << 16) |
                       (uint32_t(green[(p >> 8) & 0xFF]) << 8) | blue[p & 0xFF];
            }
        }
    });
    return out;
}

}  // namespace imaging::effects
