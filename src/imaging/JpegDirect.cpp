// JPEG through TurboJPEG into our picture. GraphicsMagick reads JPEG with the
// same libjpeg-turbo and its defaults (accurate integer DCT, smooth chroma
// upsampling), so the colour conversion into BGRA gives the same bytes it ends
// with after its 16-bit round trip.
#include <turbojpeg.h>

#include <memory>

#include "imaging/DirectCodecs.h"
#include "imaging/MagickSafety.h"
#include "imaging/PictureMemory.h"

namespace imaging {

namespace {
struct TurboHandle {
    void operator()(void* handle) const { tjDestroy(handle); }
};
}  // namespace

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

    QImage picture = newPicture(QSize(width, height));
    // Any warning (a truncated file, bad data) declines: GraphicsMagick then
    // decides whether the picture is damaged, as it always has.
    const int flags = TJFLAG_STOPONWARNING;
    if (tjDecompress2(handle.get(), data, size, picture.bits(), width, int(picture.bytesPerLine()),
                      height, TJPF_BGRA, flags) != 0)
        return std::nullopt;
    return picture;
}

}  // namespace imaging
