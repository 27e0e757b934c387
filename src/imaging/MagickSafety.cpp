/*
 * Decides what GraphicsMagick may touch on its own. installMagickSafeguards registers
 * confirmAccess with the library; that handler turns each request's mode into an AccessKind and
 * leaves the verdict to magickAccessAllowed, which compares path text only. Whatever no rule
 * admits is refused.
 */
#include "imaging/MagickSafety.h"

#include <Magick++.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace imaging {

namespace {

// GraphicsMagick names its temporary files "gm" + random letters in this folder.
QString magickTemporaryFolder() {
    // The first variable that is set and not empty wins, so MAGICK_TMPDIR takes precedence over
    // TMPDIR.
    for (const char* name : {"MAGICK_TMPDIR", "TMPDIR"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(value));
    }
    return QStringLiteral("/tmp");
}

bool isMagickTemporaryFile(const QString& path) {
    // Worked out once, at the first query; a later change of the environment is not seen.
    static const QString folder = magickTemporaryFolder();
    const QFileInfo info(path);
    // Only direct children of the folder match: with /tmp, "/tmp/gmA1" passes and "/tmp/sub/gmA1"
    // does not.
    return QDir::cleanPath(info.absolutePath()) == folder &&
           info.fileName().startsWith(QLatin1String("gm"));
}

bool isSystemData(const QString& path) {
    return path.startsWith(QLatin1String("/usr/")) && !path.contains(QLatin1String("/../"));
}

MagickPassFail confirmAccess(const MagickLib::ConfirmAccessMode mode, const char* path,
                             MagickLib::ExceptionInfo*) {
    AccessKind kind = AccessKind::Url;
    switch (mode) {
        case MagickLib::FileExecuteConfirmAccessMode:
            kind = AccessKind::Execute;
            break;
        case MagickLib::FileReadConfirmAccessMode:
            kind = AccessKind::Read;
            break;
        case MagickLib::FileWriteConfirmAccessMode:
            kind = AccessKind::Write;
            break;
        // A mode not listed above counts as a URL and is therefore refused.
        default:
            kind = AccessKind::Url;
            break;
    }
    if (magickAccessAllowed(kind, path)) return MagickPass;
    qDebug() << "GraphicsMagick was refused" << MagickLib::ConfirmAccessModeToString(mode)
             << (path ? path : "");
    // GraphicsMagick reports the refusal itself.
    return MagickFail;
}

}  // namespace

bool magickAccessAllowed(AccessKind kind, const char* path) {
    if (!path) return false;
    // Cleaned before the prefix tests: "/usr/../etc/x" becomes "/etc/x" and no longer starts with
    // "/usr/".
    const QString p = QDir::cleanPath(QString::fromLocal8Bit(path));
    switch (kind) {
        case AccessKind::Url:
        case AccessKind::Execute:
            return false;
        case AccessKind::Write:
            return isMagickTemporaryFile(p);
        case AccessKind::Read:
            return isMagickTemporaryFile(p) || isSystemData(p);
    }
    return false;
}

void installMagickSafeguards() {
    static std::once_flag once;
    std::call_once(once, [] {
        MagickLib::MagickSetConfirmAccessHandler(confirmAccess);
        MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMaxPicturePixels);
    });
}

}  // namespace imaging
