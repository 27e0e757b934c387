#pragma once

#include <QImage>
#include <new>

namespace imaging::routines {

// The picture as Format_ARGB32 (a shallow copy when it already is).
inline QImage asArgb32(const QImage& picture) {
    return picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(QImage::Format_ARGB32);
}

inline int clampChannel(long long v) { return v < 0 ? 0 : (v > 255 ? 255 : int(v)); }

}  // namespace imaging::routines
