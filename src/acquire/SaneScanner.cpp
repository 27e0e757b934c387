#include "acquire/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "acquire/SaneOptions.h"

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

QString statusText(SANE_Status status) {
    return QString::fromUtf8(sane_strstatus(status));
}

// One SANE session: sane_init ... sane_exit.
class SaneSession {
public:
    SaneSession() {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            fail(QStringLiteral("Failed to initialize device manager."));
    }
    ~SaneSession() { sane_exit(); }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
};

// SANE's description of a frame in our terms; nothing for a form of its own.
std::optional<FrameFormat> frameFormat(const SANE_Parameters& p) {
    using Kind = FrameFormat::Kind;
    static const std::pair<SANE_Frame, Kind> kinds[] = {{SANE_FRAME_GRAY, Kind::Grey},
                                                        {SANE_FRAME_RGB, Kind::Rgb},
                                                        {SANE_FRAME_RED, Kind::Red},
                                                        {SANE_FRAME_GREEN, Kind::Green},
                                                        {SANE_FRAME_BLUE, Kind::Blue}};
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&p](const auto& k) { return k.first == p.format; });
    if (kind == std::end(kinds)) return std::nullopt;
    FrameFormat f;
    f.kind = kind->second;
    f.depth = p.depth;
    f.pixelsPerLine = p.pixels_per_line;
    f.bytesPerLine = p.bytes_per_line;
    f.lines = p.lines;
    f.last = p.last_frame;
    return f;
}

// The open device, closed however the scan ends; cancel() finds it meanwhile.
class OpenDevice {
public:
    OpenDevice(const QString& name, std::mutex& mutex, void*& shared)
        : mutex_(mutex), shared_(shared) {
        const SANE_Status status = sane_open(name.toUtf8().constData(), &handle_);
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("The scanner could not be opened: %1").arg(statusText(status)));
        std::lock_guard<std::mutex> lock(mutex_);
        shared_ = handle_;
    }
    ~OpenDevice() {
        sane_cancel(handle_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            shared_ = nullptr;
        }
        sane_close(handle_);
    }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    SANE_Handle handle() const { return handle_; }

private:
    SANE_Handle handle_ = nullptr;
    std::mutex& mutex_;
    void*& shared_;
};

// Hands one frame's bytes to `receiver`; false when the scan was cancelled.
// Reads block (SANE's non-blocking mode is unreliable in backends, its own test
// backend included); a device that stays silent is stopped by cancel(), which
// SANE allows from another thread.
bool readFrame(SANE_Handle handle, FrameReceiver& receiver, const std::atomic<bool>& cancelled) {
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        if (cancelled) return false;
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, chunk.data(), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF) return true;
        if (status == SANE_STATUS_CANCELLED) return false;
        // The cancel that follows stops the backend's reader thread, however
        // soon: it stops only where it holds no lock (DriverThreads.cpp).
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("The scan failed: %1").arg(statusText(status)));
        if (length < 0 || length > SANE_Int(chunk.size()))
            fail(QStringLiteral("The scanner sent a broken answer."));
        receiver.add(chunk.data(), size_t(length));
    }
}

// Hands the frames of one scan to `receiver`; false when it was cancelled.
bool scanFrames(SANE_Handle handle, FrameReceiver& receiver, const std::atomic<bool>& cancelled) {
    for (;;) {
        if (cancelled) return false;
        SANE_Status status = sane_start(handle);
        if (status == SANE_STATUS_CANCELLED) return false;
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("The scan failed: %1").arg(statusText(status)));
        SANE_Parameters p;
        status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("The scan failed: %1").arg(statusText(status)));
        const std::optional<FrameFormat> format = frameFormat(p);
        if (!format)
            fail(QStringLiteral(
                "The scanner sends its picture in a form this program cannot read."));
        receiver.begin(*format);
        // A scan cancelled from outside may also end as if the data had ended.
        if (!readFrame(handle, receiver, cancelled) || cancelled) return false;
        receiver.end();
        if (format->last) return true;
    }
}

}  // namespace

std::vector<ScannerDevice> SaneScanner::devices() {
    SaneSession session;
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_TRUE);
    if (status != SANE_STATUS_GOOD)
        fail(QStringLiteral("The scanners could not be listed: %1").arg(statusText(status)));
    std::vector<ScannerDevice> devices;
    for (; list && *list; ++list) {
        const SANE_Device& d = **list;
        const QString label = QStringLiteral("%1 %2 (%3)")
                                  .arg(QString::fromUtf8(d.vendor ? d.vendor : ""),
                                       QString::fromUtf8(d.model ? d.model : ""),
                                       QString::fromUtf8(d.name ? d.name : ""));
        devices.push_back({QString::fromUtf8(d.name ? d.name : ""), label.trimmed()});
    }
    return devices;
}

ScannerOptions SaneScanner::options(const QString& device) {
    SaneSession session;
    OpenDevice open(device, mutex_, handle_);
    return readSaneOptions(open.handle());
}

std::optional<PictureType> SaneScanner::scan(const QString& device, const ScanSettings& settings,
                                             FrameReceiver& receiver,
                                             const std::atomic<bool>& cancelled) {
    SaneSession session;
    OpenDevice open(device, mutex_, handle_);
    const PictureType sent = applySaneSettings(open.handle(), settings);
    if (!scanFrames(open.handle(), receiver, cancelled)) return std::nullopt;
    return sent;
}

void SaneScanner::cancel() {
    // SANE lets a scan be cancelled from outside the thread reading it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}
