#include "imaging/MagickBridge.h"

#include "imaging/MagickSafety.h"

#include <QByteArray>
#include <algorithm>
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
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) != 255) return true;
    }
    return false;
}

namespace {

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
    const bool alpha = argb.hasAlphaChannel() && hasTransparency(argb);
    const unsigned w = unsigned(argb.width()), h = unsigned(argb.height());

    Magick::Image image(Magick::Geometry(w, h), Magick::Color(0, 0, 0, 0));
    image.type(Magick::TrueColorType);
    image.matte(alpha);
    // One region for the whole picture: a pointer straight into GraphicsMagick's
    // pixel cache, filled in parallel and handed back with one sync.
    Magick::PixelPacket* pixels = image.setPixels(0, 0, w, h);
    if (!pixels) throw std::bad_alloc();
    forEachRowBand(int(h), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            Magick::PixelPacket* out = pixels + size_t(y) * w;
            for (unsigned x = 0; x < w; ++x) {
                const QRgb c = in[x];
                out[x].red = ScaleCharToQuantum(qRed(c));
                out[x].green = ScaleCharToQuantum(qGreen(c));
                out[x].blue = ScaleCharToQuantum(qBlue(c));
                out[x].opacity = alpha ? ScaleCharToQuantum(255 - qAlpha(c)) : 0;
            }
        }
    });
    image.syncPixels();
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
