#pragma once

#include <QString>
#include <atomic>
#include <utility>

#include "acquire/Scanner.h"

// Scanners through the scanner's child program (vexlo-scanner, beside the
// running executable), which runs SANE: a driver that crashes, hangs or runs
// wild ends that program, never the viewer, and the call throws "The scanner's
// driver stopped working: ..." instead. A scan's frames come through a pipe as
// the device sends them and are put together here. Cancel ends the program's
// scan as SANE cancels one, or the program itself when it does not stop; a
// Cancel that comes before its call has started stops it too.
class ScannerProgram : public Scanner {
public:
    // `program`: the child program to run, programPath() but in tests.
    explicit ScannerProgram(QString program = programPath()) : program_(std::move(program)) {}

    std::vector<ScannerDevice> devices() override;
    ScannerOptions options(const QString& device) override;
    QImage scan(const QString& device, const ScanSettings& settings,
                ScanProgress& progress) override;
    void cancel() override;

    // Where the program is looked for.
    static QString programPath();

private:
    QString program_;
    std::atomic<bool> cancelled_{false};  // for the calls without a ScanProgress
};
