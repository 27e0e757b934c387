#include "imaging/ChildProgram.h"

#include <signal.h>
#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

namespace imaging {

namespace {

void setLimit(int resource, rlim_t value) {
    const struct rlimit limit { value, value };
    ::setrlimit(resource, &limit);
}

}  // namespace

PrivateFolder::PrivateFolder(const QString& parent)
    : dir_((parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/vexlo-XXXXXX")) {
    // mkdtemp makes it 0700 already; say so in case another implementation does not.
    if (dir_.isValid())
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ChildOutcome runChildProgram(const QString& program, const QStringList& arguments,
                             const PrivateFolder& folder, const ChildLimits& limits) {
    ChildOutcome outcome;
    // Nothing of the user's environment reaches the helper (GS_OPTIONS, GS_LIB,
    // TMPDIR...): its temporary folder, the only place it may write, is ours.
    QProcessEnvironment environment;
    for (const char* name : {"TMPDIR", "TEMP", "TMP", "HOME"})
        environment.insert(QString::fromLatin1(name), folder.path());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.setStandardInputFile(QProcess::nullDevice());
    const rlim_t memory = rlim_t(limits.memoryBytes), file = rlim_t(limits.fileBytes);
    const rlim_t cpuSeconds = rlim_t(limits.timeLimitMs / 1000 + 5);
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([memory, file, cpuSeconds] {
        setLimit(RLIMIT_AS, memory);
        setLimit(RLIMIT_FSIZE, file);
        setLimit(RLIMIT_CPU, cpuSeconds);  // in case it outlives us after all
        setLimit(RLIMIT_CORE, 0);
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
    if (!process.waitForStarted()) return outcome;
    outcome.started = true;

    auto keep = [&](QByteArray& kept, QByteArray more) {
        const qint64 room = limits.keptOutputBytes - kept.size();
        if (room > 0) kept.append(more.left(qsizetype(std::min<qint64>(room, more.size()))));
    };
    auto drain = [&] {
        keep(outcome.output, process.readAllStandardOutput());
        keep(outcome.errors, process.readAllStandardError());
    };
    // Short waits, emptying the pipes in between, up to the time limit or a stop.
    constexpr int kSliceMs = 50;
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        const qint64 left = limits.timeLimitMs - clock.elapsed();
        if (left <= 0 || stopAsked()) {
            process.kill();
            process.waitForFinished();
            (left <= 0 ? outcome.timedOut : outcome.stopped) = true;
            break;
        }
        process.waitForFinished(int(std::min<qint64>(left, kSliceMs)));
        drain();
    }
    drain();
    outcome.crashed =
        !outcome.timedOut && !outcome.stopped && process.exitStatus() != QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    return outcome;
}

}  // namespace imaging
