#include "imaging/GhostscriptPage.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <optional>

#include "imaging/ChildProgram.h"
#include "imaging/LibraryMessages.h"
#include "imaging/MagickFileCodec.h"
#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"

namespace imaging {

namespace {

constexpr double kDotsPerInch = 72.0;
std::atomic<int> pageTimeLimitMs{kGhostscriptTimeLimitMs};
// A page without a bounding box: US Letter in points.
constexpr int kDefaultPageWidth = 612, kDefaultPageHeight = 792;

QString couldNotRead(const QString& why) {
    return QStringLiteral("The picture could not be read: ") + why;
}

// In points; the page's size in pixels, kept in doubles until it is known to
// fit (a file may claim any numbers).
struct BoundingBox {
    double x1, y1, x2, y2;
    double width() const { return std::ceil((x2 - x1) * kDotsPerInch / 72.0); }
    double height() const { return std::ceil((y2 - y1) * kDotsPerInch / 72.0); }
};

// The first usable "%%BoundingBox: x1 y1 x2 y2" comment ("(atend)" defers it to
// a later one).
std::optional<BoundingBox> boundingBox(const QByteArray& postscript) {
    static const QRegularExpression comment(
        QStringLiteral(
            R"(^%%BoundingBox:[ \t]*(-?[0-9.]+)[ \t]+(-?[0-9.]+)[ \t]+(-?[0-9.]+)[ \t]+(-?[0-9.]+))"),
        QRegularExpression::MultilineOption);
    // DSC comments stand in the header or the trailer; a bounded look keeps
    // a huge file from being searched as text whole.
    constexpr qsizetype kLook = 1 << 20;
    const QString head = QString::fromLatin1(postscript.left(kLook));
    const QString tail =
        postscript.size() > kLook ? QString::fromLatin1(postscript.right(kLook)) : QString();
    for (const QString& text : {head, tail}) {
        auto matches = comment.globalMatch(text);
        while (matches.hasNext()) {
            const auto m = matches.next();
            const BoundingBox box{m.captured(1).toDouble(), m.captured(2).toDouble(),
                                  m.captured(3).toDouble(), m.captured(4).toDouble()};
            if (box.width() > 0 && box.height() > 0) return box;
        }
    }
    return std::nullopt;
}

// A DOS EPS file (a binary header, then PostScript and previews): its PostScript part.
QByteArray postScriptPart(const QByteArray& bytes) {
    if (bytes.size() < 30 || !bytes.startsWith("\xC5\xD0\xD3\xC6")) return bytes;
    const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 start = qFromLittleEndian<quint32>(header + 4);
    const quint32 length = qFromLittleEndian<quint32>(header + 8);
    if (start >= quint32(bytes.size()) || length > quint32(bytes.size()) - start)
        throw CodecError(couldNotRead(QStringLiteral("the EPS file is damaged.")));
    return bytes.mid(qsizetype(start), qsizetype(length));
}

bool isEncapsulated(const QByteArray& postscript) {
    const QByteArray first = postscript.left(postscript.indexOf('\n'));
    return first.startsWith("%!PS-Adobe-") && first.contains("EPSF");
}

// How the page is sized: EPS files by Ghostscript from their bounding box;
// other PostScript on a fixed page, moved so that its bounding box starts at
// the corner; PDF by its own crop box.
QStringList pageArguments(const QByteArray& program, PageLanguage language) {
    // The crop box is the part of a PDF page meant to be seen (it is the
    // media box when the file gives none).
    if (language == PageLanguage::Pdf) return {QStringLiteral("-dUseCropBox")};
    const std::optional<BoundingBox> box = boundingBox(program);
    if (box && box->width() * box->height() > double(kMaxPicturePixels))
        throw CodecError(pictureTooLargeText());
    if (isEncapsulated(program) && box) return {QStringLiteral("-dEPSCrop")};
    const int w = box ? int(box->width()) : kDefaultPageWidth;
    const int h = box ? int(box->height()) : kDefaultPageHeight;
    QStringList arguments{QStringLiteral("-g%1x%2").arg(w).arg(h), QStringLiteral("-dFIXEDMEDIA")};
    if (box && (box->x1 != 0.0 || box->y1 != 0.0)) {
        arguments << QStringLiteral("-c")
                  << QStringLiteral("<< /BeginPage { pop %1 %2 translate } >> setpagedevice")
                         .arg(-box->x1)
                         .arg(-box->y1);
    }
    return arguments;
}

// PostScript reports an error as "Error: /name in ...".
QString reportedError(const QByteArray& text) {
    static const QRegularExpression error(QStringLiteral(R"(Error: /([A-Za-z]+))"));
    const auto m = error.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A page Ghostscript could not set up is told with the size it was asked for,
// in points: "Additional information: [/PageSize [1000000 1000000]]".
std::optional<QSizeF> refusedPageSize(const QByteArray& text) {
    static const QRegularExpression size(
        QStringLiteral(R"(/PageSize \[\s*([0-9.eE+-]+)\s+([0-9.eE+-]+)\s*\])"));
    const auto m = size.match(QString::fromLatin1(text));
    if (!m.hasMatch()) return std::nullopt;
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// "2 GB", "64 MB".
QString sizeText(qint64 bytes) {
    constexpr qint64 kMB = qint64(1) << 20, kGB = qint64(1) << 30;
    return bytes % kGB == 0 ? QStringLiteral("%1 GB").arg(bytes / kGB)
                            : QStringLiteral("%1 MB").arg(bytes / kMB);
}

QString failureText(const ChildOutcome& run, PageLanguage language, const PageLimits& limits) {
    const bool pdf = language == PageLanguage::Pdf;
    if (run.overran)
        return couldNotRead((pdf ? QStringLiteral("the PDF page made Ghostscript write more than "
                                                  "%1 of temporary files, so it was stopped.")
                                 : QStringLiteral("the PostScript program wrote more than %1 of "
                                                  "temporary files, so Ghostscript was stopped."))
                                .arg(sizeText(limits.folderBytes)));
    if (run.timedOut)
        return couldNotRead(pdf ? QStringLiteral("the PDF page did not finish drawing in time.")
                                : QStringLiteral("the PostScript program did not finish in time."));
    if (run.crashed)
        return couldNotRead(QStringLiteral(
            "Ghostscript was stopped because the page needed more memory or disk space "
            "than it is given."));
    const QByteArray told = run.output + '\n' + run.errors;
    if (const std::optional<QSizeF> page = refusedPageSize(told)) {
        const double pixels =
            page->width() * kDotsPerInch / 72.0 * page->height() * kDotsPerInch / 72.0;
        if (pixels > double(kMaxPicturePixels)) return pictureTooLargeText();
        return couldNotRead(QStringLiteral("Ghostscript could not make a page of %1 x %2 points.")
                                .arg(page->width())
                                .arg(page->height()));
    }
    const QString error = reportedError(told);
    if (!error.isEmpty()) return couldNotRead(postScriptErrorText(error));
    return couldNotRead(pdf ? QStringLiteral("Ghostscript could not draw the PDF page.")
                            : QStringLiteral("the PostScript program drew no page."));
}

}  // namespace

QString postScriptErrorText(const QString& errorName) {
    static const QStringList fileErrors = {
        QStringLiteral("invalidfileaccess"), QStringLiteral("undefinedfilename"),
        QStringLiteral("ioerror"), QStringLiteral("invalidaccess")};
    if (fileErrors.contains(errorName))
        return QStringLiteral(
            "the PostScript program tried to use a file outside the picture, which is not "
            "allowed.");
    if (errorName == QLatin1String("VMerror"))
        return QStringLiteral("the PostScript program ran out of memory.");
    return QStringLiteral("the PostScript program stopped with the error \"%1\".").arg(errorName);
}

int ghostscriptTimeLimitMs() {
    return pageTimeLimitMs;
}

void setGhostscriptTimeLimitMs(int ms) {
    pageTimeLimitMs = ms;
}

QByteArray renderFirstPage(const QByteArray& bytes, PageLanguage language,
                           const PageLimits& pageLimits) {
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        throw CodecError(QStringLiteral(
            "PostScript and PDF files need the program Ghostscript, which is not installed."));
    const QByteArray program = language == PageLanguage::Pdf ? bytes : postScriptPart(bytes);

    const PrivateFolder folder;
    const QString input = folder.filePath(
        language == PageLanguage::Pdf ? QStringLiteral("input.pdf") : QStringLiteral("input.ps"));
    QFile copy(input);
    if (!folder.isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(program) != program.size() || !copy.flush())
        throw CodecError(QStringLiteral("Could not make a temporary copy: ") + copy.errorString());
    copy.close();

    const QString output = folder.filePath(QStringLiteral("page-%d.ppm"));
    QStringList arguments{QStringLiteral("-q"),
                          QStringLiteral("-dSAFER"),
                          QStringLiteral("-dBATCH"),
                          QStringLiteral("-dNOPAUSE"),
                          QStringLiteral("-dNOPROMPT"),
                          QStringLiteral("--permit-file-read=") + input,
                          QStringLiteral("-sDEVICE=ppmraw"),
                          QStringLiteral("-r%1").arg(kDotsPerInch),
                          QStringLiteral("-dTextAlphaBits=4"),
                          QStringLiteral("-dGraphicsAlphaBits=4"),
                          QStringLiteral("-dMaxBitmap=50000000"),
                          QStringLiteral("-dFirstPage=1"),
                          QStringLiteral("-dLastPage=1"),
                          QStringLiteral("-sOutputFile=") + output};
    arguments << pageArguments(program, language);
    arguments << QStringLiteral("-f") << input;

    ChildLimits limits;
    limits.timeLimitMs = pageLimits.timeLimitMs;
    limits.folderBytes = pageLimits.folderBytes;
    // The page as PPM, 3 bytes a pixel, and a little room for its header.
    limits.fileBytes = kMaxPicturePixels * 3 + 4096;
    limits.memoryBytes = qint64(3) << 30;
    limits.stop = pageLimits.stop;
    const ChildOutcome run = runChildProgram(gs, arguments, folder, limits);
    if (run.stopped) throw WorkCancelled();
    if (!run.started) throw CodecError(QStringLiteral("Ghostscript could not be started."));

    QFile page(folder.filePath(QStringLiteral("page-1.ppm")));
    // A page drawn before a later error is still the picture, as in other viewers.
    if (run.timedOut || run.overran || run.crashed || !page.open(QIODevice::ReadOnly) ||
        page.size() == 0)
        throw CodecError(failureText(run, language, pageLimits));
    return page.readAll();
}

}  // namespace imaging
