#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Blend toward the sepia tone, in thousandths (0 is neutral).
struct Sepia {
    int64_t SepiaLevel = 0;
};

QImage apply(const QImage& picture, const Sepia& params);

}  // namespace imaging::operations
