#include "imaging/MagickBridge.h"

#include "imaging/MagickSafety.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace imaging {

// GraphicsMagick's sample macros name its C types unqualified.
using namespace MagickLib;

void ensureMagickInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        installMagickSafeguards();
    });
}

bool hasTransparency(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb all = 0xFFFFFFFFu;  // a whole row at a time, so the loop vectorises
        for (int x = 0; x < picture.width(); ++x) all &= line[x];
        if (qAlpha(all) != 255) return true;
    }
    return false;
}

namespace {

// Large fresh buffers cost a page fault per 4 KiB page on first touch; asking for
// huge pages makes that one fault per 2 MiB. Only a hint: harmless if refused.
void adviseHugePages(void* start, size_t bytes) {
#ifdef __linux__
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

// Runs work(firstRow, endRow) over bands of rows on all cores. The work must only
// touch memory of its own rows.
void forEachRowBand(int rows, const std::function<void(int, int)>& work) {
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
    const int bands = std::min(threads, std::max(1, rows / 64));
    if (bands <= 1) {
        work(0, rows);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(bands - 1));
    const int step = (rows + bands - 1) / bands;
    for (int b = 1; b < bands; ++b)
        pool.emplace_back(work, std::min(rows, b * step), std::min(rows, (b + 1) * step));
    work(0, std::min(rows, step));
    for (std::thread& t : pool) t.join();
}

}  // namespace

Magick::Image toMagick(const QImage& picture) {
    ensureMagickInitialised();
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    const QImage argb = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
    const unsigned w = unsigned(argb.width()), h = unsigned(argb.height());

    // A bare image whose pixel cache is filled in place: one region for the whole
    // picture is a pointer straight into the cache, written in parallel and
    // handed back with one sync. (Magick++'s size-and-colour constructor would
    // first paint every pixel through the "xc:" reader.)
    MagickLib::Image* raw = AllocateImage(nullptr);
    if (!raw) throw std::bad_alloc();
    Magick::Image image(raw);  // owns it from here
    raw->columns = w;
    raw->rows = h;
    PixelPacket* pixels = SetImagePixels(raw, 0, 0, w, h);
    if (!pixels) {
        const char* reason = raw->exception.reason;
        throw std::runtime_error(reason ? reason : "No memory for the picture.");
    }
    adviseHugePages(pixels, size_t(w) * h * sizeof(PixelPacket));
    // Opacity is written for every pixel (0 where opaque); whether the picture
    // needs a matte channel at all is found on the same pass.
    std::atomic<bool> transparent{false};
    forEachRowBand(int(h), [&](int first, int end) {
        QRgb all = 0xFFFFFFFFu;
        for (int y = first; y < end; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            PixelPacket* out = pixels + size_t(y) * w;
            for (unsigned x = 0; x < w; ++x) {
                const QRgb c = in[x];
                all &= c;
                out[x].red = ScaleCharToQuantum(qRed(c));
                out[x].green = ScaleCharToQuantum(qGreen(c));
                out[x].blue = ScaleCharToQuantum(qBlue(c));
                out[x].opacity = ScaleCharToQuantum(255 - qAlpha(c));
            }
        }
        if (qAlpha(all) != 255) transparent = true;
    });
    raw->matte = transparent ? MagickTrue : MagickFalse;
    if (!SyncImagePixels(raw)) throw std::runtime_error("The picture could not be stored.");
    return image;
}

QImage fromMagick(const Magick::Image& source) {
    ensureMagickInitialised();
    Magick::Image image(source);
    const unsigned w = image.columns(), h = image.rows();
    if (w == 0 || h == 0) throw std::runtime_error("The image has no pixels.");
    // CMYK, Lab and the like hold other quantities in the same fields.
    if (!IsRGBCompatibleColorspace(image.constImage()->colorspace))
        image.colorSpace(Magick::RGBColorspace);
    QImage picture(int(w), int(h), QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    adviseHugePages(picture.bits(), size_t(picture.sizeInBytes()));
    const bool alpha = image.matte();
    const Magick::PixelPacket* pixels = image.getConstPixels(0, 0, w, h);
    if (!pixels) throw std::runtime_error("The image's pixels cannot be read.");
    forEachRowBand(int(h), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const Magick::PixelPacket* in = pixels + size_t(y) * w;
            auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (unsigned x = 0; x < w; ++x) {
                const int a = alpha ? 255 - ScaleQuantumToChar(in[x].opacity) : 255;
                out[x] = qRgba(ScaleQuantumToChar(in[x].red), ScaleQuantumToChar(in[x].green),
                               ScaleQuantumToChar(in[x].blue), a);
            }
        }
    });
    return picture;
}

}  // namespace imaging
