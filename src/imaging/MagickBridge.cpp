#include "imaging/MagickBridge.h"

#include "imaging/MagickSafety.h"

#include <QByteArray>
#include <mutex>
#include <stdexcept>

namespace imaging {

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

Magick::Image toMagick(const QImage& picture) {
    ensureMagickInitialised();
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    const QImage argb = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
    // QImage lines may be padded; GraphicsMagick wants them packed. ARGB32 lines
    // are 4*width bytes, which is already packed.
    const bool alpha = argb.hasAlphaChannel() && hasTransparency(argb);
    // Format_ARGB32 in memory is B, G, R, A on little-endian machines.
    Magick::Image image(argb.width(), argb.height(), alpha ? "BGRA" : "BGRP", Magick::CharPixel,
                        argb.constBits());
    image.matte(alpha);
    return image;
}

QImage fromMagick(const Magick::Image& source) {
    ensureMagickInitialised();
    Magick::Image image(source);
    const unsigned w = image.columns(), h = image.rows();
    if (w == 0 || h == 0) throw std::runtime_error("The image has no pixels.");
    QImage picture(int(w), int(h), QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    image.write(0, 0, w, h, image.matte() ? "BGRA" : "BGRP", Magick::CharPixel, picture.bits());
    if (!image.matte()) {
        // 'P' leaves padding bytes: make every pixel opaque.
        for (unsigned y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
            for (unsigned x = 0; x < w; ++x) line[x] |= 0xFF000000u;
        }
    }
    return picture;
}

}  // namespace imaging
