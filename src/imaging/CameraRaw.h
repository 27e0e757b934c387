#pragma once

#include <QByteArray>
#include <atomic>

namespace imaging {

// Develops a camera RAW file's bytes with dcraw (white balance as shot, 16-bit
// TIFF) and returns the TIFF bytes. dcraw runs directly, without a shell, on a
// temporary copy the program makes. Throws CodecError; WorkCancelled when
// `stop` (if given) became true and ended dcraw.
QByteArray developCameraRaw(const QByteArray& bytes, const std::atomic<bool>* stop = nullptr);

}  // namespace imaging
