#pragma once

#include <QImage>

// Reduces every colour channel to evenly spaced steps of 255 / (level - 1),
// truncated to a whole step; each value goes to the nearest step.
namespace imaging::posterize {

// The step for a level (2..256; other levels are brought into that range).
int stepFor(int level);

// A new opaque picture; the source is not changed.
QImage apply(const QImage& source, int level);

}  // namespace imaging::posterize
