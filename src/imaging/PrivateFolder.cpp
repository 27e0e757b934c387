#include "imaging/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// "vexlo-" and six ASCII letters or digits. Checked by hand: the clean-up may
// still run while the program ends, so it touches no object that ends with it.
bool isPrivateFolderName(const char* name) {
    if (std::strncmp(name, "vexlo-", 6) != 0) return false;
    for (int i = 6; i < 12; ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return name[12] == '\0';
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

// One clean-up of a temporary folder: it stays on that folder's mount.
class CleanUp {
public:
    CleanUp(int top, const MountLookup& mountOf) : mountOf_(mountOf), home_(mountOf(top)) {}
    bool staysOn(int folder) const { return home_ && mountOf_(folder) == home_; }

    // Empties the open folder `folder` but for `kept`; links are removed, never
    // followed, and a folder on another mount is left whole.
    bool removeContents(int folder, int depth, const char* kept = nullptr) const {
        DIR* list = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
        if (!list) return false;
        bool emptied = true;
        while (const dirent* entry = ::readdir(list)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (kept && std::strcmp(name, kept) == 0) continue;
            // Anything but a folder goes at the first try, unopened (a mounted
            // file cannot be unlinked).
            if (::unlinkat(folder, name, 0) != 0 && !removeFolder(folder, name, depth + 1))
                emptied = false;
        }
        ::closedir(list);
        return emptied;
    }

private:
    bool removeFolder(int parent, const char* name, int depth) const {
        if (depth > kDeepestRemoved) return false;
        const Descriptor folder(::openat(parent, name, kSafeOpen | O_DIRECTORY));
        return folder.isOpen() && staysOn(folder.get()) && removeContents(folder.get(), depth) &&
               ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
    }

    const MountLookup& mountOf_;
    const std::optional<FolderMount> home_;
};

// Removes the folder `name` in the open `parent` when it is an abandoned
// private folder on the clean-up's mount. Its in-use file goes last, so a
// removal cut short leaves it still marked as abandoned.
bool removeIfAbandoned(int parent, const char* name, const CleanUp& cleanUp) {
    const Descriptor folder(openOwnFolder(parent, name));
    Descriptor lock;
    return folder.isOpen() && cleanUp.staysOn(folder.get()) && abandoned(folder.get(), lock) &&
           cleanUp.removeContents(folder.get(), 0, kInUseFile) &&
           ::unlinkat(folder.get(), kInUseFile, 0) == 0 &&
           ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

int removeAbandonedIn(const char* parent, const MountLookup& mountOf) {
    // The temporary folder itself may be a link (TMPDIR=/a/link).
    const Descriptor top(::open(parent, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    DIR* list = top.isOpen() ? ::fdopendir(::fcntl(top.get(), F_DUPFD_CLOEXEC, 0)) : nullptr;
    if (!list) return 0;
    const CleanUp cleanUp(top.get(), mountOf);
    int removed = 0;
    while (const dirent* entry = ::readdir(list))
        if (isPrivateFolderName(entry->d_name) &&
            removeIfAbandoned(top.get(), entry->d_name, cleanUp))
            ++removed;
    ::closedir(list);
    return removed;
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

std::optional<FolderMount> mountOfFolder(int folder) {
    struct statx info {};
    if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    // A kernel before 5.8 tells the device alone.
    return FolderMount{makedev(info.stx_dev_major, info.stx_dev_minor),
                       (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0};
}

int removeAbandonedPrivateFolders(const QString& parent, const MountLookup& mountOf) {
    return removeAbandonedIn(QFile::encodeName(parent).constData(), mountOf);
}

void startRemovingAbandonedPrivateFolders() {
    // Made here: the thread itself uses no Qt, nothing that ends with the program.
    std::vector<std::string> places{QFile::encodeName(QDir::tempPath()).toStdString()};
    const QString memory = memoryFolderParent();
    if (!memory.isEmpty()) places.push_back(QFile::encodeName(memory).toStdString());
    try {
        std::thread([places = std::move(places)] {
            const MountLookup mountOf = mountOfFolder;
            for (const std::string& place : places) removeAbandonedIn(place.c_str(), mountOf);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the next start cleans up.
    }
}

}  // namespace imaging
