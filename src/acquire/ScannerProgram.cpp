#include "acquire/ScannerProgram.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "acquire/ScannerProtocol.h"
#include "imaging/ChildProgram.h"

namespace {

using scanner_protocol::Answer;

// Listing the scanners and reading one's options may wait on a slow bus or
// the network; a scan may wait for the lamp to warm up or a page to be fed.
constexpr int kAskLimitMs = 120'000;
constexpr int kScanQuietLimitMs = 180'000;
constexpr int kScanLimitMs = 3'600'000;
// A scan's picture is at most 32767 pixels a side, 4 bytes a pixel.
constexpr int kLargestSide = 32767;
constexpr qint64 kLargestPictureBytes = qint64(kLargestSide) * kLargestSide * 4;
constexpr int kStopGraceMs = 3'000;

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

[[noreturn]] void driverStopped(const QString& why) {
    fail(QStringLiteral("The scanner's driver stopped working: ") + why);
}

QString minutes(int ms) {
    const int count = ms / 60'000;
    return count == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(count);
}

imaging::ChildLimits limitsFor(int timeLimitMs, int quietLimitMs) {
    imaging::ChildLimits limits;
    limits.timeLimitMs = timeLimitMs;
    limits.quietLimitMs = quietLimitMs;
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build's program: its shadow memory takes terabytes of address space.
    limits.memoryBytes = 0;
#else
    limits.memoryBytes = qint64(16) << 30;
#endif
    limits.fileBytes = kLargestPictureBytes;
    limits.keptOutputBytes = 1 << 20;
    limits.stopGraceMs = kStopGraceMs;
    return limits;
}

// Runs the program and reads its answer; nothing when it was cancelled.
// Throws the program's own message, or why it stopped working.
std::optional<Answer> ask(const QStringList& arguments, const imaging::ChildLimits& limits,
                          imaging::ChildChannels channels = {}) {
    const imaging::PrivateFolder folder;
    if (!folder.isValid())
        fail(QStringLiteral("The scanner program could not be given a folder to work in."));
    // The user's SANE configuration, and the home folder where drivers keep
    // what they measured of the device.
    channels.environment = QStringList{QStringLiteral("SANE_*"), QStringLiteral("HOME")};
    const imaging::ChildOutcome run = imaging::runChildProgram(ScannerProgram::programPath(),
                                                               arguments, folder, limits, channels);
    if (!run.started) fail(QStringLiteral("The scanner program could not be started."));
    if (run.stopped) return std::nullopt;
    if (run.timedOut)
        driverStopped(
            QStringLiteral("it did not finish within %1.").arg(minutes(limits.timeLimitMs)));
    if (run.fellQuiet)
        driverStopped(
            QStringLiteral("it did not answer for %1.").arg(minutes(limits.quietLimitMs)));
    if (run.crashed)
        driverStopped(QStringLiteral("it crashed (%1).")
                          .arg(QString::fromLocal8Bit(::strsignal(run.exitCode))));
    Answer answer = scanner_protocol::readAnswer(run.output);
    if (!answer.finished || run.exitCode != 0)
        driverStopped(QStringLiteral("it ended unexpectedly."));
    if (answer.failure) fail(*answer.failure);
    return answer;
}

// The memory a scan is put together in: a file with no name that only the
// viewer and the scanner program hold.
class SharedPicture {
public:
    SharedPicture() : descriptor_(::memfd_create("vexlo-scan", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
        if (descriptor_ < 0)
            fail(QStringLiteral("The scan could not be given memory: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~SharedPicture() { ::close(descriptor_); }
    SharedPicture(const SharedPicture&) = delete;
    SharedPicture& operator=(const SharedPicture&) = delete;

    int descriptor() const { return descriptor_; }

    // The picture the program left there, once it has ended.
    QImage picture(QSize size) const {
        if (size.width() < 1 || size.height() < 1 || size.width() > kLargestSide ||
            size.height() > kLargestSide)
            driverStopped(QStringLiteral("it sent a broken picture."));
        // Sealed first: nothing can shrink the file under our mapping any more.
        struct stat info {};
        const qint64 bytes = qint64(size.width()) * 4 * size.height();
        if (::fcntl(descriptor_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0 ||
            ::fstat(descriptor_, &info) != 0 || info.st_size < bytes)
            driverStopped(QStringLiteral("it sent a broken picture."));
        const QImage picture = scanner_protocol::mappedPicture(descriptor_, size);
        if (picture.isNull()) throw std::bad_alloc();
        return picture;
    }

private:
    int descriptor_;
};

}  // namespace

QString ScannerProgram::programPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vexlo-scanner");
}

std::vector<ScannerDevice> ScannerProgram::devices() {
    cancelled_ = false;
    imaging::ChildLimits limits = limitsFor(kAskLimitMs, 0);
    limits.stop = &cancelled_;
    const std::optional<Answer> answer = ask({QStringLiteral("devices")}, limits);
    return answer ? answer->devices : std::vector<ScannerDevice>();
}

ScannerOptions ScannerProgram::options(const QString& device) {
    cancelled_ = false;
    imaging::ChildLimits limits = limitsFor(kAskLimitMs, 0);
    limits.stop = &cancelled_;
    const std::optional<Answer> answer = ask({QStringLiteral("options"), device}, limits);
    if (!answer) return {};
    if (!answer->options) driverStopped(QStringLiteral("it sent a broken answer."));
    return *answer->options;
}

QImage ScannerProgram::scan(const QString& device, const ScanSettings& settings,
                            ScanProgress& progress) {
    const SharedPicture shared;
    imaging::ChildLimits limits = limitsFor(kScanLimitMs, kScanQuietLimitMs);
    limits.stop = &progress.cancelled;
    imaging::ChildChannels channels;
    channels.sharedDescriptor = shared.descriptor();
    QByteArray unfinished;  // the start of a line still to come
    channels.onOutput = [&progress, &unfinished](const QByteArray& more) {
        unfinished += more;
        const qsizetype end = unfinished.lastIndexOf('\n');
        if (end < 0) return;
        if (const std::optional<int> percent = scanner_protocol::lastProgress(unfinished.left(end)))
            progress.percent = *percent;
        unfinished.remove(0, end + 1);
    };
    const std::optional<Answer> answer = ask(
        scanner_protocol::scanArguments(device, settings, shared.descriptor()), limits, channels);
    if (!answer || answer->cancelled) return QImage();
    if (!answer->picture) driverStopped(QStringLiteral("it sent no picture."));
    return shared.picture(*answer->picture);
}

void ScannerProgram::cancel() {
    // A scan stops on its progress's cancel; the other calls on this.
    cancelled_ = true;
}
