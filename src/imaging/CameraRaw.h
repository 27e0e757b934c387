#pragma once

#include <QByteArray>

namespace imaging {

// Develops a camera RAW file's bytes with dcraw (white balance as shot, 16-bit
// TIFF) and returns the TIFF bytes. dcraw runs directly, without a shell, on a
// temporary copy the program makes. Throws CodecError.
QByteArray developCameraRaw(const QByteArray& bytes);

}  // namespace imaging
