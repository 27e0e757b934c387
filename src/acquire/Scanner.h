#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <vector>

// One scanner as the system lists it.
struct ScannerDevice {
    QString name;   // how the scanner is opened
    QString label;  // what the user sees: vendor, model and kind
};

// How a scan is going, shared between the scanning thread and the window.
struct ScanProgress {
    std::atomic<int> percent{-1};  // -1 while the size of the picture is unknown
    std::atomic<bool> cancelled{false};
};

// What the scan window needs of a scanning system. devices() and scan() may
// block for seconds (a device on a slow bus, a scan in progress) and are run
// off the user-interface thread; they throw std::runtime_error with a message
// for the user when the system or the device fails.
class Scanner {
public:
    virtual ~Scanner() = default;

    virtual std::vector<ScannerDevice> devices() = 0;

    // Scans one colour picture from the device named `device`. Stops early, with
    // a null picture, once `progress.cancelled` is set and cancel() was called.
    virtual QImage scan(const QString& device, ScanProgress& progress) = 0;

    // Asks a running scan to stop; may be called from any thread.
    virtual void cancel() = 0;
};
