#include "imaging/ChildProgram.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "imaging/ChildOutput.h"

namespace imaging {

namespace {

void setLimit(int resource, rlim_t value) {
    const struct rlimit limit { value, value };
    ::setrlimit(resource, &limit);
}

// Every descriptor above standard error that /proc lists as open; false
// without /proc. Qt runs the child's modifier on a stack of a few kilobytes,
// most of it in use already: a small buffer, on the stack only when this is
// needed.
[[gnu::noinline]] bool closeOnExecListed() {
    const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return false;
    alignas(dirent64) char entries[128];
    ssize_t size = 0;
    while ((size = ::getdents64(listing, entries, sizeof entries)) > 0)
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            int descriptor = 0;
            for (const char* digit = entry->d_name; *digit >= '0' && *digit <= '9'; ++digit)
                descriptor = descriptor * 10 + (*digit - '0');
            if (descriptor > 2 && descriptor != listing) ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
        }
    ::close(listing);
    return true;
}

// Every number a descriptor may have, up to the open-file limit.
void closeOnExecEveryNumber() {
    struct rlimit most {};
    if (::getrlimit(RLIMIT_NOFILE, &most) != 0) return;
    for (rlim_t descriptor = 3; descriptor < std::min<rlim_t>(most.rlim_cur, 1 << 20); ++descriptor)
        ::fcntl(int(descriptor), F_SETFD, FD_CLOEXEC);
}

// Marks every descriptor above standard error close-on-exec, so that the
// program gets none of ours: not one the viewer was started with, nor a
// library's pipe. Runs between fork and exec: system calls only.
void closeOnExecAboveStandardError(DescriptorClosing way) {
    if (way == DescriptorClosing::Range && ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    if (way != DescriptorClosing::EveryNumber && closeOnExecListed()) return;
    closeOnExecEveryNumber();
}

using FileIds = std::set<std::pair<dev_t, ino_t>>;

qint64 bytesOf(const struct stat& info) {
    return qint64(info.st_blocks) * 512;
}

// The files under the open folder `dir`, without following symbolic links.
qint64 filesBytes(int dir, FileIds& seen, int depth) {
    DIR* list = ::fdopendir(dir);
    if (!list) {
        ::close(dir);
        return 0;
    }
    qint64 total = 0;
    while (const dirent* entry = ::readdir(list)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info {};
        if (::fstatat(::dirfd(list), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && seen.insert({info.st_dev, info.st_ino}).second) {
            total += bytesOf(info);
        } else if (S_ISDIR(info.st_mode) && depth < 16) {
            const int sub =
                ::openat(::dirfd(list), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) total += filesBytes(sub, seen, depth + 1);
        }
    }
    ::closedir(list);
    return total;
}

// A file deleted while open is in no folder, yet takes its room until it is
// closed: the process's open files with no name left count too.
qint64 deletedOpenBytes(qint64 pid, FileIds& seen) {
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* list = ::opendir(fds.constData());
    if (!list) return 0;
    qint64 total = 0;
    while (const dirent* entry = ::readdir(list)) {
        struct stat info {};
        if (entry->d_name[0] == '.' || ::fstatat(::dirfd(list), entry->d_name, &info, 0) != 0)
            continue;
        if (S_ISREG(info.st_mode) && info.st_nlink == 0 &&
            seen.insert({info.st_dev, info.st_ino}).second)
            total += bytesOf(info);
    }
    ::closedir(list);
    return total;
}

qint64 folderBytesInUse(const QString& folder, qint64 pid) {
    FileIds seen;
    const int dir = ::open(QFile::encodeName(folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const qint64 named = dir >= 0 ? filesBytes(dir, seen, 0) : 0;
    return named + deletedOpenBytes(pid, seen);
}

QProcessEnvironment cleanEnvironment(const PrivateFolder& folder, const QStringList& passed) {
    // Nothing of the user's environment reaches the helper (GS_OPTIONS, GS_LIB,
    // TMPDIR...) unless asked for: its temporary folder is ours.
    QProcessEnvironment environment;
    for (const char* name : {"TMPDIR", "TEMP", "TMP", "HOME"})
        environment.insert(QString::fromLatin1(name), folder.path());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const QProcessEnvironment ours = QProcessEnvironment::systemEnvironment();
    for (const QString& name : ours.keys())
        for (const QString& wanted : passed) {
            const bool match = wanted.endsWith(QLatin1Char('*'))
                                   ? name.startsWith(wanted.chopped(1))
                                   : name == wanted;
            if (match) environment.insert(name, ours.value(name));
        }
    return environment;
}

// Why a program was ended before it finished.
enum class Ending { None, TimedOut, Overran, Stopped };

}  // namespace

ChildOutcome runChildProgram(const QString& program, const QStringList& arguments,
                             const PrivateFolder& folder, const ChildLimits& limits,
                             const ChildChannels& channels) {
    ChildOutcome outcome;
    ChildOutput output(limits.keptOutputBytes);
    if (!output.isValid()) return outcome;
    QProcess process;
    // Its output goes to our own pipes (see ChildOutput), not QProcess's.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setProcessEnvironment(cleanEnvironment(folder, channels.environment));
    process.setWorkingDirectory(folder.path());
    process.setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = limits.memoryBytes > 0 ? rlim_t(limits.memoryBytes) : RLIM_INFINITY;
    const rlim_t file = rlim_t(limits.fileBytes);
    const rlim_t cpuSeconds = rlim_t(limits.timeLimitMs / 1000 + 5);
    const int shared = channels.sharedDescriptor;
    const DescriptorClosing closing = channels.closing;
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([memory, file, cpuSeconds, shared, closing, &output] {
        output.connectInChild();
        setLimit(RLIMIT_AS, memory);
        setLimit(RLIMIT_FSIZE, file);
        setLimit(RLIMIT_CPU, cpuSeconds);  // in case it outlives us after all
        setLimit(RLIMIT_CORE, 0);
        // Its standard input, output and error are on 0-2 already.
        closeOnExecAboveStandardError(closing);
        // Ours is closed on exec; the child's copy stays open across it.
        if (shared >= 0) ::fcntl(shared, F_SETFD, ::fcntl(shared, F_GETFD) & ~FD_CLOEXEC);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
    const auto stopAsked = [&limits] { return limits.stop && limits.stop->load(); };
    if (stopAsked()) {
        outcome.stopped = true;
        return outcome;
    }
    process.start(program, arguments);
    const bool started = process.waitForStarted();
    output.closeChildEnds();
    if (!started) return outcome;
    outcome.started = true;
    const qint64 pid = process.processId();

    QElapsedTimer clock;
    const auto endingDue = [&] {
        if (clock.elapsed() >= limits.timeLimitMs) return Ending::TimedOut;
        if (stopAsked()) return Ending::Stopped;
        if (limits.folderBytes > 0 && folderBytesInUse(folder.path(), pid) > limits.folderBytes)
            return Ending::Overran;
        return Ending::None;
    };
    // Short waits, emptying the pipes in between, until it ends or is ended.
    // Files grow fast: their room is looked at more often.
    const int sliceMs = limits.folderBytes > 0 ? 20 : 50;
    Ending ending = Ending::None;
    QDeadlineTimer killAt(QDeadlineTimer::Forever);
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        if (ending == Ending::None) {
            ending = endingDue();
            if (ending == Ending::Stopped && limits.stopGraceMs > 0) {
                process.terminate();
                killAt.setRemainingTime(limits.stopGraceMs);
            } else if (ending != Ending::None) {
                process.kill();
            }
        } else if (killAt.hasExpired()) {
            process.kill();
            killAt = QDeadlineTimer(QDeadlineTimer::Forever);
        }
        // Its output is read as it comes, its end noticed between.
        if (output.ended())
            process.waitForFinished(sliceMs);
        else
            output.readFor(sliceMs);
        process.waitForFinished(0);
    }
    output.readRest();
    outcome.output = output.output();
    outcome.errors = output.errors();
    outcome.timedOut = ending == Ending::TimedOut;
    outcome.overran = ending == Ending::Overran;
    outcome.stopped = ending == Ending::Stopped;
    outcome.crashed = ending == Ending::None && process.exitStatus() != QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    return outcome;
}

}  // namespace imaging
