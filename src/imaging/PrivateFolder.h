#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

// The private folders in which child programs work (see ChildProgram.h).
namespace imaging {

// A folder only this user can enter (mode 0700), named "vexlo-" and six
// letters or digits, removed with everything in it when the object goes. While
// it lives, a lock held on a file in it marks it as in use, so a folder whose
// program was killed is known as abandoned (removeAbandonedPrivateFolders).
// The child program works in a folder inside (path()), never beside the lock:
// Ghostscript may delete and make files where it works, and a fresh unlocked
// file there would make a live folder look abandoned.
class PrivateFolder {
public:
    // Made in the system's temporary folder, or inside `parent` when given.
    explicit PrivateFolder(const QString& parent = QString());
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isValid() const { return holder_.isValid() && inUseLock_ >= 0 && !work_.isEmpty(); }
    // The folder the child program works in.
    QString path() const { return work_; }
    QString filePath(const QString& name) const { return work_ + QLatin1Char('/') + name; }

private:
    QTemporaryDir holder_;  // the in-use file and the work folder, nothing else
    int inUseLock_ = -1;    // open, close-on-exec and locked while the folder is in use
    QString work_;
};

// A folder in memory for private folders (/dev/shm), where the system has one
// this user may write in; empty otherwise.
QString memoryFolderParent();

// The mount an open folder lies on: its device and, where the system tells it,
// the mount itself (a bind mount of a folder of the same device is another
// mount). Nothing when it cannot be told.
struct FolderMount {
    quint64 device = 0;
    quint64 mount = 0;
    bool operator==(const FolderMount& other) const {
        return device == other.device && mount == other.mount;
    }
    bool operator!=(const FolderMount& other) const { return !(*this == other); }
};
std::optional<FolderMount> mountOfFolder(int folder);
using MountLookup = std::function<std::optional<FolderMount>(int folder)>;

// Removes from `parent` the private folders that a program of ours left behind
// when it ended without removing them (killed, say): only folders named as
// ours, of this user, holding our in-use file, and only when no process holds
// its lock any more (an in-use file that is no plain file can hold none).
// Opens nothing that could make it wait and follows no link. It stays on
// `parent`'s mount: a folder on another one (a bind or FUSE mount, another
// device), as `mountOf` tells (tests stand in a mount with it), is never
// listed, and nothing below it is removed. Returns how many folders it removed.
int removeAbandonedPrivateFolders(const QString& parent,
                                  const MountLookup& mountOf = mountOfFolder);

// The same in the system's temporary folder and in the memory folder, the two
// places private folders are made, on a thread of its own: it returns at once,
// and the program does not wait for it at its end either. A clean-up cut short
// there leaves the folder it was emptying marked as abandoned, for the next one.
void startRemovingAbandonedPrivateFolders();

}  // namespace imaging
