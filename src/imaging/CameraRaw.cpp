#include "imaging/CameraRaw.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "imaging/MagickFileCodec.h"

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

    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/vexlo-raw-XXXXXX.raw"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        throw CodecError(QStringLiteral("Could not make a temporary copy: ") + copy.errorString());
    copy.close();

    // -c: to standard output, -w: camera white balance, -6 -T: 16-bit TIFF.
    QProcess process;
    process.start(dcraw, {QStringLiteral("-c"), QStringLiteral("-w"), QStringLiteral("-6"),
                          QStringLiteral("-T"), copy.fileName()});
    if (!process.waitForStarted()) throw CodecError(QStringLiteral("dcraw could not be started."));
    if (!process.waitForFinished(kDevelopTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        throw CodecError(QStringLiteral("dcraw took too long and was stopped."));
    }
    const QByteArray tiff = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || tiff.isEmpty()) {
        QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        reason.replace(copy.fileName(), QStringLiteral("the file"));
        throw CodecError(QStringLiteral("dcraw could not develop the file") +
                         (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
    }
    return tiff;
}

}  // namespace imaging
