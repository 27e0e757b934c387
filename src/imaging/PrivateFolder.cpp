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
#include <cstring>

namespace imaging {

namespace {

// The file whose lock marks a folder as in use. It is locked before it gets
// this name, so a folder that has it under this name is either held or abandoned.
// Earlier versions of the program kept it in the same place, but beside the
// child program's files: the same test holds for the folders they leave.
const char* const kInUseFile = ".in-use";
const char* const kInUseFileBeingMade = ".in-use-new";
const char* const kWorkFolder = "work";

// Never waits on a FIFO or a device, never follows a link, and stays ours
// across a child program's start.
constexpr int kSafeOpen = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Deeper than any folder a child program of ours makes; what lies deeper stays.
constexpr int kDeepestRemoved = 64;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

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

bool isPrivateFolderName(const char* name) {
    static const QRegularExpression pattern(QStringLiteral("^vexlo-[A-Za-z0-9]{6}$"));
    return pattern.match(QFile::decodeName(name)).hasMatch();
}

// The folder `name` in `parent` when it is a folder of this user, not a link to one.
int openOwnFolder(int parent, const char* name) {
    const int fd = ::openat(parent, name, kSafeOpen | O_DIRECTORY);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Whether the open private folder `folder` is abandoned: its in-use file is
// there and no process holds a lock on it. The lock taken then stays in `lock`
// while the folder goes.
bool abandoned(int folder, Descriptor& lock) {
    struct stat named {};
    if (::fstatat(folder, kInUseFile, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return false;  // not ours, or still being made
    if (named.st_uid != ::geteuid()) return false;
    if (!S_ISREG(named.st_mode)) return true;  // a FIFO, a link...: never our lock
    lock.reset(::openat(folder, kInUseFile, kSafeOpen));
    struct stat opened {};
    // Replaced since it was looked at: the next start decides.
    if (!lock.isOpen() || ::fstat(lock.get(), &opened) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev)
        return false;
    return ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
}

bool removeContents(int folder, int depth);

bool removeFolder(int parent, const char* name, int depth) {
    if (depth > kDeepestRemoved) return false;
    const Descriptor folder(::openat(parent, name, kSafeOpen | O_DIRECTORY));
    return folder.isOpen() && removeContents(folder.get(), depth) &&
           ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// Empties the open folder `folder`; links are removed, never followed.
bool removeContents(int folder, int depth) {
    DIR* list = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!list) return false;
    bool emptied = true;
    while (const dirent* entry = ::readdir(list)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // Anything but a folder goes at the first try, unopened.
        if (::unlinkat(folder, name, 0) != 0 && !removeFolder(folder, name, depth + 1))
            emptied = false;
    }
    ::closedir(list);
    return emptied;
}

}  // namespace

PrivateFolder::PrivateFolder(const QString& parent)
    : holder_((parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/vexlo-XXXXXX")) {
    if (!holder_.isValid()) return;
    // mkdtemp makes it 0700 already; say so in case another implementation does not.
    QFile::setPermissions(holder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    inUseLock_ = lockInUse(holder_.path());
    const QString work = holder_.filePath(QLatin1String(kWorkFolder));
    if (inUseLock_ >= 0 && ::mkdir(QFile::encodeName(work).constData(), 0700) == 0) work_ = work;
}

PrivateFolder::~PrivateFolder() {
    // The folder goes before its lock: it is never seen unlocked while it exists.
    holder_.remove();
    if (inUseLock_ >= 0) ::close(inUseLock_);
}

QString memoryFolderParent() {
    const QFileInfo shared(QStringLiteral("/dev/shm"));
    return shared.isDir() && shared.isWritable() ? shared.filePath() : QString();
}

int removeAbandonedPrivateFolders(const QString& parent) {
    int removed = 0;
    DIR* list = ::opendir(QFile::encodeName(parent).constData());
    if (!list) return 0;
    while (const dirent* entry = ::readdir(list)) {
        if (!isPrivateFolderName(entry->d_name)) continue;
        const Descriptor folder(openOwnFolder(::dirfd(list), entry->d_name));
        Descriptor lock;
        if (folder.isOpen() && abandoned(folder.get(), lock) && removeContents(folder.get(), 0) &&
            ::unlinkat(::dirfd(list), entry->d_name, AT_REMOVEDIR) == 0)
            ++removed;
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
