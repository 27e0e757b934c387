#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <stdexcept>

// Reading and writing picture files through GraphicsMagick, safely: the caller
// reads and writes the file itself and hands over bytes, so GraphicsMagick never
// sees a user's path (its file-name syntax such as "msl:", "@file" or "[0]" could
// otherwise run scripts or read other files).
//
// The decoder is chosen from the content among raster formats. Script, vector,
// text and delegate formats (MSL, MVG, SVG, TXT, PostScript, PDF, camera RAW...)
// are used only when the file's extension names that very format; pseudo-formats
// that read URLs, other files or the screen are never used.
namespace imaging {

// A failure to tell the user about: plain text, without the routine's prefix.
class CodecError : public std::runtime_error {
public:
    explicit CodecError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The upper-case extension of a file name without its dot ("" when there is none).
QString extensionOf(const QString& fileName);

// The GraphicsMagick format chosen for `bytes` from a file with `extension`, or
// why the file is refused (then `format` is empty).
struct DecoderChoice {
    QString format;
    QString refusal;
    bool cameraRaw = false;  // developed by dcraw before GraphicsMagick reads it
};
DecoderChoice chooseDecoder(const QByteArray& bytes, const QString& extension);

// Decodes the first picture in `bytes` (JPEG and PNG by the direct decoders of
// DirectCodecs.h where they apply, with the same pixels). Throws CodecError with the reason;
// returns a null picture when GraphicsMagick gave no picture and no reason. A picture
// GraphicsMagick reports as corrupt (a truncated JPEG, say) is refused too.
// A child program the decoding runs (Ghostscript, dcraw) is ended as soon as
// `stop` (when given) becomes true; the decoding then throws WorkCancelled.
QImage decodeWithMagick(const QByteArray& bytes, const QString& extension,
                        const std::atomic<bool>* stop = nullptr);

// Whether decoding a file whose name ends in `extension` may run a child
// program, the part of a decoding that `stop` can end.
bool decodingMayRunChildProgram(const QString& extension);

// How many pictures (frames, pages) a raster file holds, read from its headers
// only; 1 when that cannot be told.
int countPicturesWithMagick(const QByteArray& bytes, const QString& extension);

// Why pictures cannot be written as `extension` (a file name's extension), or an
// empty string when they can.
QString encoderRefusal(const QString& extension);

// Encodes `picture` in the format `extension` names; ".tif"/".tiff" get LZW
// compression with horizontal predictor 2. Throws CodecError, also when
// GraphicsMagick would produce no bytes.
QByteArray encodeWithMagick(const QImage& picture, const QString& extension);

}  // namespace imaging
