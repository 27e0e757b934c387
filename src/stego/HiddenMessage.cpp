#include "stego/HiddenMessage.h"

#include <QRgb>
#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/PictureMemory.h"

namespace stego {
namespace {

constexpr int kHeaderBytes = 5;  // flag and length
constexpr uint32_t kLowBits = 0x010101;

// One byte per character: the low 8 bits of its code point (keys may hold
// any character; messages above U+00FF are refused before they get here).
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
constexpr std::array<uint32_t, 3> kChannelBit = {0x010000, 0x000100, 0x000001};

// Eight pixels carry exactly three stream bytes, so the stream is handled in
// such groups from pixel 0 on, and the last bits one at a time. Pixels are one
// flat row-by-row array (32-bit rows have no padding).

// Writes `count` stream bytes into the pixels; the caller has made sure they fit.
void writeStream(QRgb* pixels, const uint8_t* stream, int64_t count) {
    const int64_t groups = count / 3;
    for (int64_t g = 0; g < groups; ++g) {
        const uint8_t* b = stream + 3 * g;
        const uint32_t bits = b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
        QRgb* px = pixels + 8 * g;
        for (int i = 0; i < 8; ++i) px[i] = (px[i] & ~kLowBits) | kSpread[(bits >> (3 * i)) & 7];
    }
    for (int64_t k = 24 * groups; k < 8 * count; ++k) {
        QRgb& pixel = pixels[k / 3];
        const uint32_t channel = kChannelBit[size_t(k % 3)];
        pixel = (stream[k / 8] >> (k % 8)) & 1 ? pixel | channel : pixel & ~channel;
    }
}

// Reads stream bytes [first, first + count) from the pixels; the caller has
// made sure the pixels hold them.
void readStream(const QRgb* pixels, int64_t first, int64_t count, uint8_t* out) {
    int64_t j = 0;
    // Bytes before the first whole group, and after the last, bit by bit.
    const auto readSlowly = [&](int64_t until) {
        for (; j < until; ++j) {
            uint8_t value = 0;
            for (int i = 0; i < 8; ++i) {
                const int64_t k = 8 * (first + j) + i;
                value |= uint8_t(((lowBitsOf(pixels[k / 3]) >> (k % 3)) & 1) << i);
            }
            out[j] = value;
        }
    };
    readSlowly(std::min(count, (3 - first % 3) % 3));
    for (; j + 3 <= count; j += 3) {
        const QRgb* px = pixels + 8 * ((first + j) / 3);
        uint32_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= lowBitsOf(px[i]) << (3 * i);
        out[j] = uint8_t(bits);
        out[j + 1] = uint8_t(bits >> 8);
        out[j + 2] = uint8_t(bits >> 16);
    }
    readSlowly(count);
}

// How many whole stream bytes the picture's pixels hold.
int64_t bytesHeld(const QImage& picture) {
    return 3 * pixelCount(picture) / 8;
}

}  // namespace

int64_t PixelsNeeded(int64_t messageLength) {
    return (8 * messageLength + 42) / 3;
}

QString RefusalToHide(const QImage& picture, const QString& message) {
    const QChar* const units = message.constData();
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (units[i].unicode() <= 0xFF) continue;
        char32_t character = units[i].unicode();
        if (units[i].isHighSurrogate() && i + 1 < message.size() && units[i + 1].isLowSurrogate())
            character = QChar::surrogateToUcs4(units[i], units[i + 1]);
        return QStringLiteral(
                   "The message cannot be hidden: it contains \"%1\" (U+%2), and only characters "
                   "up to U+00FF (Latin-1) can be stored, one byte each.")
            .arg(
                QString::fromUcs4(&character, 1),
                QString::number(uint(character), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    const int64_t length = message.size();  // one unit a character up to U+00FF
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

    // Refused above U+00FF, so every character is one Latin-1 byte.
    const QByteArray text = message.toLatin1();
    const auto length = uint32_t(text.size());
    std::vector<uint8_t> stream = {uint8_t(password.isEmpty() ? 0 : 1), uint8_t(length),
                                   uint8_t(length >> 8), uint8_t(length >> 16),
                                   uint8_t(length >> 24)};
    stream.insert(stream.end(), text.begin(), text.end());
    applyKey(stream.data() + kHeaderBytes, size_t(length), password);  // flag and length stay plain

    const QImage source = imaging::asArgb32(picture);
    QImage copy = imaging::newPicture(source.size());
    const size_t rowBytes = size_t(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(copy.scanLine(y), source.constScanLine(y), rowBytes);
    writeStream(reinterpret_cast<QRgb*>(copy.bits()), stream.data(), int64_t(stream.size()));
    return copy;
}

ExtractedText ExtractTextFromImage(const QImage& picture, const QString& password) {
    const QImage::Format format = picture.format();
    QImage argb = format == QImage::Format_ARGB32 || format == QImage::Format_RGB32
                      ? picture
                      : imaging::asArgb32(picture);
    if (argb.bytesPerLine() != qsizetype(argb.width()) * 4) argb = argb.copy();  // rows made flat
    const auto* pixels = reinterpret_cast<const QRgb*>(argb.constBits());
    const int64_t held = bytesHeld(argb);

    uint8_t header[kHeaderBytes] = {};
    if (held < 1) return StegoError(QString::fromLatin1(kCorruptedData));
    readStream(pixels, 0, 1, header);
    const uint8_t flag = header[0];
    if (flag == 1 && password.isEmpty()) return StegoError(QString::fromLatin1(kPasswordNeeded));

    if (held < kHeaderBytes) return StegoError(QString::fromLatin1(kCorruptedData));
    readStream(pixels, 1, 4, header + 1);
    const uint32_t length = header[1] | uint32_t(header[2]) << 8 | uint32_t(header[3]) << 16 |
                            uint32_t(header[4]) << 24;
    if (length > kLongestMessage) return StegoError(QString::fromLatin1(kInvalidLength));
    // A length the pixels cannot hold is refused before anything is allocated
    // for it, rather than read as far as it goes.
    if (held - kHeaderBytes < int64_t(length))
        return StegoError(QString::fromLatin1(kCorruptedData));

    std::vector<uint8_t> bytes(length);
    readStream(pixels, kHeaderBytes, length, bytes.data());
    return DecryptMessage(bytes, password, flag);
}

QString DecryptMessage(std::vector<uint8_t>& bytes, const QString& password, int64_t flag) {
    if (flag == 1 && !password.isEmpty()) applyKey(bytes.data(), bytes.size(), password);
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               qsizetype(bytes.size()));
}

}  // namespace stego
