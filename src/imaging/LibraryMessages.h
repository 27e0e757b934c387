#pragma once

#include <QString>

// GraphicsMagick's error texts in the program's own words. The user never sees
// the library's source locations ("reported by magick/effect.c:1928
// (EdgeImage)"), its command-line advice ("see -limit Pixels") or its pleas
// ("this is a bug, please report it!"); known failures are said plainly.
namespace imaging {

// From GraphicsMagick's reason and description of a failure.
QString userTextForMagickFailure(const QString& reason, const QString& description);

// From the text of a Magick++ exception ("Magick: reason (description) reported
// by file:line (function)").
QString userTextForMagickException(const QString& what);

// What the user is told of a picture with more pixels than kMaxPicturePixels,
// whichever reader found it.
QString pictureTooLargeText();

}  // namespace imaging
