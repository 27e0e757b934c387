#pragma once

#include <QImage>

namespace imaging {

// Edge enhancement: each channel becomes side² times the pixel less the sum of
// its side x side neighbourhood (side = 2 ceil(radius) + 1, pixels beyond the
// edges repeating the edge), clamped to 0..255; alpha is worked out on the
// opacity (255 - alpha) alike. GraphicsMagick's edge gives exactly these
// pixels on our 8-bit samples: its float sums of whole numbers are exact.
// `radius` lies in (0, 5]. Throws std::runtime_error for a picture narrower
// or lower than the neighbourhood.
QImage edgeEnhance(const QImage& picture, double radius);

}  // namespace imaging
