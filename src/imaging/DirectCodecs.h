#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// JPEG and PNG straight between the file's bytes and our picture, without
// GraphicsMagick's 16-bit copy in between. They give exactly the pixels (and,
// read back, the files) GraphicsMagick gives; whatever they are not sure to
// handle so (CMYK, damaged data, unusual layouts, a picture over the size limit)
// they decline with nullopt and the caller takes GraphicsMagick's path, which
// then also gives its own message for a bad file.
namespace imaging {

// A baseline or progressive JPEG in RGB/YCbCr or greyscale.
std::optional<QImage> decodeJpegDirect(const QByteArray& bytes);

// The same for a baseline JPEG, its rows decoded in `bands` bands on several
// threads (declines progressive files). decodeJpegDirect takes this way for
// large pictures.
std::optional<QImage> decodeJpegInBands(const QByteArray& bytes, int bands);

// A PNG of 1 to 16 bits per sample, grey, palette or colour, with or without
// alpha; 16-bit samples are reduced as GraphicsMagick's pixels are ((v+128)/257).
std::optional<QImage> decodePngDirect(const QByteArray& bytes);

// Our picture as GraphicsMagick writes it to PNG (8-bit RGB, or RGBA when a
// pixel is not fully opaque), compressed on all cores to about the same size.
QByteArray encodePngDirect(const QImage& picture);

// Our picture as GraphicsMagick writes it to JPEG, byte for byte.
QByteArray encodeJpegDirect(const QImage& picture);

// Our picture as GraphicsMagick writes it to TIFF with LZW and predictor 2,
// byte for byte, its strips compressed on all cores; nullopt for a picture too
// large for a classic TIFF file.
std::optional<QByteArray> encodeTiffLzwDirect(const QImage& picture);

}  // namespace imaging
