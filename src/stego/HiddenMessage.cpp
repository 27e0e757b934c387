#include "stego/HiddenMessage.h"

#include <QRgb>
#include <algorithm>
#include <array>
#include <new>

#include "imaging/PictureMemory.h"

namespace stego {
namespace {

constexpr int kHeaderBytes = 5;  // flag and length
constexpr uint32_t kLowBits = 0x010101;

// One byte per character: the low 8 bits of its code point. Only keys reach
// this with characters above U+00FF; messages with them are refused first.
std::vector<uint8_t> lowBytes(const QString& text) {
    std::vector<uint8_t> bytes;
    const QList<uint> codePoints = text.toUcs4();
    bytes.reserve(size_t(codePoints.size()));
    for (uint codePoint : codePoints) bytes.push_back(uint8_t(codePoint & 0xFF));
    return bytes;
}

// XORs byte j with key byte j mod k, the key starting again every k bytes.
void applyKey(uint8_t* bytes, size_t count, const QString& password) {
    const std::vector<uint8_t> key = lowBytes(password);
    if (key.empty()) return;
    for (size_t j = 0, k = 0; j < count; ++j) {
        bytes[j] ^= key[k];
        if (++k == key.size()) k = 0;
    }
}

int64_t pixelCount(const QImage& picture) {
    return int64_t(picture.width()) * picture.height();
}

// The three lowest bits a pixel carries, red first, as stream bits 0..2.
inline uint32_t lowBitsOf(QRgb pixel) {
    return ((pixel >> 16) & 1) | ((pixel >> 7) & 2) | ((pixel << 2) & 4);
}

// Three stream bits spread onto the lowest bits of red, green and blue.
constexpr std::array<uint32_t, 8> kSpread = {0x000000, 0x010000, 0x000100, 0x010100,
                                             0x000001, 0x010001, 0x000101, 0x010101};

// Writes a whole stream into an ARGB32 picture large enough for it.
void writeStream(QImage& picture, const std::vector<uint8_t>& paddedStream, int64_t streamBits) {
    const int width = picture.width();
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // Three stream bits from bit 3p on; the stream has a zero byte of padding,
    // so the second byte read always exists.
    const auto bitsOfPixel = [&paddedStream](int64_t p) {
        const int64_t bit = 3 * p;
        const uint32_t pair =
            paddedStream[size_t(bit >> 3)] | (uint32_t(paddedStream[size_t(bit >> 3) + 1]) << 8);
        return (pair >> (bit & 7)) & 7;
    };
    const int64_t fullPixels = streamBits / 3;
    int64_t p = 0;
    for (int y = 0; p < fullPixels; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        const int count = int(std::min<int64_t>(width, fullPixels - p));
        for (int x = 0; x < count; ++x, ++p)
            row[x] = (row[x] & ~kLowBits) | kSpread[bitsOfPixel(p)];
    }
    if (const int rest = int(streamBits % 3)) {
        // The last pixel carries one or two bits; its other channels keep theirs.
        const uint32_t mask = rest == 1 ? 0x010000 : 0x010100;
        auto* row = reinterpret_cast<QRgb*>(bits + (p / width) * stride);
        QRgb& pixel = row[p % width];
        pixel = (pixel & ~mask) | (kSpread[bitsOfPixel(p)] & mask);
    }
}

// Reads the stream back bit by bit from the top-left pixel on, touching only
// the pixels it reads.
class StreamReader {
public:
    explicit StreamReader(const QImage& argb)
        : picture_(argb), width_(argb.width()), pixelsLeft_(pixelCount(argb)) {
        if (pixelsLeft_ > 0) row_ = reinterpret_cast<const QRgb*>(picture_.constScanLine(0));
    }

    // Reads `count` bytes; false when the pixels run out first.
    bool read(uint8_t* out, int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            while (bitCount_ < 8) {
                if (pixelsLeft_ == 0) return false;
                pending_ |= lowBitsOf(row_[x_]) << bitCount_;
                bitCount_ += 3;
                nextPixel();
            }
            out[i] = uint8_t(pending_ & 0xFF);
            pending_ >>= 8;
            bitCount_ -= 8;
        }
        return true;
    }

    // Bits still to read: those of the pixels not reached yet and those read ahead.
    int64_t bitsLeft() const { return 3 * pixelsLeft_ + bitCount_; }

private:
    void nextPixel() {
        --pixelsLeft_;
        if (++x_ < width_ || pixelsLeft_ == 0) return;
        x_ = 0;
        row_ = reinterpret_cast<const QRgb*>(picture_.constScanLine(++y_));
    }

