#pragma once

#include <QImage>

#include "imaging/Progress.h"

namespace imaging::operations {

// The median filter of the Despeckle Large levels, GraphicsMagick's exact
// pixels: each channel of each pixel (alpha too) becomes the middle value of
// its side x side neighbourhood (side = 2 ceil(radius) + 1), pixels beyond the
// edges repeating the edge. `radius` lies in (0, 5]. A picture narrower or
// lower than the neighbourhood is refused, as GraphicsMagick refuses it.
// Progress steps are the channels.
struct MedianFilter {
    double radius = 2.0;
};

QImage apply(const QImage& picture, const MedianFilter& params, Progress* progress = nullptr);

}  // namespace imaging::operations
