#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "imaging/MagickSafety.h"

// Settings an operation cannot take are refused before any pixel work, with a
// message for the user.
namespace imaging::operations {

inline void require(bool ok, const char* message) {
    if (!ok) throw std::invalid_argument(message);
}

inline void require(const QString& refusal) {
    if (!refusal.isEmpty()) throw std::invalid_argument(refusal.toStdString());
}

// A filter's neighbourhood of `width` x `height` pixels must fit in the picture,
// as GraphicsMagick's filters require; refused in the words the user reads for
// GraphicsMagick's own refusal.
inline void requireNeighbourhoodFits(int pictureWidth, int pictureHeight, int width, int height) {
    if (pictureWidth < width || pictureHeight < height)
        throw std::runtime_error(
            "The picture is too small for this filter: it needs several pixels in each "
            "direction.");
}

inline bool withinLevels(int64_t v) {
    return v >= 0 && v <= 255;
}

// Largest side, in pixels, of a picture an operation may make.
constexpr int64_t kLargestSide = 32767;

// Why a result of width x height pixels cannot be made, to follow the words
// naming it ("The resized picture "); empty when it can. Any sides may be
// passed: the area is computed only for sides within the limit.
inline QString resultSizeRefusal(int64_t width, int64_t height) {
    const QString size = QStringLiteral("would be %1 x %2 pixels").arg(width).arg(height);
    if (width > kLargestSide || height > kLargestSide)
        return size + QStringLiteral("; no side may be larger than %1 pixels.").arg(kLargestSide);
    if (width * height > kMaxPicturePixels)
        return size + QStringLiteral(", more than %1 million pixels in all.")
                          .arg(kMaxPicturePixels / 1'000'000);
    return QString();
}

}  // namespace imaging::operations
