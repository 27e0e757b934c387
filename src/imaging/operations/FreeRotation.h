#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Rotation by whole degrees (-360..360); a positive angle turns clockwise as
// the picture is shown. The corners the turn uncovers are filled with the
// background colour.
struct FreeRotation {
    int64_t Rotation = 0;
};

QImage apply(const QImage& picture, const FreeRotation& params);

}  // namespace imaging::operations
