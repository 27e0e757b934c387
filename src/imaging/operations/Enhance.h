#pragma once

#include <QImage>

namespace imaging::operations {

// Enhance, GraphicsMagick's exact pixels: each colour becomes the weighted mean
// of those in its 5 x 5 neighbourhood that lie near it (rows beyond the edges
// repeating the edge). Like GraphicsMagick it keeps alpha from the pixel two up
// and two to the left, copies the first two pixels of a row and takes the last
// two from the row two up, one pixel to the left. A picture narrower or lower
// than 5 pixels is refused, as GraphicsMagick declines it.
struct Enhance {};

QImage apply(const QImage& picture, const Enhance& params);

}  // namespace imaging::operations
