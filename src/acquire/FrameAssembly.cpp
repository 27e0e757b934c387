#include "acquire/FrameAssembly.h"

#include <algorithm>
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

int samplesPerLine(const FrameFormat& f) {
    return f.pixelsPerLine * (f.kind == Kind::Rgb ? 3 : 1);
}

// The bytes a line's samples take, without padding.
int64_t sampleBytes(const FrameFormat& f) {
    return (int64_t(samplesPerLine(f)) * f.depth + 7) / 8;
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

// A line holds its samples; some drivers pad it, none to twice its size (a
// line still coming is kept whole until its end).
bool readable(const FrameFormat& f) {
    const bool knownDepth = f.depth == 1 || f.depth == 8 || f.depth == 16;
    if (!knownDepth || f.pixelsPerLine <= 0) return false;
    const int64_t needed = sampleBytes(f);
    return f.bytesPerLine >= needed && f.bytesPerLine <= 2 * needed + 4096;
}

// How the first frame's lines are kept until it ends: no padding, and 16-bit
// samples cut to the 8 bits the picture keeps of them. No more bytes than the
// line's pixels take in the picture.
FrameFormat keptFormat(const FrameFormat& f) {
    FrameFormat kept = f;
    kept.depth = std::min(f.depth, 8);
    kept.bytesPerLine = int(sampleBytes(kept));
    return kept;
}

void keepLine(const FrameFormat& f, const unsigned char* line, unsigned char* kept) {
    if (f.depth != 16) {
        std::memcpy(kept, line, size_t(sampleBytes(f)));
        return;
    }
    const int samples = samplesPerLine(f);
    for (int i = 0; i < samples; ++i) kept[i] = static_cast<unsigned char>(sample(line, i, 16));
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

// The first frame's kept lines into `picture`, on all cores, each block of
// lines given back once turned: the two together never hold much more than
// the picture.
void turnKeptLines(const FrameFormat& f, LineStore& kept, QImage& picture) {
    const FrameFormat k = keptFormat(f);
    const int width = picture.width();
    uchar* pixels = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // Colour parts sent one at a time are put together over black.
    const bool overBlack = f.kind != Kind::Grey && f.kind != Kind::Rgb;
    constexpr int64_t kBlockBytes = 256 << 10;
    const int block = int(std::max<int64_t>(1, kBlockBytes / k.bytesPerLine));
    imaging::parallelFor(picture.height(), [&](int y0, int y1) {
        for (int first = y0; first < y1; first += block) {
            const int end = std::min(y1, first + block);
            for (int y = first; y < end; ++y) {
                auto* row = reinterpret_cast<QRgb*>(pixels + y * stride);
                if (overBlack) std::fill(row, row + width, qRgb(0, 0, 0));
                takeLine(k, kept.line(y), row, width);
            }
            kept.release(first, end);
        }
    });
}

const QString& differentSizes() {
    static const QString text = QStringLiteral("The scanner sent colour parts of different sizes.");
    return text;
}

}  // namespace

void FrameAssembly::begin(const FrameFormat& format) {
    if (!readable(format))
        refuse(QStringLiteral("The scanner sends its picture in a form this program cannot read."));
    // Before any memory is taken: the lines a frame claims, and later those it sends.
    const QString refusal = scanSizeRefusal(format.pixelsPerLine, std::max(format.lines, 0));
    if (!refusal.isEmpty()) refuse(refusal);
    if (!picture_.isNull() && format.pixelsPerLine != picture_.width()) refuse(differentSizes());
    format_ = format;
    bytesSent_ = 0;
    linesTaken_ = 0;
    partLine_.clear();
    partLine_.reserve(size_t(format.bytesPerLine));
    if (picture_.isNull())
        firstFrame_ = std::make_unique<LineStore>(size_t(keptFormat(format).bytesPerLine),
                                                  mostScanLines(format.pixelsPerLine));
}

void FrameAssembly::add(const unsigned char* bytes, size_t count) {
    // A device that does not say how many lines it sends, or sends more than it
    // said, is stopped as soon as they pass what a picture may hold.
    const int64_t lineBytes = format_.bytesPerLine;
    bytesSent_ += int64_t(count);
    if (bytesSent_ > lineBytes * mostScanLines(format_.pixelsPerLine))
        refuse(scanSizeRefusal(format_.pixelsPerLine, (bytesSent_ + lineBytes - 1) / lineBytes));
    if (!partLine_.empty()) {
        const size_t wanted = std::min(count, size_t(lineBytes) - partLine_.size());
        partLine_.insert(partLine_.end(), bytes, bytes + wanted);
        bytes += wanted;
        count -= wanted;
        if (partLine_.size() < size_t(lineBytes)) return;
        takeLines(partLine_.data(), 1);
        partLine_.clear();
    }
    const int64_t whole = int64_t(count) / lineBytes;
    takeLines(bytes, whole);
    partLine_.assign(bytes + whole * lineBytes, bytes + count);
    if (format_.lines > 0)
        progress_.percent = int(std::min<int64_t>(100, linesTaken_ * 100 / format_.lines));
}

void FrameAssembly::takeLines(const unsigned char* lines, int64_t count) {
    for (int64_t i = 0; i < count; ++i, ++linesTaken_) {
        const unsigned char* line = lines + i * format_.bytesPerLine;
        if (firstFrame_) {
            keepLine(format_, line, firstFrame_->line(linesTaken_));
            continue;
        }
        if (linesTaken_ >= picture_.height()) refuse(differentSizes());
        takeLine(format_, line, reinterpret_cast<QRgb*>(picture_.scanLine(int(linesTaken_))),
                 picture_.width());
    }
}

void FrameAssembly::end() {
    const int height = int(linesTaken_);
    if (height <= 0) refuse(QStringLiteral("The scanner sent no picture."));
    if (firstFrame_) {
        picture_ = imaging::newPicture(QSize(format_.pixelsPerLine, height));
        turnKeptLines(format_, *firstFrame_, picture_);
        firstFrame_.reset();
    } else if (height != picture_.height()) {
        refuse(differentSizes());
    }
    partLine_ = std::vector<unsigned char>();
    complete_ = format_.last;
}

void FrameAssembly::refuse(const QString& text) {
    // What was kept goes at once, not once the program has stopped.
    firstFrame_.reset();
    picture_ = QImage();
    partLine_ = std::vector<unsigned char>();
    fail(text);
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
