#pragma once

#include <Magick++.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Reading a file's EXIF tags through GraphicsMagick's attribute lookup.
namespace info {

// The EXIF tag names the EXIF window looks up, in the order of its rows
// ("CFAPattern" stands twice).
const QStringList& exifTagCatalogue();

// The GraphicsMagick format name for file contents whose tags we read (JPEG,
// PNG, TIFF, WebP, GIF, BMP), or an empty string for anything else: formats
// that run programs or fetch other files (PostScript, PDF, SVG...) never reach
// GraphicsMagick from here.
QString readableKind(const QByteArray& bytes);

// The image's header and profiles read from the bytes without decoding a
// pixel, with warnings silenced. Throws GraphicsMagick's exception on failure.
Magick::Image pingImage(const QByteArray& bytes, const QString& kind);

// The value of an attribute such as "EXIF:Make"; nothing when the image does
// not carry it.
std::optional<QString> attributeValue(Magick::Image& image, const QString& key);

// A value as the EXIF window shows it. GraphicsMagick writes the bytes of an
// undefined-type tag (MakerNote, UserComment...) with octal escapes such as
// "\\000": text they hold is shown as text (a UserComment's character-code
// header dropped), anything else as "(N bytes)". Other values stay as they are.
QString displayValue(const QString& libraryValue);

}  // namespace info
