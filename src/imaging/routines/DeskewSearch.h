#pragma once

#include <QImage>

// The search behind Deskew: the angle of a picture's dark lines and how
// clearly they stand out at it.
namespace imaging::deskew {

struct SkewFinding {
    // The angle of the lines to a tenth of a degree or finer, and that angle to
    // the nearest half degree within -35 to 35.
    double angle = 0, halfDegrees = 0;
    // How many times more sharply the lines stand out at the best whole degree
    // than at the median of every third whole degree, once the marks of each
    // line are joined into one bar; 0 with no ink.
    double confidence = 0;
};

SkewFinding findSkew(const QImage& source);

}  // namespace imaging::deskew
