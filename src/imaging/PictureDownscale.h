#pragma once

#include <QImage>
#include <QSize>

// Scales `picture` down to fit within `limit`, keeping its proportions, for
// pages and PDF files. Large factors are taken in fast 2 x 2 averaging steps
// spread over the processor's cores, the last step (less than 2x) by Qt's smooth
// scaling. An opaque picture comes back as Format_RGB32, one with transparency
// as Format_ARGB32_Premultiplied (averaged without darkening its edges).
// A picture that already fits is returned as it is.
QImage downscaleToFit(const QImage& picture, QSize limit);

// The same, to exactly `size` (a picture's reduced copy of whole-pixel sides).
QImage downscaleTo(const QImage& picture, QSize size);

// The same, to exactly `size`, in one pass that keeps nothing but the result:
// each pixel is the mean of the part of `picture` it covers (pixels cut by its
// edges counted by the share they give; see-through pixels by their opacity),
// worked out band by band on all cores. For a copy of a picture that fills
// most of memory, where a halved copy alone would be a quarter of it more.
// Comes back as Format_ARGB32_Premultiplied.
QImage averageDownTo(const QImage& picture, QSize size);

// One 2 x 2 averaging step (odd last rows and columns are dropped). Returns a
// null image for a Format_ARGB32 picture that is not fully opaque, which must be
// premultiplied first.
QImage halvePicture(const QImage& picture);
