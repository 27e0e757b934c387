#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/ChildProgram.h"
#include "imaging/PrivateFolder.h"
#include "support/PictureFixtures.h"

using fixtures::writeFile;

namespace {

TEST(PrivateFolder, OnlyItsOwnerMayEnterAndItGoesAway) {
    QString where;
    {
        const imaging::PrivateFolder folder;
        ASSERT_TRUE(folder.isValid());
        where = folder.path();
        writeFile(folder.filePath(QStringLiteral("inside")), "x");
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(where).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(QFileInfo::exists(where));
}

// What a killed program leaves: its folder, with an in-use file no process
// holds locked any more (the work folder beside it, or, from earlier versions,
// the pages themselves). Only such folders go; a live one (of an earlier
// version too), another user's kind of folder, one still being made and a
// link stay as they are.
TEST(PrivateFolder, FoldersLeftByAKilledProgramAreRemovedAtTheNextStart) {
    QTemporaryDir parent;
    const QDir top(parent.path());
    const auto makeFolder = [&top](const QString& name, bool inUseFile,
                                   const QString& page = QStringLiteral("page-1.ppm")) {
        top.mkpath(name + QLatin1Char('/') + QFileInfo(page).path());
        writeFile(top.filePath(name + QLatin1Char('/') + page), "P6 left behind");
        if (inUseFile) writeFile(top.filePath(name + QStringLiteral("/.in-use")), "");
    };
    makeFolder(QStringLiteral("vexlo-Ab3dE9"), true);  // abandoned by an earlier version
    // Abandoned, its child program's files in the work folder.
    makeFolder(QStringLiteral("vexlo-Zz9yX8"), true, QStringLiteral("work/deeper/page-1.ppm"));
    makeFolder(QStringLiteral("vexlo-new123"), false);   // being made, or not ours
    makeFolder(QStringLiteral("vexlo-toolong1"), true);  // not our name
    makeFolder(QStringLiteral("vexlo-0ldRun"), true);    // an earlier version's, in use
    const int olderRunLock =
        ::open(QFile::encodeName(top.filePath(QStringLiteral("vexlo-0ldRun/.in-use"))).constData(),
               O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(olderRunLock, LOCK_EX), 0);
    makeFolder(QStringLiteral("kept"), true);
    ASSERT_TRUE(QFile::link(top.filePath(QStringLiteral("kept")),
                            top.filePath(QStringLiteral("vexlo-link01"))));
    const imaging::PrivateFolder live(parent.path());
    ASSERT_TRUE(live.isValid());

    EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 2);
    QStringList left = top.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    left.removeOne(top.relativeFilePath(live.path()).section(QLatin1Char('/'), 0, 0));
    EXPECT_EQ(left, (QStringList{"kept", "vexlo-0ldRun", "vexlo-link01", "vexlo-new123",
                                 "vexlo-toolong1"}));
    EXPECT_TRUE(QFileInfo::exists(top.filePath(QStringLiteral("kept/page-1.ppm"))));
    EXPECT_TRUE(QFileInfo::exists(top.filePath(QStringLiteral("vexlo-0ldRun/page-1.ppm"))));
    EXPECT_TRUE(QFileInfo::exists(live.path()));
    ::close(olderRunLock);
}

// A child program may leave links in its folder, to anything of the user's.
// The clean-up removes the links and never what they lead to: not a file, not
// a folder nor anything in it.
TEST(PrivateFolder, TheCleanUpRemovesLinksButNotWhatTheyLeadTo) {
    QTemporaryDir parent;
    QTemporaryDir outside;
    const QDir elsewhere(outside.path());
    ASSERT_TRUE(elsewhere.mkdir(QStringLiteral("folder")));
    const QStringList precious{"file.txt", "folder/inside.txt"};
    for (const QString& file : precious) writeFile(elsewhere.filePath(file), "keep");
    const QDir abandoned(parent.filePath(QStringLiteral("vexlo-Links1")));
    ASSERT_TRUE(abandoned.mkpath(QStringLiteral("work/deeper")));
    writeFile(abandoned.filePath(QStringLiteral(".in-use")), "");
    for (const QString where : {"", "work/", "work/deeper/"})
        for (const QString target : {"file.txt", "folder"})
            ASSERT_TRUE(QFile::link(elsewhere.filePath(target),
                                    abandoned.filePath(where + QStringLiteral("to-") + target)));

    EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(abandoned.path()));
    for (const QString& file : precious)
        EXPECT_EQ(fixtures::readFile(elsewhere.filePath(file)), QByteArray("keep"))
            << file.toStdString();
}

