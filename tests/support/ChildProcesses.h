#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

namespace fixtures {

// A running child process of this test process whose program file is named
// `name` ("gs", "dcraw"), or 0 for none; one that has ended and waits to be
// reaped does not count.
inline pid_t runningChild(const QByteArray& name) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state parent ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != name) continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[1].toInt() == int(::getpid()))
            return pid_t(entry.toInt());
    }
    return 0;
}

// The child named `name` once it runs; 0 when none ran while `going` held,
// or within a minute, however busy the machine.
inline pid_t awaitRunningChild(const QByteArray& name, const std::function<bool()>& going) {
    QElapsedTimer clock;
    clock.start();
    for (; going() && clock.elapsed() < 60'000;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        if (const pid_t child = runningChild(name)) return child;
    return 0;
}

// Whether the process `pid` has ended and been reaped.
inline bool processGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace fixtures
