#pragma once

#include <QSize>
#include <functional>
#include <mutex>

#include "acquire/Scanner.h"

// Scanners through SANE. Each call starts and ends its own SANE session, so
// the library holds nothing between scans; only local devices are listed
// (which backends are asked is SANE's configuration, SANE_CONFIG_DIR). SANE's
// drivers run in the process that calls: only the scanner's child program
// (vexlo-scanner) uses this class, so that a driver's fault never ends the viewer.
class SaneScanner : public Scanner {
public:
    // Makes the Format_ARGB32 picture a scan is put together in.
    using PictureMaker = std::function<QImage(QSize)>;
    explicit SaneScanner(PictureMaker makePicture = {});

    std::vector<ScannerDevice> devices() override;
    ScannerOptions options(const QString& device) override;
    QImage scan(const QString& device, const ScanSettings& settings,
                ScanProgress& progress) override;
    void cancel() override;

private:
    PictureMaker makePicture_;
    std::mutex mutex_;
    void* handle_ = nullptr;  // the open device while a scan runs (SANE_Handle)
};
