#include "imaging/CameraRaw.h"

#include <QFile>
#include <QStandardPaths>

#include "imaging/ChildProgram.h"
#include "imaging/MagickFileCodec.h"
#include "imaging/MagickSafety.h"

namespace imaging {

namespace {
constexpr int kDevelopTimeoutMs = 120'000;
}

QByteArray developCameraRaw(const QByteArray& bytes) {
    const QString dcraw = QStandardPaths::findExecutable(QStringLiteral("dcraw"));
    if (dcraw.isEmpty())
        throw CodecError(
            QStringLiteral("Camera RAW files need the program dcraw, which is not "
                           "installed."));

    const PrivateFolder folder;
    const QString copyPath = folder.filePath(QStringLiteral("camera.raw"));
    QFile copy(copyPath);
    if (!folder.isValid() || !copy.open(QIODevice::WriteOnly) ||
        copy.write(bytes) != bytes.size() || !copy.flush())
        throw CodecError(QStringLiteral("Could not make a temporary copy: ") + copy.errorString());
    copy.close();

    // -c: to standard output, -w: camera white balance, -6 -T: 16-bit TIFF.
    ChildLimits limits;
    limits.timeLimitMs = kDevelopTimeoutMs;
    // The TIFF comes on standard output: 6 bytes a pixel at most, and its header.
    limits.keptOutputBytes = kMaxPicturePixels * 6 + 65536;
    const ChildOutcome run = runChildProgram(dcraw,
                                             {QStringLiteral("-c"), QStringLiteral("-w"),
                                              QStringLiteral("-6"), QStringLiteral("-T"), copyPath},
                                             folder, limits);
    if (!run.started) throw CodecError(QStringLiteral("dcraw could not be started."));
    if (run.timedOut) throw CodecError(QStringLiteral("dcraw took too long and was stopped."));
    if (run.crashed || run.exitCode != 0 || run.output.isEmpty()) {
        QString reason = QString::fromLocal8Bit(run.errors).trimmed();
        reason.replace(copyPath, QStringLiteral("the file"));
        throw CodecError(QStringLiteral("dcraw could not develop the file") +
                         (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
    }
    return run.output;
}

}  // namespace imaging
