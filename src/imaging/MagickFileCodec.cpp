#include "imaging/MagickFileCodec.h"

#include <Magick++.h>

#include <QRegularExpression>
#include <QSet>
#include <cstring>
#include <memory>

#include "imaging/CameraRaw.h"
#include "imaging/DirectCodecs.h"
#include "imaging/GhostscriptPage.h"
#include "imaging/LibraryMessages.h"
#include "imaging/MagickBridge.h"
#include "imaging/MagickSafety.h"

namespace imaging {

namespace {

using FormatSet = QSet<QString>;

// Pseudo-formats that take their input from the file name (URLs, colours, text,
// other files, the X screen) and formats that hold no picture (metadata only,
// reports). None of them is ever used to read a file.
const FormatSet& neverRead() {
    static const FormatSet set = {
        "HTTP",      "FTP",     "FILE",     "URL",       "CAPTION",   "LABEL",    "GRADIENT",
        "PLASMA",    "FRACTAL", "XC",       "NULL",      "IDENTITY",  "IMAGE",    "TILE",
        "PATTERN",   "LOGO",    "ROSE",     "GRANITE",   "NETSCAPE",  "H",        "STEGANO",
        "VID",       "MPR",     "MPRI",     "X",         "MPC",       "CACHE",    "LOCALE",
        "CLIPBOARD", "8BIM",    "8BIMTEXT", "8BIMWTEXT", "APP1",      "APP1JPEG", "EXIF",
        "ICC",       "ICM",     "IPTC",     "IPTCTEXT",  "IPTCWTEXT", "XMP"};
    return set;
}

// Formats that write something other than the picture (nothing, a report, only
// the alpha channel, metadata, extra companion files) or need a program that is
// not there. Refused before GraphicsMagick is asked: some of them crash it.
const FormatSet& neverWritten() {
    static const FormatSet set = [] {
        FormatSet s = neverRead();
        s.unite({"HISTOGRAM", "INFO", "PREVIEW", "MATTE", "HTML", "SHTML", "HTM", "MSL", "MVG",
                 "M2V", "MPEG", "MPG", "LOCALEC", "LOCALEH", "LOCALEMC"});
        return s;
    }();
    return set;
}

// Scripts, vector drawings, text, fonts and delegate formats: only by extension.
const FormatSet& byExtensionOnly() {
    static const FormatSet set = {"PS",   "EPS",  "EPSF", "EPSI", "EPI",  "EPT", "EPT2",
                                  "EPT3", "PDF",  "EPDF", "SVG",  "SVGZ", "MVG", "MSL",
                                  "TXT",  "TEXT", "WMF",  "TTF",  "PFA",  "PFB"};
    return set;
}

const FormatSet& cameraRawFormats() {
    static const FormatSet set = {"3FR", "ARW", "CR2", "CRW", "DCR", "DNG", "ERF", "K25", "KDC",
                                  "MEF", "MRW", "NEF", "ORF", "PEF", "RAF", "SR2", "SRF", "X3F"};
    return set;
}

const FormatSet& ghostscriptFormats() {
    static const FormatSet set = {"PS",  "EPS",  "EPSF", "EPSI", "EPI",
                                  "EPT", "EPT2", "EPT3", "PDF",  "EPDF"};
    return set;
}

// Names that stand for the same kind of content, so that "x.eps" may hold what
// the content test calls PostScript.
QString family(const QString& format) {
    static const FormatSet postscript = {"PS", "EPS", "EPSF", "EPSI", "EPI", "EPT", "EPT2", "EPT3"};
    if (postscript.contains(format)) return QStringLiteral("PS");
    if (format == QLatin1String("EPDF")) return QStringLiteral("PDF");
    if (format == QLatin1String("SVGZ")) return QStringLiteral("SVG");
    if (format == QLatin1String("TEXT")) return QStringLiteral("TXT");
    return format;
}

// The registered GraphicsMagick format of that name, with its coders.
const MagickLib::MagickInfo* formatInfo(const QString& name) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Z0-9]{1,16}$"));
    if (!plainName.match(name).hasMatch()) return nullptr;
    ensureMagickInitialised();
    MagickExceptionInfo exception;
    return MagickLib::GetMagickInfo(name.toLatin1().constData(), &exception.info);
}

