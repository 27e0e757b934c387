#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Gaussian blur of `radius` pixels (0..100 from the dialog; 0 is the identity).
struct Blur {
    double radius = 0.0;
};

QImage apply(const QImage& picture, const Blur& params);

}  // namespace imaging::operations
