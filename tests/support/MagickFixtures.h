#pragma once

#include <Magick++.h>

#include <QByteArray>
#include <QImage>

#include "imaging/MagickBridge.h"

// GraphicsMagick's own reading of a file's bytes, the reference the direct
// codecs are held to.
namespace fixtures {

inline QImage magickDecode(const QByteArray& bytes) {
    Magick::Image image;
    image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    return imaging::fromMagick(image);
}

}  // namespace fixtures
