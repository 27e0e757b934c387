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

// The same turn with the uncovered corners white whatever the picture's
// background, as the free-rotation dialog previews it.
QImage applyOnWhite(const QImage& picture, const FreeRotation& params);

}  // namespace imaging::operations
