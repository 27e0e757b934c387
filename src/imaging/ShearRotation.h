#pragma once

#include <QImage>

// Turning an opaque picture by any angle as GraphicsMagick's rotate does: a
// quarter-turn part, then three shears whose fractional steps blend each pair
// of neighbours linearly in 16-bit samples, the corners the turn uncovers in
// the background colour, the result cropped to the turned picture's box. The
// pixels match GraphicsMagick's within one level per channel, but the work
// needs one 6-byte-per-pixel image of the sheared area instead of several
// 8-byte ones, so a 24-megapixel turn stays well under a gigabyte.
namespace imaging {

// `degrees` positive turns clockwise as the picture is shown. The picture must
// be opaque (ARGB32 with alpha 255 everywhere); the result is opaque ARGB32.
QImage rotateByShears(const QImage& picture, double degrees, QRgb background);

}  // namespace imaging
