#include "imaging/MagickBridge.h"

#include <QByteArray>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging {

namespace {

// GraphicsMagick's own blocks (pixel caches, index channels, intermediate
// images) backed by huge pages where they are large: a 24 MP cache otherwise
// costs some fifty thousand page faults, each dear on a virtual machine, and
// an index channel added later is faulted in by one thread.
void* magickMalloc(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block) adviseHugePages(block, bytes);
    return block;
}
void* magickRealloc(void* old, size_t bytes) {
    void* block = std::realloc(old, bytes);
    if (block) adviseHugePages(block, bytes);
    return block;
}
void magickFree(void* block) {
    std::free(block);
}

}  // namespace

void ensureMagickInitialised() {
    static std::once_flag once;
    std::call_once(once, [] {
        returnFreedMemory();
        // Before initialising: every block must come from the same allocator.
        MagickLib::MagickAllocFunctions(magickFree, magickMalloc, magickRealloc);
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
// opacity samples of 16 bits (v * 257, opacity 255 - a, so 0 for opaque). Our
// byte order matches GraphicsMagick's on little-endian machines, so pairing
// each byte with itself gives v * 257 directly. Returns the row's pixels ANDed
// together: its alpha byte is 255 only when the whole row is opaque, so the
// conversion is also the scan for transparency.
QRgb toPackets(const QRgb* in, PixelPacket* out, int w) {
    QRgb all = 0xFFFFFFFFu;
#if defined(__SSE2__) && defined(MAGICK_PIXELS_BGRA) && QuantumDepth == 16
    const __m128i flip = _mm_set1_epi32(int(0xFF000000u));
    __m128i allV = _mm_set1_epi32(-1);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        allV = _mm_and_si128(allV, v);
        v = _mm_xor_si128(v, flip);
        auto* o = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(o, _mm_unpacklo_epi8(v, v));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi8(v, v));
    }
    alignas(16) QRgb lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), allV);
    all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
    for (; x < w; ++x) {
#else
    for (int x = 0; x < w; ++x) {
#endif
        const QRgb c = in[x];
        all &= c;
        out[x].red = toQuantum((c >> 16) & 0xFF);
        out[x].green = toQuantum((c >> 8) & 0xFF);
        out[x].blue = toQuantum(c & 0xFF);
        // GraphicsMagick keeps opacity: 0 is opaque.
        out[x].opacity = Quantum(MaxRGB - toQuantum(c >> 24));
    }
    return all;
}

// One row of GraphicsMagick's pixels as ours: each 16-bit sample back to the
// nearest 8-bit level, (q + 128) / 257, opacity back to alpha.
void fromPackets(const PixelPacket* in, QRgb* out, unsigned w, bool matte) {
    unsigned x = 0;
#if defined(__SSE2__) && defined(MAGICK_PIXELS_BGRA) && QuantumDepth == 16
    // (q + 128) / 257 without leaving 16 bits: q + 128 - ((q + 128) >> 8)
    // is q - (q >> 8) - bit 7 of q + 128, which stays below 65536.
    const auto level = [](__m128i q) {
        const __m128i carry = _mm_and_si128(_mm_srli_epi16(q, 7), _mm_set1_epi16(1));
        const __m128i down = _mm_add_epi16(_mm_srli_epi16(q, 8), carry);
        return _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(q, down), _mm_set1_epi16(128)), 8);
    };
    // Opacity to alpha is 255 - o, a flip of the byte; without a matte channel
    // every pixel is opaque.
    const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= w; x += 4) {
        const auto* i = reinterpret_cast<const __m128i*>(in + x);
        const __m128i bytes =
            _mm_packus_epi16(level(_mm_loadu_si128(i)), level(_mm_loadu_si128(i + 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         matte ? _mm_xor_si128(bytes, alphaByte) : _mm_or_si128(bytes, alphaByte));
    }
#endif
    for (; x < w; ++x) {
        const uint32_t a = matte ? 255u - toByte(in[x].opacity) : 255u;
        out[x] =
            (a << 24) | (toByte(in[x].red) << 16) | (toByte(in[x].green) << 8) | toByte(in[x].blue);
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
    raw->depth = 8;  // our samples are 8 bits: writers keep them so

    MagickExceptionInfo error;
    PixelPacket* pixels = MagickLib::SetImagePixelsEx(raw, 0, 0, w, h, &error.info);
    if (!pixels) {
        error.throwIfError();
        throw std::bad_alloc();
    }
    // Opacity is written for every pixel (0 where opaque, as without a matte
    // channel), so whether the picture has transparency is learnt on the way.
    std::atomic<bool> transparent{false};
    // A small picture is not worth waking threads for: it stays in one slice.
    parallelFor(
        int(h),
        [&](int y0, int y1) {
            QRgb all = 0xFFFFFFFFu;
            for (int y = y0; y < y1; ++y)
                all &= toPackets(reinterpret_cast<const QRgb*>(argb.constScanLine(y)),
                                 pixels + ptrdiff_t(y) * w, int(w));
            if (qAlpha(all) != 255) transparent = true;
        },
        rowsPerThread(int(w)));
    // A matte channel only when a pixel is not fully opaque.
    raw->matte = transparent ? MagickTrue : MagickFalse;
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
            for (int y = y0; y < y1; ++y)
                fromPackets(pixels + ptrdiff_t(y) * w, reinterpret_cast<QRgb*>(bits + y * stride),
                            w, matte);
        },
        rowsPerThread(int(w)));
    return picture;
}

}  // namespace imaging
