#pragma once

#include <QImage>

namespace imaging::operations {

// Emboss, GraphicsMagick's exact pixels (its emboss of radius 0, sigma 1): a
// 5 x 5 relief kernel over each channel (alpha too, as opacity, when a pixel is
// not opaque), pixels beyond the edges repeating the edge, then each channel's
// histogram equalised. A picture narrower or lower than the kernel is refused,
// as GraphicsMagick refuses it.
struct Emboss {};

QImage apply(const QImage& picture, const Emboss& params);

}  // namespace imaging::operations
