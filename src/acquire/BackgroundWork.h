#pragma once

#include <QString>
#include <functional>

struct ScanProgress;
class QWidget;

// Runs `work` on a worker thread while the event loop goes on, so the windows
// stay responsive during a device's slow answer. A progress window with Cancel
// appears over `parent` once the work takes longer than a second; Cancel sets
// `progress.cancelled` and calls `cancel`, then waits for the work to stop.
// An exception thrown by `work` is thrown again here.
void runInBackground(QWidget* parent, const QString& label, ScanProgress& progress,
                     const std::function<void()>& cancel, std::function<void()> work);
