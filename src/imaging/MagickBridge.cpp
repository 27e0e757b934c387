#include "imaging/MagickBridge.h"

#include <QByteArray>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <mutex>
#include <stdexcept>

#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging {

void ensureMagickInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        returnFreedMemory();
        Magick::InitializeMagick(nullptr);
        installMagickSafeguards();
    });
}

namespace {

using MagickLib::PixelPacket;
using MagickLib::Quantum;

// 8 bits to GraphicsMagick's 16 and back, exact both ways for 8-bit values.
inline Quantum toQuantum(uint32_t v) {
    return Quantum(v * 257u);
}
inline uint32_t toByte(Quantum q) {
    return (uint32_t(q) + 128u) / 257u;
}

// One row of our pixels as GraphicsMagick's: B, G, R, A bytes become B, G, R,
// opacity samples of 16 bits (v * 257, opacity 0 for opaque). Our byte order
// matches GraphicsMagick's on little-endian machines, so pairing each byte
// with itself gives v * 257 directly.
void toPackets(const QRgb* in, PixelPacket* out, int w, bool alpha) {
#if defined(__SSE2__) && defined(MAGICK_PIXELS_BGRA) && QuantumDepth == 16
    // Bytes to flip: alpha becomes opacity (255 - a), or 0 without alpha.
    const __m128i flip = _mm_set1_epi32(int(0xFF000000u));
    const __m128i keepColour = _mm_set1_epi32(0x00FFFFFF);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        v = alpha ? _mm_xor_si128(v, flip) : _mm_and_si128(v, keepColour);
        auto* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(o, _mm_unpacklo_epi8(v, v));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi8(v, v));
    }
    for (; x < w; ++x) {
#else
    for (int x = 0; x < w; ++x) {
#endif
        const QRgb c = in[x];
        out[x].red = toQuantum((c >> 16) & 0xFF);
        out[x].green = toQuantum((c >> 8) & 0xFF);
        out[x].blue = toQuantum(c & 0xFF);
        // GraphicsMagick keeps opacity: 0 is opaque.
        out[x].opacity = alpha ? Quantum(MaxRGB - toQuantum(c >> 24)) : Quantum(0);
    }
}

// Colour spaces whose pixel cache holds plain red, green and blue (the grey and
// luma spaces keep their level in all three).
bool plainRgb(const Magick::Image& image) {
    using namespace MagickLib;  // the macro names the colour spaces unqualified
    const ColorspaceType space = image.colorSpace();
    return IsRGBColorspace(space) || space == sRGBColorspace;
}

}  // namespace

Magick::Image toMagick(const QImage& picture) {
    ensureMagickInitialised();
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    const QImage argb = asArgb32(picture);
    const bool alpha = argb.hasAlphaChannel() && hasTransparency(argb);
    const long w = argb.width(), h = argb.height();

    // An image without pixels of its own; its cache is then filled in place,
    // the rows split across the cores.
    std::unique_ptr<MagickLib::ImageInfo, decltype(&MagickLib::DestroyImageInfo)> info(
        MagickLib::CloneImageInfo(nullptr), MagickLib::DestroyImageInfo);
    MagickLib::Image* raw = MagickLib::AllocateImage(info.get());
    if (!raw) throw std::bad_alloc();
    Magick::Image image(raw);  // owns it from here on
    raw->columns = static_cast<unsigned long>(w);
    raw->rows = static_cast<unsigned long>(h);
    raw->matte = alpha ? MagickTrue : MagickFalse;
    raw->depth = 8;  // our samples are 8 bits: writers keep them so

    MagickExceptionInfo error;
    PixelPacket* pixels = MagickLib::SetImagePixelsEx(raw, 0, 0, w, h, &error.info);
    if (!pixels) {
        error.throwIfError();
        throw std::bad_alloc();
    }
    adviseHugePages(pixels, size_t(w) * size_t(h) * sizeof(PixelPacket));
    // A small picture is not worth waking threads for: it stays in one slice.
    parallelFor(
        int(h),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                toPackets(reinterpret_cast<const QRgb*>(argb.constScanLine(y)),
                          pixels + ptrdiff_t(y) * w, int(w), alpha);
        },
        rowsPerThread(int(w)));
    if (!MagickLib::SyncImagePixelsEx(raw, &error.info)) {
        error.throwIfError();
        throw std::runtime_error("The picture could not be handed to GraphicsMagick.");
    }
    return image;
}

QImage fromMagick(const Magick::Image& source) {
    ensureMagickInitialised();
    const unsigned w = source.columns(), h = source.rows();
    // GraphicsMagick gives back an empty image when an operation declines a
    // picture too small for it (Enhance needs 5 x 5 pixels, for one).
    if (w == 0 || h == 0) throw std::runtime_error("The picture is too small for this command.");
    if (!plainRgb(source)) {
        // CMYK, Lab and the like hold other quantities in the same fields.
        Magick::Image rgb(source);
        rgb.colorSpace(Magick::RGBColorspace);
        if (!plainRgb(rgb))
            throw std::runtime_error("The picture's colour space is not supported.");
        return fromMagick(rgb);
    }

    QImage picture = newPicture(QSize(int(w), int(h)));
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();

    const MagickLib::Image* raw = source.constImage();
    MagickExceptionInfo error;
    const PixelPacket* pixels = MagickLib::AcquireImagePixels(raw, 0, 0, w, h, &error.info);
    if (!pixels) {
        error.throwIfError();
        throw std::runtime_error("The image's pixels could not be read.");
    }
    const bool matte = raw->matte != MagickFalse;
    parallelFor(
        int(h),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const PixelPacket* in = pixels + ptrdiff_t(y) * w;
                auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
                for (unsigned x = 0; x < w; ++x) {
                    const uint32_t a = matte ? 255u - toByte(in[x].opacity) : 255u;
                    line[x] = (a << 24) | (toByte(in[x].red) << 16) | (toByte(in[x].green) << 8) |
                              toByte(in[x].blue);
                }
            }
        },
        rowsPerThread(int(w)));
    return picture;
}

}  // namespace imaging
