#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "acquire/ScanFrames.h"
#include "acquire/ScanSettings.h"

// Scanners through SANE. Each call starts and ends its own SANE session, so
// the library holds nothing between scans; only local devices are listed
// (which backends are asked is SANE's configuration, SANE_CONFIG_DIR). SANE's
// drivers run in the process that calls: the scanner's child program
// (vexlo-scanner) uses this class, so that a driver's fault never ends the
// viewer. Every call may block for seconds; a failing system or device throws
// std::runtime_error with a message for the user.
class SaneScanner {
public:
    std::vector<ScannerDevice> devices();

    // What the device named `device` offers to choose from.
    ScannerOptions options(const QString& device);

    // Scans one picture from the device named `device` as `settings` ask,
    // handing its frames to `receiver` as they come. Returns the picture type
    // the device sent: `settings.type`, or a richer one where it has no mode
    // of that type (convertToPictureType turns it). Stops early, with nothing,
    // once `cancelled` is set and cancel() was called, or when the device
    // itself cancels.
    std::optional<PictureType> scan(const QString& device, const ScanSettings& settings,
                                    FrameReceiver& receiver, const std::atomic<bool>& cancelled);

    // Asks a running scan to stop; may be called from any thread.
    void cancel();

private:
    std::mutex mutex_;
    void* handle_ = nullptr;  // the open device while a scan runs (SANE_Handle)
};
