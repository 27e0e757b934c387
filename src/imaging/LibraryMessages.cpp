#include "imaging/LibraryMessages.h"

#include <QRegularExpression>

#include "imaging/MagickSafety.h"

namespace imaging {

namespace {

struct KnownFailure {
    const char* libraryWords;  // found in the reason or the description
    QString text;
};

// Failures whose library wording means nothing to the user.
const QList<KnownFailure>& knownFailures() {
    static const QString tooLarge = pictureTooLargeText();
    static const QString tooSmall = QStringLiteral(
        "The picture is too small for this filter: it needs several pixels in each direction.");
    // A small damaged file may ask for a huge amount: no claim about the picture's size.
    static const QString notEnoughMemory =
        QStringLiteral("There is not enough memory for this picture, or the file is damaged.");
    static const QList<KnownFailure> list = {
        {"image smaller than radius", tooSmall},
        {"image smaller than kernel", tooSmall},
        {"pixel limit exceeded", tooLarge},
        {"width limit exceeded", tooLarge},
        {"height limit exceeded", tooLarge},
        {"number of pixels exceeds resource limit", tooLarge},
        {"memory allocation failed", notEnoughMemory},
        {"unable to allocate", notEnoughMemory},
        {"disk space limit exceeded",
         QStringLiteral("There is not enough temporary disk space for this picture.")},
        {"coder did not return an image",
         QStringLiteral("The file holds no picture that could be read.")},
        {"geometry does not contain image",
         QStringLiteral("The area to cut out lies outside the picture.")},
    };
    return list;
}

// Advice and pleas meant for GraphicsMagick's own users.
QString withoutLibraryNotes(QString text) {
    static const QRegularExpression notes(
        QStringLiteral(R"(\s*\((see -limit [^)]*|this is a bug[^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    text.remove(notes);
    return text.trimmed();
}

// A description worth showing: words, not a path, a number or a quoted name.
bool isPlainPhrase(const QString& text) {
    static const QRegularExpression phrase(QStringLiteral(R"(^[A-Za-z][A-Za-z ,'-]*$)"));
    return phrase.match(text).hasMatch();
}

// libtiff names the routine that found a failure ("TIFFFillStrip") where
// GraphicsMagick puts the description.
bool isLibtiffRoutine(const QString& description) {
    static const QRegularExpression routine(QStringLiteral(R"(^_?TIFF[A-Za-z0-9]*$)"));
    return routine.match(description).hasMatch();
}

// libtiff prints some signed numbers as unsigned: a count of -227 comes as
// 18446744073709551389, a line of -1 as 4294967295. No true count in a file
// this program reads (at most 2 GB) comes near either.
QString withSignedNumbers(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(\b[0-9]{10,20}\b)"));
    QString fixed;
    qsizetype done = 0;
    auto matches = number.globalMatch(text);
    while (matches.hasNext()) {
        const auto m = matches.next();
        bool ok = false;
        const quint64 value = m.captured().toULongLong(&ok);
        if (!ok) continue;
        qint64 signedValue = qint64(value);
        if (value >= (quint64(1) << 31) && value < (quint64(1) << 32))
            signedValue = qint64(value) - (qint64(1) << 32);
        fixed += QStringView(text).mid(done, m.capturedStart() - done);
        fixed += QString::number(signedValue);
        done = m.capturedEnd();
    }
    fixed += QStringView(text).mid(done);
    return fixed;
}

QString asSentence(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) return QStringLiteral("Unknown error.");
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) &&
        !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    return text;
}

}  // namespace

QString pictureTooLargeText() {
    return QStringLiteral("The picture is larger than this program opens (%1 million pixels).")
        .arg(kMaxPicturePixels / 1'000'000);
}

QString userTextForMagickFailure(const QString& reason, const QString& description) {
    const QString both = reason + QLatin1Char(' ') + description;
    for (const KnownFailure& known : knownFailures()) {
        if (both.contains(QLatin1String(known.libraryWords), Qt::CaseInsensitive))
            return known.text;
    }
    if (isLibtiffRoutine(description))
        return QStringLiteral(
                   "The TIFF file is damaged or in a form that cannot be read. "
                   "The TIFF library reports: ") +
               asSentence(withSignedNumbers(reason));
    QString text = withoutLibraryNotes(reason);
    const QString detail = withoutLibraryNotes(description);
    if (isPlainPhrase(detail) && !text.contains(detail, Qt::CaseInsensitive))
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    return asSentence(text);
}

QString userTextForMagickException(const QString& what) {
    QString text = what.trimmed();
    if (text.startsWith(QLatin1String("Magick:"))) text = text.mid(7).trimmed();
    // "... reported by magick/effect.c:1928 (EdgeImage)": where in the library.
    const int reported = text.indexOf(QLatin1String(" reported by "));
    if (reported >= 0) text.truncate(reported);
    text.remove(QStringLiteral(" ()"));
    text = withoutLibraryNotes(text);
    // Magick++ puts the description in parentheses after the reason.
    static const QRegularExpression lastParentheses(QStringLiteral(R"(^(.*?)\s*\(([^()]*)\)$)"));
    const auto m = lastParentheses.match(text);
    if (m.hasMatch()) return userTextForMagickFailure(m.captured(1), m.captured(2));
    return userTextForMagickFailure(text, QString());
}

}  // namespace imaging
