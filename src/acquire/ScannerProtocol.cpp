/*
 * Turns scan requests, scanner answers and picture frames into text or bytes and back, so an
 * encoder here must change together with its decoder. Requests travel as program arguments and
 * answers as lines of space-separated fields. Frames take a binary pipe: FrameWriter sends a fixed
 * record, then pieces with a length before each, then a zero length, and readFrameStream replays
 * them as begin, add and end calls on a receiver. PipeReader stands between the pipe and that
 * loop, buffering, waiting and asking the watch whether to go on.
 */
#include "acquire/ScannerProtocol.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace scanner_protocol {

namespace {

// Percent-encoding keeps spaces and newlines out of a field, since those separate fields and
// lines. A bare "%" can stand for empty text because a real percent sign is encoded as "%25".
QByteArray text(const QString& value) {
    // Empty text still takes its field.
    return value.isEmpty() ? QByteArray("%") : value.toUtf8().toPercentEncoding();
}

QString fromText(const QByteArray& field) {
    return field == "%" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

// The values 75, 150 and 300 become "75,150,300"; an empty list becomes "-", which no number is
// written as.
QByteArray numbers(const std::vector<int>& list) {
    QByteArrayList parts;
    for (int value : list) parts << QByteArray::number(value);
    return parts.isEmpty() ? QByteArray("-") : parts.join(',');
}

// Nothing is returned when a part is not a number; "-" gives a list that is present but empty.
std::optional<std::vector<int>> fromNumbers(const QByteArray& field) {
    std::vector<int> list;
    if (field == "-") return list;
    for (const QByteArray& part : field.split(',')) {
        bool ok = false;
        list.push_back(part.toInt(&ok));
        if (!ok) return std::nullopt;
    }
    return list;
}

// Colour and BlackAndWhite must stay the lowest and highest values of the enum, without gaps, for
// this check to admit just the existing types.
std::optional<PictureType> pictureType(int value) {
    if (value < int(PictureType::Colour) || value > int(PictureType::BlackAndWhite))
        return std::nullopt;
    return PictureType(value);
}

std::optional<ScannerOptions> fromOptionsFields(const QByteArrayList& f) {
    if (f.size() != 7) return std::nullopt;
    const auto types = fromNumbers(f[1]);
    const auto resolutions = fromNumbers(f[2]);
    if (!types || !resolutions) return std::nullopt;
    ScannerOptions options;
    // Drops whatever types a new ScannerOptions may start with, so that only those sent are
    // offered.
    options.types.clear();
    for (int value : *types) {
        const std::optional<PictureType> type = pictureType(value);
        if (!type) return std::nullopt;
        options.types.push_back(*type);
    }
    options.resolutions = *resolutions;
    options.defaultResolution = f[3].toInt();
    options.areaSelectable = f[4] == "1";
    bool ok[2] = {};
    options.pageSize = QSizeF(f[5].toDouble(&ok[0]), f[6].toDouble(&ok[1]));
    // Text such as "nan" or "inf" can parse as a double, so finiteness is checked too; -1 by -1,
    // the unknown page, passes.
    if (!ok[0] || !ok[1] || !std::isfinite(options.pageSize.width()) ||
        !std::isfinite(options.pageSize.height()))
        return std::nullopt;
    return options;
}

}  // namespace

QStringList scanArguments(const QString& device, const ScanSettings& settings, int descriptor) {
    const QRectF& a = settings.area;
    QStringList arguments{QStringLiteral("scan"), device, QString::number(int(settings.type)),
                          QString::number(settings.resolution)};
    // 17 significant digits bring a double back exactly. The edges go as left, top, right, bottom,
    // the order in which scanRequest builds its two corners.
    for (double edge : {a.left(), a.top(), a.right(), a.bottom()})
        arguments << QString::number(edge, 'g', 17);
    arguments << QString::number(settings.preview ? 1 : 0) << QString::number(descriptor);
    return arguments;
}

std::optional<ScanRequest> scanRequest(const QStringList& arguments) {
    if (arguments.size() != 10 || arguments[0] != QLatin1String("scan")) return std::nullopt;
    // With "scan" and the device taken off, fields[0] is the type, [1] the resolution, [2] to [5]
    // the edges, [6] the preview flag and [7] the descriptor; ok[] uses the same indexes.
    const QStringList fields = arguments.mid(2);
    bool ok[8] = {};
    ScanRequest request;
    request.device = arguments[1];
    ScanSettings& settings = request.settings;
    const int type = fields[0].toInt(&ok[0]);
    settings.resolution = fields[1].toInt(&ok[1]);
    double edges[4];
    for (int i = 0; i < 4; ++i) edges[i] = fields[2 + i].toDouble(&ok[2 + i]);
    settings.preview = fields[6].toInt(&ok[6]) != 0;
    request.descriptor = fields[7].toInt(&ok[7]);
    for (bool fine : ok)
        if (!fine) return std::nullopt;
    const std::optional<PictureType> known = pictureType(type);
    if (!known) return std::nullopt;
    settings.type = *known;
    settings.area = QRectF(QPointF(edges[0], edges[1]), QPointF(edges[2], edges[3]));
    return request;
}

QByteArray deviceLine(const ScannerDevice& device) {
    return "D " + text(device.name) + ' ' + text(device.label);
}

QByteArray optionsLine(const ScannerOptions& options) {
    std::vector<int> types;
    for (PictureType type : options.types) types.push_back(int(type));
    return "O " + numbers(types) + ' ' + numbers(options.resolutions) + ' ' +
           QByteArray::number(options.defaultResolution) + ' ' +
           (options.areaSelectable ? "1" : "0") + ' ' +
           QByteArray::number(options.pageSize.width(), 'g', 17) + ' ' +
           QByteArray::number(options.pageSize.height(), 'g', 17);
}

QByteArray scannedLine(PictureType sent) {
    return "S " + QByteArray::number(int(sent));
}

QByteArray failureLine(const QString& message) {
    return "X " + text(message);
}

// Lines of no known shape are skipped, as is the empty piece after the last newline. Each "D" adds
// a scanner, while a second "O" or "X" replaces the first.
Answer readAnswer(const QByteArray& output) {
    Answer answer;
    for (const QByteArray& line : output.split('\n')) {
        const QByteArrayList f = line.split(' ');
        const QByteArray& kind = f[0];
        if (kind == "D" && f.size() == 3) {
            answer.devices.push_back({fromText(f[1]), fromText(f[2])});
        } else if (kind == "O") {
            // A malformed line leaves the options empty, which ScannerProgram::options reports as
            // a broken answer.
            answer.options = fromOptionsFields(f);
        } else if (kind == "S" && f.size() == 2) {
            const std::optional<PictureType> type = pictureType(f[1].toInt());
            if (type) answer.scanned = *type;
        } else if (kind == "X" && f.size() == 2) {
            answer.failure = fromText(f[1]);
        } else if (line == kCancelledLine) {
            answer.cancelled = true;
        } else if (line == kEndLine) {
            answer.finished = true;
        }
    }
    return answer;
}

namespace {

// A frame's format as it goes through the pipe (both ends are this build).
struct FrameRecord {
    int32_t kind, depth, pixelsPerLine, bytesPerLine, lines, last;
};

// Writes all of `parts`, or throws FrameStreamClosed once the viewer has
// stopped reading.
void writeAll(int descriptor, iovec* parts, int count) {
    while (count > 0) {
        const ssize_t written = ::writev(descriptor, parts, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FrameStreamClosed();
        }
        // A pipe may take only part of the bytes. With parts of 4 and 1000 bytes and 504 written,
        // the first part is dropped, 500 remain in `left`, and the second part moves on by 500
        // bytes with 500 still to write.
        size_t left = size_t(written);
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
}

// The length and its bytes are offered in one writev call. For length 0 only the four bytes of the
// number go out, which marks the end of the frame.
void writeLength(int descriptor, int32_t length, const unsigned char* bytes = nullptr) {
    iovec parts[2] = {{&length, sizeof length},
                      {const_cast<unsigned char*>(bytes), size_t(length)}};
    writeAll(descriptor, parts, length > 0 ? 2 : 1);
}

// Reads the pipe in large pieces, waiting while it is empty.
class PipeReader {
public:
    PipeReader(int descriptor, const std::function<bool(qint64)>& watch)
        : descriptor_(descriptor), watch_(watch), buffer_(1 << 20) {
        sinceData_.start();
    }

    // Up to `most` bytes at `*bytes`, at least one; 0 once nothing more will come.
    size_t some(const unsigned char** bytes, size_t most) {
        // The pointer handed out leads into buffer_, so it holds only until the next call, which
        // may refill the buffer.
        if (start_ == end_ && !fill()) return 0;
        *bytes = buffer_.data() + start_;
        const size_t count = std::min(most, end_ - start_);
        start_ += count;
        return count;
    }

    // Exactly `count` bytes into `into`; false when the pipe ends before.
    bool exactly(void* into, size_t count) {
        auto* out = static_cast<unsigned char*>(into);
        while (count > 0) {
            const unsigned char* bytes = nullptr;
            const size_t got = some(&bytes, count);
            if (got == 0) return false;
            std::memcpy(out, bytes, got);
            out += got;
            count -= got;
        }
        return true;
    }

private:
    // Called only when the buffer is used up, so reading over it from the start loses nothing.
    bool fill() {
        for (;;) {
            // Asked before the look: a program that had ended by then had
            // written all it wrote into the pipe.
            const bool running = watch_(sinceData_.elapsed());
            const ssize_t got = ::read(descriptor_, buffer_.data(), buffer_.size());
            if (got > 0) {
                start_ = 0;
                end_ = size_t(got);
                sinceData_.restart();
                return true;
            }
            if (got < 0 && errno == EINTR) continue;
            // A read of 0 means that every write end is closed. EAGAIN means empty but still open,
            // and ends the reading only if the program had ended before this read; otherwise the
            // loop looks again.
            if (got == 0 || errno != EAGAIN || !running) return false;
            // The limit of 50 ms brings the loop back to watch_ even when nothing comes, so that a
            // cancel or a long silence is noticed. The result is not needed, as the next read
            // tells.
            pollfd ready{descriptor_, POLLIN, 0};
            ::poll(&ready, 1, 50);
        }
    }

    int descriptor_;
    const std::function<bool(qint64)>& watch_;
    std::vector<unsigned char> buffer_;
    QElapsedTimer sinceData_;
    size_t start_ = 0, end_ = 0;
};

[[noreturn]] void brokenStream() {
    throw std::runtime_error("The scanner program sent a broken picture.");
}

}  // namespace

void FrameWriter::begin(const FrameFormat& f) {
    FrameRecord record{int32_t(f.kind), f.depth, f.pixelsPerLine,
                       f.bytesPerLine,  f.lines, f.last ? 1 : 0};
    iovec part{&record, sizeof record};
    writeAll(descriptor_, &part, 1);
}

void FrameWriter::add(const unsigned char* bytes, size_t count) {
    // An empty piece is skipped because its length 0 would read as the end of the frame. The count
    // must fit in an int32_t.
    if (count > 0) writeLength(descriptor_, int32_t(count), bytes);
}

void FrameWriter::end() {
    writeLength(descriptor_, 0);
}

void readFrameStream(int descriptor, FrameReceiver& receiver,
                     const std::function<bool(qint64)>& watch) {
    PipeReader pipe(descriptor, watch);
    FrameRecord record{};
    // The pipe's end stops the loop without an error, even inside a record; ScannerProgram::scan
    // then asks the assembly whether the picture is complete.
    while (pipe.exactly(&record, sizeof record)) {
        if (record.kind < int32_t(FrameFormat::Kind::Grey) ||
            record.kind > int32_t(FrameFormat::Kind::Blue))
            brokenStream();
        receiver.begin({FrameFormat::Kind(record.kind), record.depth, record.pixelsPerLine,
                        record.bytesPerLine, record.lines, record.last != 0});
        for (;;) {
            int32_t length = 0;
            if (!pipe.exactly(&length, sizeof length)) return;  // cut short: the answer says why
            if (length == 0) break;
            if (length < 0) brokenStream();
            // A piece is passed on in whatever parts the buffer holds, so the add() calls need not
            // match the writer's. With 10000 bytes buffered, a piece of 65536 arrives as 10000
            // first and the rest after a refill. some() gives at most `length` bytes, so the count
            // ends at exactly 0.
            while (length > 0) {
                const unsigned char* bytes = nullptr;
                const size_t got = pipe.some(&bytes, size_t(length));
                if (got == 0) return;
                receiver.add(bytes, got);
                length -= int32_t(got);
            }
        }
        receiver.end();
    }
}

}  // namespace scanner_protocol