// Ghostscript may delete and make files where it works. A PostScript program
// that finds its folder and puts a fresh, unlocked in-use file there and in
// the folder above must not make its folder look abandoned to a viewer that
// starts while it runs.
TEST(PrivateFolder, AChildCannotMakeItsLiveFolderLookAbandoned) {
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    ASSERT_FALSE(gs.isEmpty());
    QTemporaryDir parent;
    const imaging::PrivateFolder live(parent.path());
    ASSERT_TRUE(live.isValid());
    const QString input = live.filePath(QStringLiteral("takeover.ps"));
    // The folder it works in, learnt from a temporary file's name.
    writeFile(input, R"(%!PS
(w) (w) .tempfile closefile /name exch def
/folder name length 7 sub name exch 0 exch getinterval def
/replace { /mark exch def { mark deletefile } stopped pop { mark (w) file closefile } stopped pop } def
/join { exch dup length 2 index length add string dup dup 4 2 roll copy length 4 -1 roll putinterval } def
folder (.in-use) join replace
folder (../.in-use) join replace
)");
    const imaging::ChildOutcome run = imaging::runChildProgram(
        gs,
        {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
         QStringLiteral("-dNODISPLAY"), QStringLiteral("--permit-file-read=") + input, input},
        live, {});
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(QFileInfo::exists(live.filePath(QStringLiteral(".in-use"))))
        << "the program made no in-use file: " << run.errors.constData();

    EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(input));
}

// A FIFO in place of the in-use file would make an opening wait for a writer,
// before the viewer shows any window. No lock of ours is held on a FIFO: the
// folder is abandoned, and goes without waiting.
TEST(PrivateFolder, AFifoForAnInUseFileHoldsNothingUp) {
    QTemporaryDir parent;
    const QString stale = parent.filePath(QStringLiteral("vexlo-F1f0aa"));
    ASSERT_TRUE(QDir().mkdir(stale));
    writeFile(stale + QStringLiteral("/page-1.ppm"), "P6 left behind");
    const QByteArray fifo = QFile::encodeName(stale + QStringLiteral("/.in-use"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    auto cleanUp = std::async(std::launch::async, [&parent] {
        return imaging::removeAbandonedPrivateFolders(parent.path());
    });
    if (cleanUp.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the clean-up waits for a writer to the FIFO";
        ::close(::open(fifo.constData(), O_WRONLY | O_NONBLOCK));  // lets it go on
    }
    EXPECT_EQ(cleanUp.get(), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// What a killed run leaves of a folder it made: the folder itself, which its
// end did not remove, with its lock let go as the process went. Until then
// the clean-up leaves it alone.
TEST(PrivateFolder, AFolderLetGoIsRemovedAtTheNextCleanUp) {
    QTemporaryDir parent;
    const QString letGo = parent.filePath(QStringLiteral("vexlo-LetGo1"));
    {
        const imaging::PrivateFolder folder(parent.path());
        ASSERT_TRUE(folder.isValid());
        writeFile(folder.filePath(QStringLiteral("page-1.ppm")), "P6 left behind");
        EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 0);
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("page-1.ppm"))));
        // Out of the way of the object's own removal; its lock goes with it.
        ASSERT_TRUE(QDir().rename(QFileInfo(folder.path()).path(), letGo));
    }
    ASSERT_TRUE(QFileInfo::exists(letGo + QStringLiteral("/work/page-1.ppm")));

    EXPECT_EQ(imaging::removeAbandonedPrivateFolders(parent.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(letGo));
}

// How a folder mounted over one of ours looks to the mount check.
enum class Mounted {
    Bound,        // a bind mount of a folder on the same device: another mount id
    OtherDevice,  // another device, on a kernel that tells no mount id (before 5.8)
};

// Folders on another mount as the clean-up tells them: those named here
// stand in for mount points, everything else is where it really is.
imaging::MountLookup mountedAt(const QStringList& folders, Mounted kind) {
    std::set<std::pair<dev_t, ino_t>> mounted;
    for (const QString& folder : folders) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0)
            mounted.insert({info.st_dev, info.st_ino});
    }
    return [mounted, kind](int folder) -> std::optional<imaging::FolderMount> {
        std::optional<imaging::FolderMount> mount = imaging::mountOfFolder(folder);
        struct stat info {};
        if (!mount || ::fstat(folder, &info) != 0) return std::nullopt;
        if (kind == Mounted::OtherDevice) mount->mount = 0;
        if (mounted.count({info.st_dev, info.st_ino}))
            (kind == Mounted::Bound ? mount->mount : mount->device) += 1000;
        return mount;
    };
}

