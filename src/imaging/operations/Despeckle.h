#pragma once

#include <QImage>

#include "imaging/Progress.h"

namespace imaging::operations {

// Despeckle, GraphicsMagick's exact pixels: Crimmins' geometric filter on each
// channel by itself (alpha too, when a pixel is not opaque), the pixels beyond
// the edges black and opaque. Progress steps are the channels.
struct Despeckle {};

QImage apply(const QImage& picture, const Despeckle& params, Progress* progress = nullptr);

}  // namespace imaging::operations
