#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

// Calls `check` at every turn of the event loop while it lives: a test acts
// through it while work runs off the interface thread.
class LoopTurns {
public:
    explicit LoopTurns(std::function<void()> check) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(check));
        timer_.start(0);
    }

private:
    QTimer timer_;
};
