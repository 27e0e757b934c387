#pragma once

#include <functional>

// Runs `work` on a worker thread and returns once it has ended. Meanwhile this
// thread goes on with its event loop, so windows repaint, resize and run their
// timers; what input they may take is the caller's to decide (WorkingStatus
// refuses all but its Cancel). `tick`, when given, runs here about every
// kBackgroundTickMs while the work runs: a progress display reads the work's
// progress there. An exception thrown by `work` is thrown again here.
void runOffInterfaceThread(std::function<void()> work, const std::function<void()>& tick = {});

constexpr int kBackgroundTickMs = 50;
