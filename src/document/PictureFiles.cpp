#include "document/PictureFiles.h"

#include <QDir>
#include <QSaveFile>
#include <future>
#include <mutex>
#include <new>
#include <optional>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/WorkingStatus.h"
#include "document/SafeFileRead.h"
#include "imaging/AvifCodec.h"
#include "imaging/MagickFileCodec.h"

namespace {

bool isAvifName(const QString& path) {
    return path.endsWith(QLatin1String(".avif"), Qt::CaseInsensitive);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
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
        QImage picture = imaging::decodeAvif(readUserFile(path));
        if (picture.isNull()) return failure(QStringLiteral("Failed to load AVIF image."));
        return {true, QString(), picture};
    } catch (...) {
        return failure(QStringLiteral("Failed to load AVIF file: ") +
                       describeException(std::current_exception()));
    }
}

PictureFileOutcome readWithMagick(const QString& path) {
    try {
        const QByteArray bytes = readUserFile(path);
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

// The one reading started ahead, until it is taken.
struct ReadingAhead {
    std::mutex lock;
    QString path;
    std::future<PictureFileOutcome> outcome;
};

ReadingAhead& readingAhead() {
    static ReadingAhead reading;
    return reading;
}

std::optional<PictureFileOutcome> takeReadingAhead(const QString& path) {
    ReadingAhead& reading = readingAhead();
    std::future<PictureFileOutcome> outcome;
    {
        const std::lock_guard<std::mutex> hold(reading.lock);
        if (!reading.outcome.valid() || reading.path != path) return std::nullopt;
        outcome = std::move(reading.outcome);
        reading.path.clear();
    }
    return outcome.get();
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

void readPictureFileAhead(const QString& path) {
    if (path.isEmpty()) return;
    ReadingAhead& reading = readingAhead();
    const std::lock_guard<std::mutex> hold(reading.lock);
    try {
        reading.outcome = std::async(std::launch::async, readPictureFile, path);
        reading.path = path;
    } catch (...) {
        // No thread to be had: the file is read when it is opened.
    }
}

int countPicturesInFile(const QString& path) {
    if (isAvifName(path)) return 1;
    try {
        return imaging::countPicturesWithMagick(readUserFile(path), imaging::extensionOf(path));
    } catch (...) {
        return 1;
    }
}

QImage LoadPictureFromFolderItem(const QString& file, WorkingStatus& working) {
    PictureFileOutcome outcome = runWhileWorking(working, [&file](WorkProgress&) {
        std::optional<PictureFileOutcome> ahead = takeReadingAhead(file);
        return ahead ? std::move(*ahead) : readPictureFile(file);
    });
    if (!outcome.ok) {
        if (!outcome.message.isEmpty()) ui().showMessage(outcome.message);
        return QImage();
    }
    return outcome.picture;
}

bool SavePictureToFolderItem(const QImage& picture, const QString& file, WorkingStatus& working) {
    const PictureFileOutcome outcome = runWhileWorking(
        working, [&picture, &file](WorkProgress&) { return writePictureFile(picture, file); });
    if (!outcome.ok && !outcome.message.isEmpty()) ui().showMessage(outcome.message);
    return outcome.ok;
}
