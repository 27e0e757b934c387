#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Schlick's gain and bias, each in hundredths (0..100; 50 and 50 are neutral).
struct GainBias {
    int64_t GainValue = 50;
    int64_t BiasValue = 50;
};

QImage apply(const QImage& picture, const GainBias& params);

}  // namespace imaging::operations
