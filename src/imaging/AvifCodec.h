#pragma once

#include <QByteArray>
#include <QImage>

#include "imaging/MagickFileCodec.h"

// AVIF through libavif, on bytes the caller reads and writes itself.
namespace imaging {

// A failure inside the AV1/AVIF codec itself (as opposed to, say, no memory).
class AvifCodecError : public CodecError {
public:
    using CodecError::CodecError;
};

// Decodes the first picture of an AVIF file. Returns a null picture when the file
// holds no picture; throws AvifCodecError when it cannot be decoded.
QImage decodeAvif(const QByteArray& bytes);

// Encodes a picture as AVIF (8-bit 4:4:4, alpha kept when the picture has any),
// using every core at a speed that keeps a 24-megapixel save to seconds.
// Throws AvifCodecError.
QByteArray encodeAvif(const QImage& picture);

}  // namespace imaging
