/*
 * Reads, writes and counts picture files, choosing between the AVIF codec and the general one by
 * the file name. The inner functions turn exceptions into a PictureFileOutcome, whose empty
 * message means that there is nothing to tell the user. One reading can be started ahead on its
 * own thread and is later taken by the load of the same path. The two FolderItem functions at the
 * end run this work under a WorkingStatus and show the message afterwards.
 */
#include "document/PictureFiles.h"

#include <QDir>
#include <QSaveFile>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/WorkingStatus.h"
#include "document/SafeFileRead.h"
#include "imaging/AvifCodec.h"
#include "imaging/MagickFileCodec.h"
#include "imaging/Parallel.h"

namespace {

// Looks at the name alone, never at the content. Reading, writing, counting and the choice to
// offer Cancel all depend on this one test.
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
        // Taken before cancelWriting, which puts its own text into errorString.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw imaging::CodecError(shown(path) + QStringLiteral(": ") + reason);
    }
}

PictureFileOutcome failure(const QString& message) {
    return {false, message, QImage()};
}

// Takes no stop flag: an AVIF reading, once begun, runs to its end.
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

PictureFileOutcome readWithMagick(const QString& path, const std::atomic<bool>* stop) {
    try {
        const QByteArray bytes = readUserFile(path);
        QImage picture = imaging::decodeWithMagick(bytes, imaging::extensionOf(path), stop);
        if (picture.isNull()) return failure(QStringLiteral("Failed to load image."));
        return {true, QString(), picture};
    } catch (const imaging::WorkCancelled&) {
        // This handler has to stand before the catch-all, which would otherwise report a cancelled
        // reading as a failed one.
        return failure(QString());  // stopped on purpose: nothing went wrong
    } catch (...) {
        return failure(QStringLiteral("Failed to load image: ") +
                       describeException(std::current_exception()));
    }
}

PictureFileOutcome writeAvif(const QImage& picture, const QString& path) {
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return failure(QStringLiteral("Failed to convert image to a valid raw bitmap buffer."));
    // Encoding is finished before the target is touched, and has its own try block so that encoder
    // errors and write errors get different messages.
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

// The one reading started ahead, until it is taken. It has a stop of its own,
// set by the work that takes it when that work is asked to stop.
struct ReadingAhead {
    // Never taken (the window closed before opening it): the program's end
    // waits for the reading only until its child program has been stopped.
    ~ReadingAhead() {
        // The future comes from std::async, so its destructor waits for the thread. The destructor
        // body runs before the members are destroyed, which lets the flag shorten that wait.
        if (stop) *stop = true;
    }
    // Guards the three members below, which change together.
    std::mutex lock;
    QString path;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<PictureFileOutcome> outcome;  // gone first, with `stop` set
};

ReadingAhead& readingAhead() {
    static ReadingAhead reading;
    return reading;
}

// Gives nothing when no reading is held or when the path differs in any character; the held
// reading then stays for a later call.
std::optional<PictureFileOutcome> takeReadingAhead(const QString& path,
                                                   const std::atomic<bool>& stopAsked) {
    ReadingAhead& reading = readingAhead();
    std::future<PictureFileOutcome> outcome;
    std::shared_ptr<std::atomic<bool>> stop;
    {
        const std::lock_guard<std::mutex> hold(reading.lock);
        if (!reading.outcome.valid() || reading.path != path) return std::nullopt;
        // Moving the future out makes the held one invalid, so a second caller for the same path
        // reads the file itself. The waiting below happens after the lock is released and does not
        // block a new reading ahead.
        outcome = std::move(reading.outcome);
        stop = std::move(reading.stop);
        reading.path.clear();
    }
    constexpr std::chrono::milliseconds kStopLook(20);
    // The reading watches its own flag, not the caller's, so the caller's request is looked at
    // every 20 ms and passed on. Even then the loop waits until the reading has really ended.
    while (outcome.wait_for(kStopLook) != std::future_status::ready)
        if (stopAsked) *stop = true;
    return outcome.get();
}

PictureFileOutcome writeWithMagick(const QImage& picture, const QString& path) {
    try {
        // The encoder's result is an argument, so it is complete before writeBytes starts; a
        // failed encoding leaves the target alone.
        writeBytes(path, imaging::encodeWithMagick(picture, imaging::extensionOf(path)));
        return {true, QString(), QImage()};
    } catch (...) {
        return failure(QStringLiteral("Failed to write file: ") +
                       describeException(std::current_exception()));
    }
}

}  // namespace

