#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <vector>

#include "acquire/ScanSettings.h"

// How a scan is going, shared between the scanning thread and the window.
struct ScanProgress {
    std::atomic<int> percent{-1};  // -1 while the size of the picture is unknown
    std::atomic<bool> cancelled{false};
};

// What the scan windows need of a scanning system. Every call may block for
// seconds (a device on a slow bus, a scan in progress) and is run off the
// user-interface thread; a failing system or device throws
// std::runtime_error with a message for the user.
class Scanner {
public:
    virtual ~Scanner() = default;

    virtual std::vector<ScannerDevice> devices() = 0;

    // What the device named `device` offers to choose from.
    virtual ScannerOptions options(const QString& device) = 0;

    // Scans one picture from the device named `device` as `settings` ask. Stops
    // early, with a null picture, once `progress.cancelled` is set and cancel()
    // was called.
    virtual QImage scan(const QString& device, const ScanSettings& settings,
                        ScanProgress& progress) = 0;

    // Asks the call running (a scan, a listing, a reading of options) to stop,
    // also when it comes before the call has started; may be called from any
    // thread. A cancelled scanner may stay so: the windows take one per job.
    virtual void cancel() = 0;
};
