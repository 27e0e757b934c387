// PNG into our picture: most files through our own whole-buffer decode (see
// PngRows.cpp); interlaced ones, and those whose inflated data would be very
// large, row by row through libpng. Only lossless transforms are asked of
// libpng (palette and low bit depths expanded, grey spread to RGB, BGR order);
// no gamma or colour correction, as GraphicsMagick applies none. 16-bit
// samples are reduced here with GraphicsMagick's own rounding.
#include <png.h>

#include <QtGlobal>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/DirectCodecs.h"
#include "imaging/MagickSafety.h"
#include "imaging/PictureMemory.h"
#include "imaging/PngChunks.h"

namespace imaging {

namespace {

// Beyond this the inflated data is not held whole; libpng reads row by row.
constexpr size_t kMaxInflatedBytes = size_t(512) << 20;

struct Source {
    const png_byte* data;
    size_t size;
    size_t at = 0;
};

void readFromBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "Truncated PNG");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void ignoreWarning(png_structp, png_const_charp) {}

// A failure needs no words here: GraphicsMagick reads the file again and says.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// What a decode produces; lives outside the function that may long-jump.
struct Decode {
    QImage picture;
    std::vector<png_bytep> rows;
    std::vector<png_uint_16> wide;  // one row of 16-bit samples
};

inline uint32_t reduce16(png_uint_16 v) {
    return (uint32_t(v) + 128u) / 257u;
}

// One row of 16-bit big-endian BGRA samples (as libpng gives them with
// png_set_bgr; png_set_swap makes them native) into our pixels.
void reduceRow(const png_uint_16* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += 4)
        out[x] = (reduce16(in[3]) << 24) | (reduce16(in[2]) << 16) | (reduce16(in[1]) << 8) |
                 reduce16(in[0]);
}

// libpng reports errors by long-jumping back here; nothing in this function
// needs destroying, everything it fills lives in `decode`.
bool run(png_structp png, png_infop info, Decode& decode) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || int64_t(width) * height > kMaxPicturePixels) return false;
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // A transparent colour key outside a palette: GraphicsMagick's matching of
    // it is its own; it keeps such files.
    if (png_get_valid(png, info, PNG_INFO_tRNS) && colourType != PNG_COLOR_TYPE_PALETTE)
        return false;
    if (depth == 16 && interlaced) return false;

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (depth == 16) {
        png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_swap(png);
#endif
    } else {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    if (interlaced) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * (depth == 16 ? 8 : 4)) return false;

    decode.picture = newPicture(QSize(int(width), int(height)));
    uchar* bits = decode.picture.bits();
    const qsizetype stride = decode.picture.bytesPerLine();
    if (depth == 16) {
        decode.wide.resize(size_t(width) * 4);
        auto* row = reinterpret_cast<png_bytep>(decode.wide.data());
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row, nullptr);
            reduceRow(decode.wide.data(), reinterpret_cast<QRgb*>(bits + stride * y), int(width));
        }
    } else {
        decode.rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) decode.rows[y] = bits + stride * y;
        png_read_image(png, decode.rows.data());
    }
    png_read_end(png, nullptr);
    return true;
}

std::optional<QImage> decodeWithLibpng(const QByteArray& bytes) {
    Source source{reinterpret_cast<const png_byte*>(bytes.constData()), size_t(bytes.size())};
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &source, readFromBytes);
    Decode decode;
    bool ok = false;
    try {
        ok = run(png, info, decode);
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return std::nullopt;
    return std::move(decode.picture);
}

}  // namespace

std::optional<QImage> decodePngDirect(const QByteArray& bytes) {
#if Q_BYTE_ORDER != Q_LITTLE_ENDIAN
    return std::nullopt;  // our pixel bytes are taken to be B, G, R, A
#endif
    const std::optional<PngLayout> layout = readPngLayout(bytes);
    if (!layout) return std::nullopt;
    if (layout->interlaced || (layout->rowBytes() + 1) * layout->height > kMaxInflatedBytes)
        return decodeWithLibpng(bytes);
    return decodePngRows(bytes, *layout);
}

}  // namespace imaging