// The format GraphicsMagick itself recognises in the leading bytes (it uses the
// same test when it reads, so our choice and its choice agree).
QString contentFormat(const QByteArray& bytes) {
    ensureMagickInitialised();
    char format[MaxTextExtent] = "";
    MagickExceptionInfo exception;
    const size_t length = std::min<size_t>(size_t(bytes.size()), 4096);
    MagickLib::GetMagickFileFormat(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   length, format, sizeof format, &exception.info);
    return QString::fromLatin1(format).toUpper();
}

QString text(const char* s) {
    return s ? QString::fromLocal8Bit(s).trimmed() : QString();
}

// GraphicsMagick's failure in the program's words.
QString describe(const MagickLib::ExceptionInfo& exception) {
    return userTextForMagickFailure(text(exception.reason), text(exception.description));
}

QString describe(const Magick::Exception& error) {
    return userTextForMagickException(QString::fromLocal8Bit(error.what()));
}

// A picture GraphicsMagick calls corrupt is missing data (a truncated JPEG comes
// back grey at the bottom): showing it invites saving the damage over the file.
// Only warnings known to leave every pixel intact are let through.
bool isDamaged(const MagickLib::ExceptionInfo& exception) {
    if (exception.severity != MagickLib::CorruptImageWarning) return false;
    const QString reason = text(exception.reason);
    for (const char* harmless :
         {"extraneous bytes before marker", "Invalid SOS parameters for sequential JPEG"}) {
        if (reason.contains(QLatin1String(harmless), Qt::CaseInsensitive)) return false;
    }
    return true;
}

struct ImageInfoDeleter {
    void operator()(MagickLib::ImageInfo* info) const { MagickLib::DestroyImageInfo(info); }
};

// A font file for text-based formats: GraphicsMagick's default fonts are not
// installed on every system.
const char* textFont() {
    static const char* const path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

QImage decodeChosen(const QByteArray& bytes, const QString& format) {
    std::unique_ptr<MagickLib::ImageInfo, ImageInfoDeleter> info(
        MagickLib::CloneImageInfo(nullptr));
    const QByteArray name = format.toLatin1();
    std::strncpy(info->magick, name.constData(), MaxTextExtent - 1);
    info->affirm = MagickTrue;
    info->subimage = 0;  // the first picture of a multi-picture file only
    info->subrange = 1;
    if (byExtensionOnly().contains(format)) info->font = MagickLib::AcquireString(textFont());

    MagickExceptionInfo exception;
    MagickLib::Image* decoded = MagickLib::BlobToImage(info.get(), bytes.constData(),
                                                       size_t(bytes.size()), &exception.info);
    if (!decoded) {
        if (exception.info.severity != MagickLib::UndefinedException)
            throw CodecError(describe(exception.info));
        return QImage();
    }
    Magick::Image image(decoded);  // owns it from here
    if (exception.info.severity >= MagickLib::ErrorException || isDamaged(exception.info))
        throw CodecError(describe(exception.info));
    if (!image.isValid()) return QImage();
    return fromMagick(image);
}

}  // namespace

QString extensionOf(const QString& fileName) {
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    return name.mid(dot + 1).toUpper();
}

DecoderChoice chooseDecoder(const QByteArray& bytes, const QString& extension) {
    DecoderChoice choice;
    const QString ext = extension.toUpper();
    if (bytes.isEmpty()) {
        choice.refusal = QStringLiteral("The file is empty.");
        return choice;
    }
    if (cameraRawFormats().contains(ext)) {
        // Camera RAW files look like TIFF inside: their extension decides.
        choice.format = ext;
        choice.cameraRaw = true;
        return choice;
    }
    const QString detected = contentFormat(bytes);
    if (!detected.isEmpty()) {
        if (neverRead().contains(detected)) {
            choice.refusal = QStringLiteral("%1 files are not opened.").arg(detected);
        } else if (byExtensionOnly().contains(detected) && family(detected) != family(ext)) {
            choice.refusal = QStringLiteral(
                                 "The file holds %1 content but its name does not end in .%2, "
                                 "so it is not opened.")
                                 .arg(detected, detected.toLower());
        } else {
            choice.format = detected;
        }
        return choice;
    }
    const MagickLib::MagickInfo* info = formatInfo(ext);
    if (!info || !info->decoder) {
        choice.refusal = QStringLiteral("The file's picture format is not recognised.");
    } else if (neverRead().contains(ext)) {
        choice.refusal = QStringLiteral("%1 files are not opened.").arg(ext);
    } else {
        choice.format = ext;
    }
    return choice;
}

