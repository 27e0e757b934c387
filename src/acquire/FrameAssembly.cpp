#include "acquire/FrameAssembly.h"

#include <QColor>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "acquire/ScanLimits.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"

namespace {

using Kind = FrameFormat::Kind;

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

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

// A line holds its samples; some drivers pad it, none to twice its size (which
// would let a frame of 32767 lines take far more memory than its picture).
bool readable(const FrameFormat& f) {
    const bool knownDepth = f.depth == 1 || f.depth == 8 || f.depth == 16;
    if (!knownDepth || f.pixelsPerLine <= 0) return false;
    const int64_t samples = int64_t(f.pixelsPerLine) * (f.kind == Kind::Rgb ? 3 : 1);
    const int64_t needed = (samples * f.depth + 7) / 8;
    return f.bytesPerLine >= needed && f.bytesPerLine <= 2 * needed + 4096;
}

// One line of a frame into a row of the picture; `out` holds the other colour
// parts already where the device sends them one at a time.
void takeLine(const FrameFormat& f, const unsigned char* line, QRgb* out, int width) {
    if (f.depth == 8 && f.kind == Kind::Rgb) {  // the common case, plainly
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        return;
    }
    for (int x = 0; x < width; ++x) {
        const QRgb was = out[x];
        switch (f.kind) {
            case Kind::Grey: {
                int v = sample(line, x, f.depth);
                if (f.depth == 1) v = 255 - v;  // a set bit is black
                out[x] = qRgb(v, v, v);
                break;
            }
            case Kind::Rgb:
                out[x] = qRgb(sample(line, 3 * x, f.depth), sample(line, 3 * x + 1, f.depth),
                              sample(line, 3 * x + 2, f.depth));
                break;
            case Kind::Red:
                out[x] = qRgb(sample(line, x, f.depth), qGreen(was), qBlue(was));
                break;
            case Kind::Green:
                out[x] = qRgb(qRed(was), sample(line, x, f.depth), qBlue(was));
                break;
            case Kind::Blue:
                out[x] = qRgb(qRed(was), qGreen(was), sample(line, x, f.depth));
                break;
        }
    }
}

}  // namespace

void FrameAssembly::begin(const FrameFormat& format) {
    if (!readable(format))
        fail(QStringLiteral("The scanner sends its picture in a form this program cannot read."));
    // Before any memory is taken: the lines a frame claims, and later those it sends.
    const QString refusal = scanSizeRefusal(format.pixelsPerLine, std::max(format.lines, 0));
    if (!refusal.isEmpty()) fail(refusal);
    format_ = format;
    data_.clear();
    const int64_t expected = int64_t(format.bytesPerLine) * format.lines;
    if (format.lines > 0) {
        data_.reserve(size_t(expected));
        // Not touched yet: a frame of a page at 600 dpi fills it with a few dozen
        // page faults instead of tens of thousands.
        imaging::adviseHugePages(data_.data(), data_.capacity());
    }
}

void FrameAssembly::add(const unsigned char* bytes, size_t count) {
    // A device that does not say how many lines it sends, or sends more than it
    // said, is stopped as soon as they pass what a picture may hold.
    const int64_t received = int64_t(data_.size() + count);
    if (received > int64_t(format_.bytesPerLine) * mostScanLines(format_.pixelsPerLine)) {
        const int64_t lines = (received + format_.bytesPerLine - 1) / format_.bytesPerLine;
        fail(scanSizeRefusal(format_.pixelsPerLine, lines));
    }
    data_.insert(data_.end(), bytes, bytes + count);
    if (format_.lines > 0) {
        const int64_t expected = int64_t(format_.bytesPerLine) * format_.lines;
        progress_.percent = int(std::min<int64_t>(100, int64_t(data_.size()) * 100 / expected));
    }
}

void FrameAssembly::end() {
    const FrameFormat& f = format_;
    const int width = f.pixelsPerLine;
    const int height = int(int64_t(data_.size()) / f.bytesPerLine);
    if (height <= 0) fail(QStringLiteral("The scanner sent no picture."));
    if (picture_.isNull()) {
        picture_ = imaging::newPicture(QSize(width, height));
        // Colour parts sent one at a time are put together over black.
        if (f.kind != Kind::Grey && f.kind != Kind::Rgb) picture_.fill(QColor(Qt::black));
    } else if (picture_.width() != width || picture_.height() != height) {
        fail(QStringLiteral("The scanner sent colour parts of different sizes."));
    }
    uchar* pixels = picture_.bits();
    const qsizetype stride = picture_.bytesPerLine();
    const unsigned char* data = data_.data();
    // Rows on all cores: a page at 600 dpi is some 35 million pixels.
    imaging::parallelFor(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            takeLine(f, data + int64_t(y) * f.bytesPerLine,
                     reinterpret_cast<QRgb*>(pixels + y * stride), width);
    });
    data_ = std::vector<unsigned char>();
    complete_ = f.last;
}

void convertToPictureType(QImage& scanned, PictureType type) {
    if (type == PictureType::Colour || scanned.isNull()) return;
    if (scanned.format() != QImage::Format_ARGB32) scanned = imaging::asArgb32(scanned);
    uchar* pixels = scanned.bits();
    const qsizetype stride = scanned.bytesPerLine();
    const int width = scanned.width();
    imaging::parallelFor(scanned.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<QRgb*>(pixels + y * stride);
            for (int x = 0; x < width; ++x) {
                int grey = qGray(row[x]);
                if (type == PictureType::BlackAndWhite) grey = grey < 128 ? 0 : 255;
                row[x] = qRgb(grey, grey, grey);
            }
        }
    });
}
