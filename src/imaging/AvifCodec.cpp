/*
 * Converts between AVIF bytes and 32-bit ARGB pictures in memory, touching no files. Decoding runs
 * libavif's fixed sequence (set the input, parse, take the next image) and then converts YUV to
 * RGB straight into the QImage's own buffer. Encoding goes the other way, from RGB to a YUV image
 * and through the encoder to a byte array. Smart pointers own the libavif objects, so a throw at
 * any step frees them.
 */
#include "imaging/AvifCodec.h"

#include <avif/avif.h>

#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <memory>

#include "imaging/MagickBridge.h"
#include "imaging/MagickSafety.h"
#include "imaging/PixelAccess.h"

namespace imaging {

namespace {

// Speed 0 (slowest) .. 10 (fastest); 8 keeps a 24-megapixel picture to seconds.
constexpr int kEncoderSpeed = 8;
// Quantizers 0 (lossless) .. 63: a high-quality range for a picture editor.
constexpr int kMinQuantizer = 0;
constexpr int kMaxQuantizer = 20;

struct DecoderDeleter {
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};
struct EncoderDeleter {
    void operator()(avifEncoder* e) const { avifEncoderDestroy(e); }
};
struct ImageDeleter {
    void operator()(avifImage* i) const { avifImageDestroy(i); }
};

// QImage::Format_ARGB32 as bytes in memory.
constexpr avifRGBFormat kArgb32Layout =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;

// idealThreadCount can return -1 when the number of cores is unknown; libavif then gets one
// thread.
int threadCount() {
    return std::max(1, QThread::idealThreadCount());
}

// Joins the general result text and the codec's own detail, as in "result (detail)". The
// diagnostics live inside the decoder or encoder, which must still exist when this is called.
[[noreturn]] void fail(avifResult result, const avifDiagnostics& diag) {
    QString message = QString::fromLatin1(avifResultToString(result));
    const QString detail = QString::fromLatin1(diag.error).trimmed();
    if (!detail.isEmpty()) message += QStringLiteral(" (") + detail + QStringLiteral(")");
    throw AvifCodecError(message);
}

}  // namespace

QImage decodeAvif(const QByteArray& bytes) {
    std::unique_ptr<avifDecoder, DecoderDeleter> decoder(avifDecoderCreate());
    if (!decoder) throw std::bad_alloc();
    decoder->maxThreads = threadCount();
    // Capped before the cast, so that a larger pixel limit cannot wrap round to a small one.
    decoder->imageSizeLimit = uint32_t(std::min<int64_t>(kMaxPicturePixels, UINT32_MAX));
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;

    // libavif reads from this memory without copying it, so `bytes` has to outlive the decoder.
    avifResult result = avifDecoderSetIOMemory(
        decoder.get(), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    if (result != AVIF_RESULT_OK) fail(result, decoder->diag);
    result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) fail(result, decoder->diag);
    result = avifDecoderNextImage(decoder.get());  // the first picture; later ones are not read
    if (result == AVIF_RESULT_NO_IMAGES_REMAINING) return QImage();
    if (result != AVIF_RESULT_OK) fail(result, decoder->diag);

    const avifImage* image = decoder->image;
    QImage picture(int(image->width), int(image->height), QImage::Format_ARGB32);
    if (picture.isNull()) throw std::bad_alloc();
    avifRGBImage rgb;
    // The defaults take size and depth from the image and overwrite the whole struct, so our
    // layout and 8-bit depth must be set afterwards. A 10-bit file is thus reduced to 8 bits here.
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = kArgb32Layout;
    rgb.depth = 8;
    rgb.pixels = picture.bits();
    rgb.rowBytes = uint32_t(picture.bytesPerLine());
    result = avifImageYUVToRGB(image, &rgb);
    if (result != AVIF_RESULT_OK) fail(result, decoder->diag);
    return picture;
}

QByteArray encodeAvif(const QImage& input) {
    const QImage picture = asArgb32(input);
    std::unique_ptr<avifImage, ImageDeleter> image(avifImageCreate(
        uint32_t(picture.width()), uint32_t(picture.height()), 8, AVIF_PIXEL_FORMAT_YUV444));
    if (!image) throw std::bad_alloc();
    image->yuvRange = AVIF_RANGE_FULL;

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.format = kArgb32Layout;
    rgb.depth = 8;
    // An opaque picture gets no alpha plane at all, which keeps the file smaller.
    rgb.ignoreAlpha = hasTransparency(picture) ? AVIF_FALSE : AVIF_TRUE;
    rgb.pixels = const_cast<uint8_t*>(picture.constBits());  // only read
    rgb.rowBytes = uint32_t(picture.bytesPerLine());
    avifResult result = avifImageRGBToYUV(image.get(), &rgb);
    // No encoder exists yet, so there are no diagnostics to add to the message.
    if (result != AVIF_RESULT_OK)
        throw AvifCodecError(QString::fromLatin1(avifResultToString(result)));

    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder) throw std::bad_alloc();
    encoder->maxThreads = threadCount();
    encoder->speed = kEncoderSpeed;
    encoder->minQuantizer = kMinQuantizer;
    encoder->maxQuantizer = kMaxQuantizer;
    // Only colour may lose detail; alpha is stored exactly.
    encoder->minQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    encoder->autoTiling = AVIF_TRUE;

    result = avifEncoderAddImage(encoder.get(), image.get(), 1, AVIF_ADD_IMAGE_FLAG_SINGLE);
    if (result != AVIF_RESULT_OK) fail(result, encoder->diag);
    avifRWData output = AVIF_DATA_EMPTY;
    result = avifEncoderFinish(encoder.get(), &output);
    if (result != AVIF_RESULT_OK) {
        avifRWDataFree(&output);
        fail(result, encoder->diag);
    }
    // The constructor copies the data, so libavif's buffer can be freed right after.
    QByteArray bytes(reinterpret_cast<const char*>(output.data), qsizetype(output.size));
    avifRWDataFree(&output);
    return bytes;
}

}  // namespace imaging