QImage decodeWithMagick(const QByteArray& bytes, const QString& extension,
                        const std::atomic<bool>* stop) {
    ensureMagickInitialised();
    const DecoderChoice choice = chooseDecoder(bytes, extension);
    if (!choice.refusal.isEmpty()) throw CodecError(choice.refusal);
    if (choice.cameraRaw)
        return decodeChosen(developCameraRaw(bytes, stop), QStringLiteral("TIFF"));
    if (ghostscriptFormats().contains(choice.format)) {
        PageLimits limits;
        limits.stop = stop;
        const PageLanguage language = family(choice.format) == QLatin1String("PDF")
                                          ? PageLanguage::Pdf
                                          : PageLanguage::PostScript;
        return decodeChosen(renderFirstPage(bytes, language, limits), QStringLiteral("PPM"));
    }
    // JPEG and PNG skip GraphicsMagick's 16-bit copy when the direct decoders
    // are sure of giving its pixels; anything else they leave to it.
    std::optional<QImage> direct;
    if (choice.format == QLatin1String("JPEG")) direct = decodeJpegDirect(bytes);
    if (choice.format == QLatin1String("PNG")) direct = decodePngDirect(bytes);
    if (direct) return std::move(*direct);
    return decodeChosen(bytes, choice.format);
}

bool decodingMayRunChildProgram(const QString& extension) {
    // Ghostscript's and dcraw's formats are read only from files named so.
    const QString ext = extension.toUpper();
    return cameraRawFormats().contains(ext) || ghostscriptFormats().contains(ext);
}

int countPicturesWithMagick(const QByteArray& bytes, const QString& extension) {
    ensureMagickInitialised();
    const DecoderChoice choice = chooseDecoder(bytes, extension);
    // Vector, script and delegate formats are not pinged: that could run a delegate.
    if (!choice.refusal.isEmpty() || choice.cameraRaw || byExtensionOnly().contains(choice.format))
        return 1;
    std::unique_ptr<MagickLib::ImageInfo, ImageInfoDeleter> info(
        MagickLib::CloneImageInfo(nullptr));
    const QByteArray name = choice.format.toLatin1();
    std::strncpy(info->magick, name.constData(), MaxTextExtent - 1);
    info->affirm = MagickTrue;
    MagickExceptionInfo exception;
    MagickLib::Image* list =
        MagickLib::PingBlob(info.get(), bytes.constData(), size_t(bytes.size()), &exception.info);
    if (!list) return 1;
    const int count = int(MagickLib::GetImageListLength(list));
    MagickLib::DestroyImageList(list);
    return std::max(1, count);
}

QString encoderRefusal(const QString& extension) {
    const QString ext = extension.toUpper();
    if (ext.isEmpty())
        return QStringLiteral(
            "The file name has no extension to choose the picture format by "
            "(for example .png).");
    const MagickLib::MagickInfo* info = formatInfo(ext);
    if (!info || !info->encoder || neverWritten().contains(ext) ||
        neverWritten().contains(QString::fromLatin1(info->name)))
        return QStringLiteral("Pictures cannot be written as %1 files.").arg(ext);
    return QString();
}

QByteArray encodeWithMagick(const QImage& picture, const QString& extension) {
    ensureMagickInitialised();
    const QString ext = extension.toUpper();
    const QString refusal = encoderRefusal(ext);
    if (!refusal.isEmpty()) throw CodecError(refusal);

    // PNG and JPEG skip GraphicsMagick's 16-bit copy: the same file (JPEG) or
    // the same pixels at about the same size (PNG, compressed on all cores).
    if (ext == QLatin1String("PNG")) return encodePngDirect(picture);
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        return encodeJpegDirect(picture);
    // TIFF too: GraphicsMagick's file, its strips compressed on all cores.
    const bool tiff = ext == QLatin1String("TIF") || ext == QLatin1String("TIFF");
    if (tiff) {
        if (std::optional<QByteArray> direct = encodeTiffLzwDirect(picture))
            return std::move(*direct);
    }
    Magick::Image image = toMagick(picture);
    image.magick(ext.toStdString());
    if (tiff) {
        image.compressType(Magick::LZWCompression);
        image.defineValue("tiff", "predictor", "2");
    }
    Magick::Blob blob;
    try {
        image.write(&blob);
    } catch (const Magick::Warning&) {
        // The picture was written; a warning is no reason to lose it.
    } catch (const Magick::Exception& error) {
        throw CodecError(describe(error));
    }
    if (blob.length() == 0 || !blob.data())
        throw CodecError(QStringLiteral("Nothing was written for the format %1.").arg(ext));
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

}  // namespace imaging
