#pragma once

#include <QDeadlineTimer>
#include <chrono>
#include <functional>
#include <thread>

namespace fixtures {

// How long a test waits for what a fault could make it wait for forever:
// far longer than anything takes on a busy machine, shorter than the test's
// own time limit, so that the test fails saying what it waited for.
constexpr int kDeadlineMs = 120'000;

// Whether `condition` holds before `waitMs` has passed, asked again every
// `everyMs` milliseconds (more for a condition that is costly to ask).
inline bool becomesTrue(const std::function<bool()>& condition, int waitMs = kDeadlineMs,
                        int everyMs = 1) {
    const QDeadlineTimer deadline(waitMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    return true;
}

}  // namespace fixtures
