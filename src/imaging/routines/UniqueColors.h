#pragma once

#include <QImage>
#include <cstdint>

namespace imaging {

// The number of distinct red, green and blue combinations among the pixels
// whose x and y are multiples of `step` (at least 1); alpha is ignored. One bit
// per possible colour (2 MB), whatever the picture's size.
int64_t countUniqueColors(const QImage& picture, int step = 1);

}  // namespace imaging
