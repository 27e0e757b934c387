// JPEG through TurboJPEG into our picture. GraphicsMagick reads JPEG with the
// same libjpeg-turbo and its defaults (accurate integer DCT, smooth chroma
// upsampling), so the colour conversion into BGRA gives the same bytes it ends
// with after its 16-bit round trip.
// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
// clang-format on
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <memory>
#include <thread>

#include "imaging/DirectCodecs.h"
#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"

namespace imaging {

namespace {
struct TurboHandle {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// libjpeg's errors and warnings both end a decode, as TJFLAG_STOPONWARNING
// does for TurboJPEG.
struct StopOnTrouble {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void stopOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<StopOnTrouble*>(info->err)->jump, 1);
}

void stopOnWarning(j_common_ptr info, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<StopOnTrouble*>(info->err)->jump, 1);
}

// Decodes rows [first, last) of a baseline picture into `bits`; false for a
// progressive file or any trouble. The rows above are
// entropy-decoded and skipped (a JPEG without restart markers can only be read
// from its start); the last band reads on to the end of the file, so that
// damage after the last row is noticed as when the whole picture is decoded.
// Plain C inside: nothing with a destructor may lie between setjmp and longjmp.
bool decodeRows(const QByteArray& bytes, uchar* bits, qsizetype stride, int first, int last,
                bool finish) {
    jpeg_decompress_struct decoder;
    StopOnTrouble trouble;
    decoder.err = jpeg_std_error(&trouble.manager);
    trouble.manager.error_exit = stopOnError;
    trouble.manager.emit_message = stopOnWarning;
    if (setjmp(trouble.jump)) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&decoder, TRUE);
    if (decoder.progressive_mode) {  // every band would decode every scan
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    decoder.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&decoder);
    if (first > 0) jpeg_skip_scanlines(&decoder, JDIMENSION(first));
    constexpr int kRowsAtOnce = 16;
    JSAMPROW rows[kRowsAtOnce];
    while (int(decoder.output_scanline) < last) {
        const int at = int(decoder.output_scanline);
        const int count = std::min(kRowsAtOnce, last - at);
        for (int i = 0; i < count; ++i) rows[i] = bits + qsizetype(at + i) * stride;
        jpeg_read_scanlines(&decoder, rows, JDIMENSION(count));
    }
    if (finish) {
        jpeg_finish_decompress(&decoder);
    } else {
        jpeg_abort_decompress(&decoder);
    }
    jpeg_destroy_decompress(&decoder);
    return true;
}

}  // namespace

std::optional<QImage> decodeJpegInBands(const QByteArray& bytes, int bands) {
    std::unique_ptr<void, TurboHandle> handle(tjInitDecompress());
    if (!handle) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colourSpace) != 0)
        return std::nullopt;
    if (colourSpace != TJCS_RGB && colourSpace != TJCS_YCbCr && colourSpace != TJCS_GRAY)
        return std::nullopt;
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPicturePixels)
        return std::nullopt;

    bands = std::clamp(bands, 1, height);
    QImage picture = newPicture(QSize(width, height));
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    std::atomic<bool> failed{false};
    parallelFor(
        bands,
        [&](int begin, int end) {
            for (int band = begin; band < end; ++band) {
                const int first = int(int64_t(height) * band / bands);
                const int last = int(int64_t(height) * (band + 1) / bands);
                if (!decodeRows(bytes, bits, stride, first, last, band == bands - 1)) failed = true;
            }
        },
        1);
    if (failed) return std::nullopt;
    return picture;
}

std::optional<QImage> decodeJpegDirect(const QByteArray& bytes) {
    std::unique_ptr<void, TurboHandle> handle(tjInitDecompress());
    if (!handle) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling,
                            &colourSpace) != 0)
        return std::nullopt;
    // CMYK and YCCK take GraphicsMagick's own conversion to RGB.
    if (colourSpace != TJCS_RGB && colourSpace != TJCS_YCbCr && colourSpace != TJCS_GRAY)
        return std::nullopt;
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPicturePixels)
        return std::nullopt;

    // A large picture decodes in bands on several cores. Each band still reads
    // the file from its start, so this costs processor time, but the entropy
    // decoding it repeats is the cheaper part of a JPEG's decode.
    constexpr int64_t kWorthBands = 4'000'000;
    constexpr int kRowsPerBand = 256;
    const int bands = std::min<int>(int(std::max(1u, std::thread::hardware_concurrency())),
                                    height / kRowsPerBand);
    if (int64_t(width) * height >= kWorthBands && bands > 1) {
        if (std::optional<QImage> banded = decodeJpegInBands(bytes, bands)) return banded;
    }

    QImage picture = newPicture(QSize(width, height));
    faultInOnAllCores(picture);  // TurboJPEG writes it on this thread alone
    // Any warning (a truncated file, bad data) declines: GraphicsMagick then
    // decides whether the picture is damaged, as it always has.
    const int flags = TJFLAG_STOPONWARNING;
    if (tjDecompress2(handle.get(), data, size, picture.bits(), width, int(picture.bytesPerLine()),
                      height, TJPF_BGRA, flags) != 0)
        return std::nullopt;
    return picture;
}

}  // namespace imaging
