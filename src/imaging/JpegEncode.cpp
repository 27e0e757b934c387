// JPEG written straight from our pixels by libjpeg-turbo, set up as
// GraphicsMagick sets it up for our pictures (quality 75, 2x2 chroma
// subsampling, optimised Huffman tables, a JFIF header of 72 dots per inch), so
// the file is the very one it writes, without its 16-bit copy of the picture.
// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "imaging/DirectCodecs.h"
#include "imaging/PictureMemory.h"

namespace imaging {

namespace {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}

// The compression with everything it allocates; long-jumps land in `run`,
// which then only reports failure.
struct Compression {
    jpeg_compress_struct info{};
    ErrorJump error{};
    unsigned char* output = nullptr;
    unsigned long size = 0;
    ~Compression() {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
};

bool run(Compression& c, const QImage& argb) {
    if (setjmp(c.error.jump)) return false;
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, &c.output, &c.size);
    c.info.image_width = JDIMENSION(argb.width());
    c.info.image_height = JDIMENSION(argb.height());
    c.info.input_components = 4;
    c.info.in_color_space = JCS_EXT_BGRA;  // our bytes on little-endian machines
    jpeg_set_defaults(&c.info);
    c.info.density_unit = 1;
    c.info.X_density = 72;
    c.info.Y_density = 72;
    jpeg_set_quality(&c.info, 75, TRUE);
    c.info.optimize_coding = TRUE;
    jpeg_start_compress(&c.info, TRUE);
    const uchar* bits = argb.constBits();
    const qsizetype stride = argb.bytesPerLine();
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bits + stride * qsizetype(c.info.next_scanline));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

}  // namespace

QByteArray encodeJpegDirect(const QImage& picture) {
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    const QImage argb = asArgb32(picture);
    Compression c;
    c.info.err = jpeg_std_error(&c.error.manager);
    c.error.manager.error_exit = jumpOnError;
    c.error.manager.emit_message = ignoreMessage;
    if (!run(c, argb)) throw std::runtime_error("The JPEG file could not be made.");
    return QByteArray(reinterpret_cast<const char*>(c.output), qsizetype(c.size));
}

}  // namespace imaging