PictureFileOutcome readPictureFile(const QString& path, const std::atomic<bool>* stop) {
    // An empty path fails with an empty message, which the callers take as a reason to stay
    // silent.
    if (path.isEmpty()) return failure(QString());
    return isAvifName(path) ? readAvif(path) : readWithMagick(path, stop);
}

PictureFileOutcome writePictureFile(const QImage& picture, const QString& path) {
    if (picture.isNull() || path.isEmpty()) return failure(QString());
    return isAvifName(path) ? writeAvif(picture, path) : writeWithMagick(picture, path);
}

void readPictureFileAhead(const QString& path) {
    if (path.isEmpty()) return;
    ReadingAhead& reading = readingAhead();
    const std::lock_guard<std::mutex> hold(reading.lock);
    // One not taken is not wanted any more: replacing it waits for its end.
    if (reading.stop) *reading.stop = true;
    try {
        auto stop = std::make_shared<std::atomic<bool>>(false);
        // The launch policy matters: a deferred task would never report ready, and the wait in
        // takeReadingAhead would not end. The lambda copies the path and shares the flag, so
        // neither depends on this call's lifetime. Assigning the future waits for a replaced
        // reading while the lock is held.
        reading.outcome = std::async(std::launch::async,
                                     [path, stop] { return readPictureFile(path, stop.get()); });
        reading.path = path;
        reading.stop = std::move(stop);
    } catch (...) {
        // No thread to be had: the file is read when it is opened.
    }
}

PictureFileOutcome takeOrReadPictureFile(const QString& path, const std::atomic<bool>& stop) {
    std::optional<PictureFileOutcome> ahead = takeReadingAhead(path, stop);
    // A reading ahead that failed still counts as the answer; the file is not tried a second time.
    return ahead ? std::move(*ahead) : readPictureFile(path, &stop);
}

int countPicturesInFile(const QString& path) {
    if (isAvifName(path)) return 1;
    try {
        return imaging::countPicturesWithMagick(readUserFile(path), imaging::extensionOf(path));
    } catch (...) {
        // A caller cannot tell this from a file that really holds one picture.
        return 1;
    }
}

QImage LoadPictureFromFolderItem(const QString& file, WorkingStatus& working) {
    // Only a child program's run stops early: other readings show no Cancel.
    const bool canStop =
        !isAvifName(file) && imaging::decodingMayRunChildProgram(imaging::extensionOf(file));
    // There are two levels of result: an empty optional means cancelled, while a present outcome
    // may still hold a failure.
    std::optional<PictureFileOutcome> outcome = runUnlessCancelled(
        working,
        [&file](WorkProgress& progress) {
            return takeOrReadPictureFile(file, progress.stopFlag());
        },
        canStop);
    // Cancelled, however late, or the program is ending: nothing is taken and
    // nothing told.
    if (!outcome) return QImage();
    if (!outcome->ok) {
        if (!outcome->message.isEmpty()) ui().showMessage(outcome->message);
        return QImage();
    }
    return std::move(outcome->picture);
}

bool SavePictureToFolderItem(const QImage& picture, const QString& file, WorkingStatus& working) {
    // Unlike loading, saving passes no way to cancel. The message is shown after the work has
    // returned, not from inside it.
    const PictureFileOutcome outcome = runWhileWorking(
        working, [&picture, &file](WorkProgress&) { return writePictureFile(picture, file); });
    if (!outcome.ok && !outcome.message.isEmpty()) ui().showMessage(outcome.message);
    return outcome.ok;
}
