#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>

// Helper programs (Ghostscript, dcraw) run as the program's own child processes,
// never through a shell and never by GraphicsMagick: each one works in a private
// folder of its own, with a clean environment whose temporary folder is that
// private folder, under a time limit and with limits on its memory, CPU time and
// the size of any file it writes. It dies with the program.
namespace imaging {

// A folder only this user can enter (mode 0700), removed with everything in it
// when the object goes.
class PrivateFolder {
public:
    // Made in the system's temporary folder, or inside `parent` when given.
    explicit PrivateFolder(const QString& parent = QString());
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

struct ChildLimits {
    int timeLimitMs = 20'000;
    qint64 memoryBytes = qint64(2) << 30;  // address space
    qint64 fileBytes = qint64(1) << 30;    // largest file it may write
    // Kept of each of standard output and standard error; the rest is read
    // and dropped, so a program that prints without end cannot fill our memory.
    qint64 keptOutputBytes = 64 * 1024;
    // When given: the program is ended as soon as this becomes true (the user
    // cancelled), and not started when it already is.
    const std::atomic<bool>* stop = nullptr;
};

struct ChildOutcome {
    bool started = false;
    bool timedOut = false;  // killed at the time limit
    bool stopped = false;   // ended because `stop` was set
    bool crashed = false;   // ended by a signal (a limit reached, say)
    int exitCode = -1;
    QByteArray output;  // standard output, up to keptOutputBytes
    QByteArray errors;  // standard error, up to keptOutputBytes
};

// Runs `program` (an absolute path) with `arguments` in `folder` and waits for
// it, at most `limits.timeLimitMs`; a program still running then is killed, as
// it is when `limits.stop` is set.
ChildOutcome runChildProgram(const QString& program, const QStringList& arguments,
                             const PrivateFolder& folder, const ChildLimits& limits);

}  // namespace imaging
