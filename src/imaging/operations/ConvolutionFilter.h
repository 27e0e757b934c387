#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// One of the six 3x3 kernels: 0 Smooth, 1 Sharpen, 2 Edge, 3 Mean removal,
// 4 Emboss, 5 Blur; the smooth weight (0..255) is the centre of Smooth.
struct ConvolutionFilter {
    int64_t ConvolutionType = 0;
    int64_t ConvolutionSmoothWeight = 0;
};

QImage apply(const QImage& picture, const ConvolutionFilter& params);

}  // namespace imaging::operations
