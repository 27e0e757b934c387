#include "imaging/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace imaging {

namespace {

// The file whose lock marks a folder as in use. It is locked before it gets
// this name, so a folder that has it under this name is either held or abandoned.
const char* const kInUseFile = ".in-use";
const char* const kInUseFileBeingMade = ".in-use-new";

int lockInUse(const QString& folder) {
    const QByteArray made = QFile::encodeName(folder + QLatin1Char('/') + kInUseFileBeingMade);
    const QByteArray named = QFile::encodeName(folder + QLatin1Char('/') + kInUseFile);
    const int fd =
        ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX) != 0 || ::rename(made.constData(), named.constData()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isPrivateFolderName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^vexlo-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// Whether `folder` (already known to be a folder of this user) is ours and abandoned:
// its in-use file can be locked. The lock is kept in `lock` while the folder goes.
bool abandoned(const QString& folder, int& lock) {
    const QByteArray inUse = QFile::encodeName(folder + QLatin1Char('/') + kInUseFile);
    lock = ::open(inUse.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) return false;  // not ours, or still being made
    struct stat info {};
    return ::fstat(lock, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           ::flock(lock, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

PrivateFolder::PrivateFolder(const QString& parent)
    : dir_((parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/vexlo-XXXXXX")) {
    if (!dir_.isValid()) return;
    // mkdtemp makes it 0700 already; say so in case another implementation does not.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    inUseLock_ = lockInUse(dir_.path());
}

PrivateFolder::~PrivateFolder() {
    // The folder goes before its lock: it is never seen unlocked while it exists.
    dir_.remove();
    if (inUseLock_ >= 0) ::close(inUseLock_);
}

QString memoryFolderParent() {
    const QFileInfo shared(QStringLiteral("/dev/shm"));
    return shared.isDir() && shared.isWritable() ? shared.filePath() : QString();
}

int removeAbandonedPrivateFolders(const QString& parent) {
    int removed = 0;
    const QByteArray parentPath = QFile::encodeName(parent);
    DIR* list = ::opendir(parentPath.constData());
    if (!list) return 0;
    while (const dirent* entry = ::readdir(list)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!isPrivateFolderName(name)) continue;
        struct stat info {};
        if (::fstatat(::dirfd(list), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const QString folder = parent + QLatin1Char('/') + name;
        int lock = -1;
        // Symbolic links inside are removed, never followed.
        if (abandoned(folder, lock) && QDir(folder).removeRecursively()) ++removed;
        if (lock >= 0) ::close(lock);
    }
    ::closedir(list);
    return removed;
}

void removeAbandonedPrivateFolders() {
    removeAbandonedPrivateFolders(QDir::tempPath());
    const QString memory = memoryFolderParent();
    if (!memory.isEmpty()) removeAbandonedPrivateFolders(memory);
}

}  // namespace imaging
