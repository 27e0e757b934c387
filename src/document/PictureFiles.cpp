#include "document/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <new>

#include "app/DocumentState.h"
#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "imaging/AvifCodec.h"
#include "imaging/MagickFileCodec.h"

namespace {

// A larger file is refused before it is read into memory.
constexpr qint64 kMaxFileBytes = qint64(2) * 1024 * 1024 * 1024 - 1;

bool isAvifName(const QString& path) {
    return path.endsWith(QLatin1String(".avif"), Qt::CaseInsensitive);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The file's bytes; throws CodecError with the reason it cannot be read.
QByteArray readBytes(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw imaging::CodecError(QStringLiteral("%1 does not exist.").arg(shown(path)));
    if (info.isDir())
        throw imaging::CodecError(QStringLiteral("%1 is a folder, not a file.").arg(shown(path)));
    // A pipe or a device could block or never end.
    if (!info.isFile())
        throw imaging::CodecError(QStringLiteral("%1 is not a regular file.").arg(shown(path)));
    if (info.size() > kMaxFileBytes)
        throw imaging::CodecError(QStringLiteral("%1 is too large to open.").arg(shown(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw imaging::CodecError(shown(path) + QStringLiteral(": ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw imaging::CodecError(shown(path) + QStringLiteral(": ") + file.errorString());
    return bytes;
}

// Replaces `path` with `bytes` through a temporary file beside it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw imaging::CodecError(shown(path) + QStringLiteral(": ") + reason);
    }
}

PictureFileOutcome failure(const QString& message) {
    return {false, message, QImage()};
}

PictureFileOutcome readAvif(const QString& path) {
    try {
        QImage picture = imaging::decodeAvif(readBytes(path));
        if (picture.isNull()) return failure(QStringLiteral("Failed to load AVIF image."));
        return {true, QString(), picture};
    } catch (...) {
        return failure(QStringLiteral("Failed to load AVIF file: ") +
                       describeException(std::current_exception()));
    }
}

PictureFileOutcome readWithMagick(const QString& path) {
    try {
        const QByteArray bytes = readBytes(path);
        QImage picture = imaging::decodeWithMagick(bytes, imaging::extensionOf(path));
        if (picture.isNull()) return failure(QStringLiteral("Failed to load image."));
        return {true, QString(), picture};
    } catch (...) {
        return failure(QStringLiteral("Failed to load image: ") +
                       describeException(std::current_exception()));
    }
}

PictureFileOutcome writeAvif(const QImage& picture, const QString& path) {
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return failure(QStringLiteral("Failed to convert image to a valid raw bitmap buffer."));
    QByteArray bytes;
    try {
        bytes = imaging::encodeAvif(picture);
    } catch (const imaging::AvifCodecError& error) {
        return failure(QStringLiteral("Einhugur AVIF encoder exception: ") + error.message());
    } catch (...) {
        return failure(QStringLiteral("Failed to write AVIF file: ") +
                       describeException(std::current_exception()));
    }
    try {
        writeBytes(path, bytes);
    } catch (...) {
        return failure(QStringLiteral("Failed to write AVIF file: ") +
                       describeException(std::current_exception()));
    }
    return {true, QString(), QImage()};
}

PictureFileOutcome writeWithMagick(const QImage& picture, const QString& path) {
    try {
        writeBytes(path, imaging::encodeWithMagick(picture, imaging::extensionOf(path)));
        return {true, QString(), QImage()};
    } catch (...) {
        return failure(QStringLiteral("Failed to write file: ") +
                       describeException(std::current_exception()));
    }
}

}  // namespace

PictureFileOutcome readPictureFile(const QString& path) {
    if (path.isEmpty()) return failure(QString());
    return isAvifName(path) ? readAvif(path) : readWithMagick(path);
}

PictureFileOutcome writePictureFile(const QImage& picture, const QString& path) {
    if (picture.isNull() || path.isEmpty()) return failure(QString());
    return isAvifName(path) ? writeAvif(picture, path) : writeWithMagick(picture, path);
}

int countPicturesInFile(const QString& path) {
    if (isAvifName(path)) return 1;
    try {
        return imaging::countPicturesWithMagick(readBytes(path), imaging::extensionOf(path));
    } catch (...) {
        return 1;
    }
}

QImage LoadPictureFromFolderItem(const QString& file) {
    PictureFileOutcome outcome = readPictureFile(file);
    if (!outcome.ok) {
        if (!outcome.message.isEmpty()) ui().showMessage(outcome.message);
        return QImage();
    }
    return outcome.picture;
}

bool SavePictureToFolderItem(const QImage& picture, const QString& file) {
    const PictureFileOutcome outcome = writePictureFile(picture, file);
    if (!outcome.ok && !outcome.message.isEmpty()) ui().showMessage(outcome.message);
    return outcome.ok;
}
