#pragma once

#include <mutex>

#include "acquire/Scanner.h"

// Scanners through SANE. Each call starts and ends its own SANE session, so
// the library holds nothing between scans; only local devices are listed
// (which backends are asked is SANE's configuration, SANE_CONFIG_DIR).
class SaneScanner : public Scanner {
public:
    std::vector<ScannerDevice> devices() override;
    ScannerOptions options(const QString& device) override;
    QImage scan(const QString& device, const ScanSettings& settings,
                ScanProgress& progress) override;
    void cancel() override;

private:
    std::mutex mutex_;
    void* handle_ = nullptr;  // the open device while a scan runs (SANE_Handle)
};