    const QImage& picture_;
    const int width_;
    int64_t pixelsLeft_;
    const QRgb* row_ = nullptr;
    int x_ = 0, y_ = 0;
    uint32_t pending_ = 0;  // bits read ahead, the oldest lowest
    int bitCount_ = 0;
};

}  // namespace

int64_t PixelsNeeded(int64_t messageLength) {
    return (8 * messageLength + 42) / 3;
}

QString RefusalToHide(const QImage& picture, const QString& message) {
    const QList<uint> codePoints = message.toUcs4();
    for (uint codePoint : codePoints) {
        if (codePoint <= 0xFF) continue;
        const auto character = char32_t(codePoint);
        return QStringLiteral(
                   "The message cannot be hidden: it contains \"%1\" (U+%2), and only characters "
                   "up to U+00FF (Latin-1) can be stored, one byte each.")
            .arg(QString::fromUcs4(&character, 1),
                 QString::number(codePoint, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    const int64_t length = codePoints.size();
    if (length > kLongestMessage)
        return QStringLiteral(
            "The message is too long to hide: at most 10000000 characters can be read back.");
    const int64_t needed = PixelsNeeded(length);
    const int64_t available = pixelCount(picture);
    if (available < needed)
        return QStringLiteral(
                   "Image is too small to store the message. Need %1 pixels, but image has only "
                   "%2 pixels.")
            .arg(needed)
            .arg(available);
    return {};
}

QImage HideTextInImage(const QImage& picture, const QString& message, const QString& password) {
    const QString refusal = RefusalToHide(picture, message);
    if (!refusal.isEmpty()) throw MessageRefused(refusal.toStdString());

    const std::vector<uint8_t> text = lowBytes(message);
    const auto length = uint32_t(text.size());
    std::vector<uint8_t> stream = {uint8_t(password.isEmpty() ? 0 : 1), uint8_t(length),
                                   uint8_t(length >> 8), uint8_t(length >> 16),
                                   uint8_t(length >> 24)};
    stream.insert(stream.end(), text.begin(), text.end());
    applyKey(stream.data() + kHeaderBytes, text.size(), password);  // flag and length stay plain
    const int64_t streamBits = 8 * int64_t(stream.size());
    stream.push_back(0);  // padding for the writer's two-byte reads

    QImage copy = imaging::asArgb32(picture);
    if (!copy.bits()) throw std::bad_alloc();  // bits() makes our own copy of shared pixels
    writeStream(copy, stream, streamBits);
    return copy;
}

ExtractedText ExtractTextFromImage(const QImage& picture, const QString& password) {
    const QImage::Format format = picture.format();
    const QImage argb = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32
                            ? picture
                            : imaging::asArgb32(picture);
    StreamReader reader(argb);

    uint8_t flag = 0;
    if (!reader.read(&flag, 1)) return StegoError(QString::fromLatin1(kCorruptedData));
    if (flag == 1 && password.isEmpty()) return StegoError(QString::fromLatin1(kPasswordNeeded));

    uint8_t lengthBytes[4] = {};
    if (!reader.read(lengthBytes, 4)) return StegoError(QString::fromLatin1(kCorruptedData));
    const uint32_t length = lengthBytes[0] | uint32_t(lengthBytes[1]) << 8 |
                            uint32_t(lengthBytes[2]) << 16 | uint32_t(lengthBytes[3]) << 24;
    if (length > kLongestMessage) return StegoError(QString::fromLatin1(kInvalidLength));
    // A length the remaining pixels cannot hold is refused before anything is
    // allocated for it, rather than read as far as it goes.
    if (8 * int64_t(length) > reader.bitsLeft())
        return StegoError(QString::fromLatin1(kCorruptedData));

    std::vector<uint8_t> bytes(length);
    if (!reader.read(bytes.data(), length)) return StegoError(QString::fromLatin1(kCorruptedData));
    return DecryptMessage(bytes, password, flag);
}

QString DecryptMessage(std::vector<uint8_t>& bytes, const QString& password, int64_t flag) {
    if (flag == 1 && !password.isEmpty()) applyKey(bytes.data(), bytes.size(), password);
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               qsizetype(bytes.size()));
}

}  // namespace stego
