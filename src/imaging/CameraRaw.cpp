/*
 * Turns camera RAW bytes into TIFF bytes by running dcraw on a private temporary copy and
 * collecting its standard output. Each way the run can fail becomes an exception, with dcraw's own
 * complaint reworded for the user where there is one.
 */
#include "imaging/CameraRaw.h"

#include <QFile>
#include <QStandardPaths>

#include "imaging/ChildProgram.h"
#include "imaging/MagickFileCodec.h"
#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"

namespace imaging {

namespace {
// Two minutes, in milliseconds.
constexpr int kDevelopTimeoutMs = 120'000;

// dcraw's complaint, after our own sentence and without the copy's path
// ("/tmp/...camera.raw: Unexpected end of file").
QString failureText(QString reason, const QString& copyPath) {
    reason = reason.trimmed();
    // The child runs with LC_ALL=C, so the message can be matched in English.
    if (reason.startsWith(QLatin1String("Cannot decode file")))
        return QStringLiteral(
            "dcraw does not know this file as a camera RAW picture, or the file is damaged.");
    // The path goes together with its colon first; removing the bare path first would leave ": "
    // at the front.
    reason.remove(copyPath + QStringLiteral(": "));
    reason.remove(copyPath);
    reason = reason.simplified();
    const QString sentence = QStringLiteral("dcraw could not develop the file.");
    // A program ended by a signal may have printed nothing.
    if (reason.isEmpty()) return sentence;
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    return sentence + QStringLiteral(" dcraw reports: ") + reason;
}
}  // namespace

QByteArray developCameraRaw(const QByteArray& bytes, const std::atomic<bool>* stop) {
    const QString dcraw = QStandardPaths::findExecutable(QStringLiteral("dcraw"));
    if (dcraw.isEmpty())
        throw CodecError(
            QStringLiteral("Camera RAW files need the program dcraw, which is not "
                           "installed."));

    const PrivateFolder folder;
    const QString copyPath = folder.filePath(QStringLiteral("camera.raw"));
    QFile copy(copyPath);
    // The flush brings out write errors, such as a full disk, that buffering would otherwise hide
    // until close.
    if (!folder.isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(bytes) != bytes.size() || !copy.flush())
        throw CodecError(QStringLiteral("Could not make a temporary copy: ") + copy.errorString());
    copy.close();

    // -c: to standard output, -w: camera white balance, -6 -T: 16-bit TIFF.
    ChildLimits limits;
    limits.timeLimitMs = kDevelopTimeoutMs;
    // The TIFF comes on standard output: 6 bytes a pixel at most, and its header.
    limits.keptOutputBytes = kMaxPicturePixels * 6 + 65536;
    limits.stop = stop;
    const ChildOutcome run = runChildProgram(dcraw,
                                             {QStringLiteral("-c"), QStringLiteral("-w"),
                                              QStringLiteral("-6"), QStringLiteral("-T"), copyPath},
                                             folder, limits);
    // Checked before `started`, because a stop set before the launch leaves both `stopped` true
    // and `started` false.
    if (run.stopped) throw WorkCancelled();
    if (!run.started) throw CodecError(QStringLiteral("dcraw could not be started."));
    if (run.timedOut) throw CodecError(QStringLiteral("dcraw took too long and was stopped."));
    // Empty output counts as a failure even with exit code 0, since the caller expects a TIFF.
    if (run.crashed || run.exitCode != 0 || run.output.isEmpty())
        throw CodecError(failureText(QString::fromLocal8Bit(run.errors), copyPath));
    return run.output;
}

}  // namespace imaging
