#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// GraphicsMagick's sharpen: sigma above 0, radius 0..100 (0 lets it choose).
struct Sharpen {
    double sigma = 0.0;
    double radius = 0.0;
};

QImage apply(const QImage& picture, const Sharpen& params);

}  // namespace imaging::operations
