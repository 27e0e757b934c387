#include "acquire/ScannerProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>

#include "acquire/FrameAssembly.h"
#include "acquire/ScannerProtocol.h"
#include "imaging/ChildProgram.h"

namespace {

using scanner_protocol::Answer;

// Listing the scanners and reading one's options may wait on a slow bus or the
// network. A scan may wait for the lamp to warm up or a page to be fed, but a
// driver that sends nothing for minutes has hung.
constexpr int kAskLimitMs = 120'000;
constexpr int kScanQuietLimitMs = 180'000;
constexpr int kScanLimitMs = 3'600'000;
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

imaging::ChildLimits limitsFor(int timeLimitMs, const std::atomic<bool>* stop) {
    imaging::ChildLimits limits;
    limits.timeLimitMs = timeLimitMs;
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build's program: its shadow memory takes terabytes of address space.
    limits.memoryBytes = 0;
#else
    limits.memoryBytes = qint64(16) << 30;
#endif
    limits.fileBytes = qint64(1) << 30;  // what drivers write: calibration, say
    limits.keptOutputBytes = 1 << 20;
    limits.stop = stop;
    limits.stopGraceMs = kStopGraceMs;
    return limits;
}

// Runs the program in a private folder of its own, with the user's SANE
// configuration and the home folder where drivers keep what they measured of
// the device.
imaging::ChildOutcome run(const QString& program, const QStringList& arguments,
                          const imaging::ChildLimits& limits, int sharedDescriptor = -1) {
    const imaging::PrivateFolder folder;
    if (!folder.isValid())
        fail(QStringLiteral("The scanner program could not be given a folder to work in."));
    imaging::ChildChannels channels;
    channels.environment = QStringList{QStringLiteral("SANE_*"), QStringLiteral("HOME")};
    channels.sharedDescriptor = sharedDescriptor;
    const imaging::ChildOutcome outcome =
        imaging::runChildProgram(program, arguments, folder, limits, channels);
    if (!outcome.started && !outcome.stopped)
        fail(QStringLiteral("The scanner program could not be started."));
    return outcome;
}

// The program's answer; nothing when it was stopped. Throws the program's
// own message, or why it stopped working.
std::optional<Answer> answerOf(const imaging::ChildOutcome& run,
                               const imaging::ChildLimits& limits) {
    if (run.stopped) return std::nullopt;
    if (run.timedOut)
        driverStopped(
            QStringLiteral("it did not finish within %1.").arg(minutes(limits.timeLimitMs)));
    if (run.crashed)
        driverStopped(QStringLiteral("it crashed (%1).")
                          .arg(QString::fromLocal8Bit(::strsignal(run.exitCode))));
    const Answer answer = scanner_protocol::readAnswer(run.output);
    if (!answer.finished || run.exitCode != 0)
        driverStopped(QStringLiteral("it ended unexpectedly."));
    if (answer.failure) fail(*answer.failure);
    return answer;
}

// The pipe a scan's frames come through, read on a thread of its own into
// `receiver` while the program runs. The thread also watches the scan: it
// stops the program when the user cancels, when the frames cannot be a
// picture, or when nothing has come for too long.
class FrameStream {
public:
    FrameStream(FrameReceiver& receiver, const std::atomic<bool>& cancelled) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            fail(QStringLiteral("The scan could not be started: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
        readEnd_ = ends[0];
        writeEnd_ = ends[1];
        ::fcntl(readEnd_, F_SETFL, O_NONBLOCK);
        ::fcntl(writeEnd_, F_SETPIPE_SZ, 1 << 20);  // fewer, larger steps; only a hint
        reader_ = std::thread([this, &receiver, &cancelled] { read(receiver, cancelled); });
    }
    ~FrameStream() {
        programEnded_ = true;
        if (reader_.joinable()) reader_.join();
        if (readEnd_ >= 0) ::close(readEnd_);
        if (writeEnd_ >= 0) ::close(writeEnd_);
    }
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    int writeEnd() const { return writeEnd_; }
    const std::atomic<bool>& stop() const { return stop_; }

    // Once the program has ended: the rest is read, and what went wrong in
    // reading is thrown; whether the program fell quiet is answered.
    bool finish() {
        programEnded_ = true;
        // With our end closed too, the reader sees the pipe end at once.
        ::close(writeEnd_);
        writeEnd_ = -1;
        reader_.join();
        if (failure_) std::rethrow_exception(failure_);
        return fellQuiet_;
    }

private:
    void read(FrameReceiver& receiver, const std::atomic<bool>& cancelled) {
        const auto watch = [&](qint64 quietMs) {
            if (cancelled) stop_ = true;
            if (quietMs >= kScanQuietLimitMs && !stop_) {
                fellQuiet_ = true;
                stop_ = true;
            }
            return !programEnded_;
        };
        try {
            scanner_protocol::readFrameStream(readEnd_, receiver, watch);
        } catch (...) {
            failure_ = std::current_exception();
            stop_ = true;
            // The program's next write fails, and it stops at once.
            ::close(readEnd_);
            readEnd_ = -1;
        }
    }

    int readEnd_ = -1, writeEnd_ = -1;
    std::thread reader_;
    std::atomic<bool> programEnded_{false};
    std::atomic<bool> stop_{false};
    bool fellQuiet_ = false;
    std::exception_ptr failure_;
};

}  // namespace

QString ScannerProgram::programPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vexlo-scanner");
}

std::vector<ScannerDevice> ScannerProgram::devices() {
    const imaging::ChildLimits limits = limitsFor(kAskLimitMs, &cancelled_);
    const std::optional<Answer> answer =
        answerOf(run(program_, {QStringLiteral("devices")}, limits), limits);
    return answer ? answer->devices : std::vector<ScannerDevice>();
}

ScannerOptions ScannerProgram::options(const QString& device) {
    const imaging::ChildLimits limits = limitsFor(kAskLimitMs, &cancelled_);
    const std::optional<Answer> answer =
        answerOf(run(program_, {QStringLiteral("options"), device}, limits), limits);
    if (!answer) return {};
    if (!answer->options) driverStopped(QStringLiteral("it sent a broken answer."));
    return *answer->options;
}

QImage ScannerProgram::scan(const QString& device, const ScanSettings& settings,
                            ScanProgress& progress) {
    FrameAssembly assembly(progress);
    FrameStream frames(assembly, progress.cancelled);
    const imaging::ChildLimits limits = limitsFor(kScanLimitMs, &frames.stop());
    const imaging::ChildOutcome outcome =
        run(program_, scanner_protocol::scanArguments(device, settings, frames.writeEnd()), limits,
            frames.writeEnd());
    // What went wrong with the frames is the cause of what followed.
    if (frames.finish())
        driverStopped(QStringLiteral("it sent nothing for %1.").arg(minutes(kScanQuietLimitMs)));
    const std::optional<Answer> answer = answerOf(outcome, limits);
    if (!answer || answer->cancelled || progress.cancelled) return QImage();
    if (!answer->scanned || !assembly.complete())
        driverStopped(QStringLiteral("it sent no picture."));
    QImage picture = assembly.takePicture();
    if (*answer->scanned != settings.type) convertToPictureType(picture, settings.type);
    return picture;
}

void ScannerProgram::cancel() {
    // A scan stops on its progress's cancel; the other calls on this, which
    // nothing clears, so that a Cancel before the call has started counts.
    cancelled_ = true;
}
