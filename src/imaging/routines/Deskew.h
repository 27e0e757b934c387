#pragma once

#include <QImage>

// Straightening of scanned pages: finds the angle of the picture's dark lines
// (text lines) and turns the picture back about its centre, keeping its size.
namespace imaging::deskew {

// The angle, in degrees, by which the content's lines are turned clockwise on
// the screen (y downward), from -35 to 35 on a grid of half a degree; 0 when
// the picture has no dark pixel (shown over white: transparent pixels are not
// dark) or no lines that stand out clearly at one angle (a photo, noise, plain
// colour, a few blobs). Searched on a reduced copy.
double detectSkewAngle(const QImage& source);

// The picture turned clockwise by `degrees` about its centre, cut to the
// original width and height (made at that size only, so any picture the
// program holds can be turned); the corners the turned picture leaves
// uncovered are transparent.
QImage rotateKeepingSize(const QImage& source, double degrees);

// detectSkewAngle() then one rotation back; an unturned copy when the angle is 0.
QImage apply(const QImage& source);

}  // namespace imaging::deskew