// An abandoned folder whose work folder, or a folder deeper down, or which
// itself is a mount point: what lies on our own mount goes, and nothing on the
// other is touched, be it a bind mount on our device or another device. The
// folder stays marked as abandoned.
TEST(PrivateFolder, TheCleanUpStopsAtAFolderOnAnotherMount) {
    for (const auto& [kind, name] : {std::pair{Mounted::Bound, "bind mount"},
                                     std::pair{Mounted::OtherDevice, "other device"}}) {
        SCOPED_TRACE(name);
        QTemporaryDir parent;
        const QDir top(parent.path());
        const QStringList kept{"vexlo-Mount1/work/page-1.ppm",
                               "vexlo-Mount2/work/deeper/page-2.ppm",
                               "vexlo-Mount3/work/page-1.ppm"};
        const QStringList gone{"vexlo-Mount2/work/page-1.ppm"};
        for (const QString& file : kept + gone) {
            top.mkpath(QFileInfo(file).path());
            writeFile(top.filePath(file), "P6");
            writeFile(
                top.filePath(file.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/.in-use")),
                "");
        }
        const QStringList mountPoints{top.filePath(QStringLiteral("vexlo-Mount1/work")),
                                      top.filePath(QStringLiteral("vexlo-Mount2/work/deeper")),
                                      top.filePath(QStringLiteral("vexlo-Mount3"))};

        EXPECT_EQ(
            imaging::removeAbandonedPrivateFolders(parent.path(), mountedAt(mountPoints, kind)), 0);
        for (const QString& file : kept)
            EXPECT_TRUE(QFileInfo::exists(top.filePath(file))) << file.toStdString();
        for (const QString& file : gone)
            EXPECT_FALSE(QFileInfo::exists(top.filePath(file))) << file.toStdString();
        for (const char* folder : {"vexlo-Mount1", "vexlo-Mount2", "vexlo-Mount3"})
            EXPECT_TRUE(QFileInfo::exists(top.filePath(folder + QStringLiteral("/.in-use"))))
                << folder;
    }
}

// The mount id the kernel shows in /proc for the open descriptor `fd`.
quint64 mountIdShownInProc(int fd) {
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(fd));
    if (!info.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("mnt_id:")) return line.mid(7).trimmed().toULongLong();
    return 0;
}

// The real check: a folder below the temporary folder is on its mount, /proc
// is not. Two mounts of one device (bind mounts) differ in their mount id
// alone: each folder's is the one the kernel names (from Linux 5.8 on).
TEST(PrivateFolder, TheMountCheckTellsMountsApart) {
    QTemporaryDir parent;
    ASSERT_TRUE(QDir(parent.path()).mkdir(QStringLiteral("below")));
    const auto mountOf = [](const QString& path) {
        const int folder =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto mount = folder >= 0 ? imaging::mountOfFolder(folder) : std::nullopt;
        if (mount) {
            EXPECT_EQ(mount->mount, mountIdShownInProc(folder)) << path.toStdString();
        }
        if (folder >= 0) ::close(folder);
        return mount;
    };
    ASSERT_TRUE(mountOf(parent.path()));
    EXPECT_EQ(mountOf(parent.filePath(QStringLiteral("below"))), mountOf(parent.path()));
    EXPECT_NE(mountOf(QStringLiteral("/proc")), mountOf(parent.path()));
}

// Runs `body` on a thread in a mount namespace of its own: what it mounts no
// other thread or process sees, and it all goes when the thread ends. Says
// why not when the system refuses, as `body` does.
QString inOwnMountNamespace(const std::function<QString()>& body) {
    QString refused;
    std::thread([&refused, &body] {
        // Private first: nothing mounted here may reach the system's namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            refused = QString::fromLocal8Bit(std::strerror(errno));
        else
            refused = body();
    }).join();
    return refused;
}

