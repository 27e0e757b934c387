#pragma once

#include <stdexcept>

// Settings an operation cannot take are refused before any pixel work, with a
// message for the user.
namespace imaging::operations {

inline void require(bool ok, const char* message) {
    if (!ok) throw std::invalid_argument(message);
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

}  // namespace imaging::operations
