#include "acquire/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QColor>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "acquire/SaneOptions.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"

namespace {

constexpr int kLargestSide = 32767;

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

// One sample of a line, 0..255: `depth` 1, 8 or 16 bits (16 in the machine's order).
int sample(const unsigned char* line, int index, int depth) {
    if (depth == 8) return line[index];
    if (depth == 16) {
        uint16_t value;
        std::memcpy(&value, line + 2 * index, 2);
        return value >> 8;
    }
    return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
}

bool validParameters(const SANE_Parameters& p) {
    const bool knownFormat = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB ||
                             p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN ||
                             p.format == SANE_FRAME_BLUE;
    const bool knownDepth = p.depth == 1 || p.depth == 8 || p.depth == 16;
    if (!knownFormat || !knownDepth || p.pixels_per_line <= 0) return false;
    const int64_t samples = int64_t(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
    return int64_t(p.bytes_per_line) * 8 >= samples * p.depth;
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

// Reads one frame's bytes; false when the scan was cancelled. Reads block
// (SANE's non-blocking mode is unreliable in backends, its own test backend
// included); a device that stays silent is stopped by cancel(), which SANE
// allows from another thread.
bool readFrame(SANE_Handle handle, const SANE_Parameters& p, ScanProgress& progress,
               std::vector<unsigned char>& data) {
    const int64_t limit = int64_t(p.bytes_per_line) * kLargestSide;
    const int64_t expected = p.lines > 0 ? int64_t(p.bytes_per_line) * p.lines : -1;
    if (expected > 0 && expected <= limit) data.reserve(size_t(expected));
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        if (progress.cancelled) return false;
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, chunk.data(), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF) return true;
        if (status == SANE_STATUS_CANCELLED) return false;
        if (status != SANE_STATUS_GOOD) {
            // Backends read the device on a thread of their own, which the
            // cancel that follows stops asynchronously; stopped while it is still
            // starting (allocating its buffers) it can leave the C library's
            // allocator locked and hang the scan for good. A failure before any
            // data gives that thread a moment to get going first.
            if (data.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(150));
            fail(QStringLiteral("The scan failed: %1").arg(statusText(status)));
        }
        if (length < 0) fail(QStringLiteral("The scanner sent a broken answer."));
        if (int64_t(data.size()) + length > limit)
            fail(QStringLiteral("The scanned picture is higher than %1 pixels.").arg(kLargestSide));
        data.insert(data.end(), chunk.begin(), chunk.begin() + length);
        if (expected > 0)
            progress.percent = int(std::min<int64_t>(100, int64_t(data.size()) * 100 / expected));
    }
}

// One line of a frame into a row of the picture; `out` holds the other colour
// parts already where the device sends them one at a time.
void takeLine(const SANE_Parameters& p, const unsigned char* line, QRgb* out, int width) {
    if (p.depth == 8 && p.format == SANE_FRAME_RGB) {  // the common case, plainly
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const QRgb was = out[x];
        switch (p.format) {
            case SANE_FRAME_GRAY: {
                int v = sample(line, x, p.depth);
                if (p.depth == 1) v = 255 - v;  // a set bit is black
                out[x] = qRgb(v, v, v);
                break;
            }
            case SANE_FRAME_RGB:
                out[x] = qRgb(sample(line, 3 * x, p.depth), sample(line, 3 * x + 1, p.depth),
                              sample(line, 3 * x + 2, p.depth));
                break;
            case SANE_FRAME_RED:
                out[x] = qRgb(sample(line, x, p.depth), qGreen(was), qBlue(was));
                break;
            case SANE_FRAME_GREEN:
                out[x] = qRgb(qRed(was), sample(line, x, p.depth), qBlue(was));
                break;
            default:
                out[x] = qRgb(qRed(was), qGreen(was), sample(line, x, p.depth));
                break;
        }
    }
}

// Writes one frame's samples into `picture` (made at the first frame).
void takeFrame(const SANE_Parameters& p, const std::vector<unsigned char>& data, QImage& picture) {
    const int width = p.pixels_per_line;
    const int height = int(int64_t(data.size()) / p.bytes_per_line);
    if (height <= 0) fail(QStringLiteral("The scanner sent no picture."));
    if (picture.isNull()) {
        picture = imaging::newPicture(QSize(width, height));
        // Colour parts sent one at a time are put together over black.
        if (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)
            picture.fill(QColor(Qt::black));
    } else if (picture.width() != width || picture.height() != height) {
        fail(QStringLiteral("The scanner sent colour parts of different sizes."));
    }
    uchar* pixels = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // Rows on all cores: a page at 600 dpi is some 35 million pixels.
    imaging::parallelFor(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            takeLine(p, data.data() + int64_t(y) * p.bytes_per_line,
                     reinterpret_cast<QRgb*>(pixels + y * stride), width);
    });
}

// Reads the frames of one scan into one picture; null when it was cancelled.
QImage scanFrames(SANE_Handle handle, ScanProgress& progress) {
    QImage picture;
    for (;;) {
        if (progress.cancelled) return QImage();
        SANE_Status status = sane_start(handle);
        if (status == SANE_STATUS_CANCELLED) return QImage();
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("The scan failed: %1").arg(statusText(status)));
        SANE_Parameters p;
        status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD)
            fail(QStringLiteral("The scan failed: %1").arg(statusText(status)));
        if (!validParameters(p))
            fail(QStringLiteral(
                "The scanner sends its picture in a form this program cannot read."));
        if (p.pixels_per_line > kLargestSide || p.lines > kLargestSide)
            fail(QStringLiteral("The scanned picture is wider or higher than %1 pixels.")
                     .arg(kLargestSide));
        std::vector<unsigned char> data;
        // A scan cancelled from outside may also end as if the data had ended.
        if (!readFrame(handle, p, progress, data) || progress.cancelled) return QImage();
        takeFrame(p, data, picture);
        if (p.last_frame) return picture;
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

QImage SaneScanner::scan(const QString& device, const ScanSettings& settings,
                         ScanProgress& progress) {
    SaneSession session;
    OpenDevice open(device, mutex_, handle_);
    const PictureType sent = applySaneSettings(open.handle(), settings);
    QImage picture = scanFrames(open.handle(), progress);
    return sent == settings.type ? picture : asPictureType(picture, settings.type);
}

void SaneScanner::cancel() {
    // SANE lets a scan be cancelled from outside the thread reading it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}
