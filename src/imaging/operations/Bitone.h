#pragma once

#include <QImage>
#include <cstdint>

namespace imaging::operations {

// Black and white by a threshold of the normalised grey picture: basic
// (Threshhold 0..255) or, with BitoneBasic true, adaptive (an offset of 0..255
// from the mean of an AdaptiveThresholdWidth x AdaptiveThresholdHeight
// neighbourhood, each 1..1000).
struct Bitone {
    bool BitoneBasic = false;
    int64_t Threshhold = 0;
    int64_t AdaptiveThreshold = 0;
    int64_t AdaptiveThresholdWidth = 0;
    int64_t AdaptiveThresholdHeight = 0;
};

QImage apply(const QImage& picture, const Bitone& params);

}  // namespace imaging::operations