// Real mounts in abandoned folders: a bind mount of a folder of the same
// device as one's work folder, a memory file system deeper in another's.
TEST(PrivateFolder, TheCleanUpLeavesMountedFoldersWhole) {
    QTemporaryDir parent;
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("precious.txt")), "keep");
    const QDir top(parent.path());
    for (const QString folder : {"vexlo-Bound1/work", "vexlo-Tmpfs1/work/deeper"}) {
        ASSERT_TRUE(top.mkpath(folder));
        writeFile(top.filePath(folder.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/.in-use")),
                  "");
    }
    const QString page = top.filePath(QStringLiteral("vexlo-Tmpfs1/work/page-1.ppm"));
    writeFile(page, "P6");
    const QByteArray bound = QFile::encodeName(top.filePath(QStringLiteral("vexlo-Bound1/work")));
    const QByteArray deeper =
        QFile::encodeName(top.filePath(QStringLiteral("vexlo-Tmpfs1/work/deeper")));
    const QString inMemory = top.filePath(QStringLiteral("vexlo-Tmpfs1/work/deeper/kept.txt"));
    int removed = -1;
    bool inMemoryKept = false;
    const QString refused = inOwnMountNamespace([&]() -> QString {
        if (::mount(QFile::encodeName(elsewhere.path()).constData(), bound.constData(), nullptr,
                    MS_BIND, nullptr) != 0 ||
            ::mount("tmpfs", deeper.constData(), "tmpfs", 0, "size=1m") != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        writeFile(inMemory, "keep");
        removed = imaging::removeAbandonedPrivateFolders(parent.path());
        inMemoryKept = QFileInfo::exists(inMemory);
        return {};
    });
    if (!refused.isEmpty())
        GTEST_SKIP() << "mounting is not allowed here: " << refused.toStdString();

    EXPECT_EQ(removed, 0);
    EXPECT_EQ(fixtures::readFile(elsewhere.filePath(QStringLiteral("precious.txt"))), "keep");
    EXPECT_TRUE(inMemoryKept);
    EXPECT_FALSE(QFileInfo::exists(page));  // on our own mount
}

// The descriptors `ls` started as a child program finds open, by number,
// with what each is (its own listing of the folder aside).
std::map<int, std::string> descriptorsOfAChild(const imaging::ChildChannels& channels) {
    const QString ls = QStandardPaths::findExecutable(QStringLiteral("ls"));
    const imaging::PrivateFolder folder;
    const imaging::ChildOutcome run = imaging::runChildProgram(
        ls, {QStringLiteral("-l"), QStringLiteral("/proc/self/fd/")}, folder, {}, channels);
    EXPECT_TRUE(run.started);
    std::map<int, std::string> open;
    static const QRegularExpression line(QStringLiteral(" (\\d+) -> (.*)$"));
    for (const QByteArray& text : run.output.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch() && !match.captured(2).endsWith(QStringLiteral("/fd")))
            open[match.captured(1).toInt()] = match.captured(2).toStdString();
    }
    return open;
}

// A child program starts with its standard input, output and error, and the
// one descriptor it is given on purpose, under its number: none other of
// ours, whether the viewer was started with it open (`exec 7>file`), a
// library left it open across exec (libdbus's pipes) or it is a private
// folder's lock, which would keep a killed viewer's folder in use. So it is
// whichever way they are closed: a system without close_range lists them in
// /proc, one without /proc too tries every number up to the open-file limit.
// Among ours: the highest number the program looks at, and more than one
// reading of the listing holds.
TEST(ChildProgram, StartsWithNoDescriptorOfOursButTheOneItIsGiven) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ls")).isEmpty());
    QTemporaryDir dir;
    const int startedWith =
        ::open(QFile::encodeName(dir.filePath(QStringLiteral("seven.txt"))).constData(),
               O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(startedWith, 0);
    int libraryPipe[2];
    int frames[2];
    ASSERT_EQ(::pipe(libraryPipe), 0);
    ASSERT_EQ(::pipe2(frames, O_CLOEXEC), 0);
    struct rlimit most {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &most), 0);
    std::vector<int> ours{
        startedWith, libraryPipe[0], libraryPipe[1], frames[0],
        ::fcntl(startedWith, F_DUPFD, int(std::min<rlim_t>(most.rlim_cur, 1 << 20) - 1))};
    for (int more = 0; more < 8; ++more) ours.push_back(::dup(startedWith));
    for (const int descriptor : ours) ASSERT_GE(descriptor, 0);
    struct stat framesPipe {};
    ASSERT_EQ(::fstat(frames[1], &framesPipe), 0);
    imaging::ChildChannels channels;
    channels.sharedDescriptor = frames[1];

    for (const auto& [closing, name] :
         {std::pair{imaging::DescriptorClosing::Range, "close_range"},
          std::pair{imaging::DescriptorClosing::Listing, "the listing in /proc"},
          std::pair{imaging::DescriptorClosing::EveryNumber, "every number"}}) {
        SCOPED_TRACE(name);
        channels.closing = closing;
        std::map<int, std::string> open = descriptorsOfAChild(channels);
        std::map<int, std::string> expected{
            {0, "/dev/null"}, {frames[1], "pipe:[" + std::to_string(framesPipe.st_ino) + "]"}};
        expected[1] = open[1];  // QProcess's own pipes
        expected[2] = open[2];
        EXPECT_EQ(open, expected);
    }
    ours.push_back(frames[1]);
    for (const int descriptor : ours) ::close(descriptor);
}

}  // namespace
