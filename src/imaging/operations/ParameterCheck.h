#pragma once

#include <stdexcept>

// Settings an operation cannot take are refused before any pixel work, with a
// message for the user.
namespace imaging::operations {

inline void require(bool ok, const char* message) {
    if (!ok) throw std::invalid_argument(message);
}

inline bool withinLevels(int64_t v) {
    return v >= 0 && v <= 255;
}

// Largest side, in pixels, of a picture an operation may make.
constexpr int64_t kLargestSide = 32767;

}  // namespace imaging::operations
