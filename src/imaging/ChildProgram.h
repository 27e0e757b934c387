#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

#include "imaging/PrivateFolder.h"

// Helper programs (Ghostscript, dcraw, our own child programs) run as the
// program's own child processes, never through a shell and never by
// GraphicsMagick: each one works in a private folder of its own, with a clean
// environment whose temporary folder is that private folder, under a time limit
// and with limits on its memory, CPU time and the size of any file it writes.
// It dies with the program.
namespace imaging {

struct ChildLimits {
    int timeLimitMs = 20'000;
    qint64 memoryBytes = qint64(2) << 30;  // address space; 0 for none
    qint64 fileBytes = qint64(1) << 30;    // largest file it may write
    // When set: the most that the files in its private folder may take
    // together, files it has deleted but still holds open included. Looked at
    // every few hundredths of a second; past it the program is ended.
    qint64 folderBytes = 0;
    // Kept of each of standard output and standard error; the rest is read
    // and dropped, so a program that prints without end cannot fill our memory.
    qint64 keptOutputBytes = 64 * 1024;
    // When given: the program is ended as soon as this becomes true (the user
    // cancelled), and not started when it already is.
    const std::atomic<bool>* stop = nullptr;
    // How long a program asked to stop (SIGTERM) may take to end by itself
    // before it is killed; 0: killed at once.
    int stopGraceMs = 0;
};

// How the descriptors above standard error are kept from the program: the
// first way tried, each falling back to the next. close_range needs Linux
// 5.11 and the listing /proc; tests take the older ways, which a newer system
// never needs.
enum class DescriptorClosing { Range, Listing, EveryNumber };

// What passes to the program besides its arguments.
struct ChildChannels {
    // Variables of our own environment passed on by name ("SANE_*": every name
    // that begins so); the rest of its environment is always the clean one.
    QStringList environment;
    // An open descriptor the program inherits, under the same number.
    int sharedDescriptor = -1;
    DescriptorClosing closing = DescriptorClosing::Range;
};

struct ChildOutcome {
    bool started = false;
    bool timedOut = false;  // killed at the time limit
    bool overran = false;   // killed when its folder's files passed folderBytes
    bool stopped = false;   // ended because `stop` was set
    bool crashed = false;   // ended by a signal (a limit reached, say)
    int exitCode = -1;      // the signal's number when it crashed
    QByteArray output;      // standard output, up to keptOutputBytes
    QByteArray errors;      // standard error, up to keptOutputBytes
};

// Runs `program` (an absolute path) with `arguments` in `folder` and waits for
// it, at most `limits.timeLimitMs`; a program still running then is killed, as
// it is when `limits.stop` is set or another limit is passed.
ChildOutcome runChildProgram(const QString& program, const QStringList& arguments,
                             const PrivateFolder& folder, const ChildLimits& limits,
                             const ChildChannels& channels = {});

}  // namespace imaging
