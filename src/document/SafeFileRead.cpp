#include "document/SafeFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imaging/PictureMemory.h"

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Why opening failed, said plainly; a symbolic link that leads in a circle is
// not "missing".
QString openFailure(const QString& path, int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("%1 does not exist.").arg(shown(path));
        case ELOOP:
            return QStringLiteral("%1 is a symbolic link that leads round in a loop.")
                .arg(shown(path));
        case EACCES:
        case EPERM:
            return QStringLiteral("%1 may not be read (no permission).").arg(shown(path));
        case ENOTDIR:
            return QStringLiteral("%1: a part of the path is not a folder.").arg(shown(path));
        case ENAMETOOLONG:
            return QStringLiteral("%1: the path is too long.").arg(shown(path));
        case EISDIR:
            return QStringLiteral("%1 is a folder, not a file.").arg(shown(path));
        default:
            return shown(path) + QStringLiteral(": ") +
                   QString::fromLocal8Bit(std::strerror(error));
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

QByteArray readUserFile(const QString& path) {
    if (path.isEmpty()) throw FileReadError(QStringLiteral("No file was given."));
    // Non-blocking, so that opening a pipe with no writer returns at once.
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) throw FileReadError(openFailure(path, errno));

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileReadError(openFailure(path, errno));
    if (S_ISDIR(info.st_mode))
        throw FileReadError(QStringLiteral("%1 is a folder, not a file.").arg(shown(path)));
    if (!S_ISREG(info.st_mode))
        throw FileReadError(QStringLiteral("%1 is not a regular file.").arg(shown(path)));
    if (info.st_size > kMaxUserFileBytes)
        throw FileReadError(QStringLiteral("%1 is too large to open.").arg(shown(path)));

    // The file may change while it is read: read what is there, up to the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size));
    // A picture file of tens of megabytes would otherwise be read into
    // thousands of freshly faulted small pages.
    imaging::adviseHugePages(bytes.data(), size_t(bytes.size()));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= kMaxUserFileBytes) break;
            bytes.resize(std::min<qint64>(kMaxUserFileBytes, bytes.size() + 65536));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(openFailure(path, errno));
        }
        if (got == 0) break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}
