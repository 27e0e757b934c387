#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <variant>
#include <vector>

// The hidden-message format: a bit stream in the lowest bit of the red, green
// and blue channels of a picture's pixels.
//
//   flag    1 byte   1 when the message bytes are keyed with a password, else 0
//   length  4 bytes  n, least significant byte first
//   message n bytes  one byte per character (Latin-1), XORed with the repeating
//                    password bytes when the flag is 1
//
// Each byte goes least significant bit first; stream bit k lands in pixel k / 3
// (row by row from the top-left corner), channel k % 3 (red, green, blue). Only
// the lowest bit of those channels changes; alpha and everything after the
// stream stay as they were. Saved pictures carry this layout, so it never
// changes. The password keying hides the text from a casual look only: it is
// not encryption.
namespace stego {

// A reason the reader gives for reading nothing.
class StegoError {
public:
    explicit StegoError(QString message)
        : ErrorMessage(std::move(message)), HasError(!ErrorMessage.isEmpty()) {}

    QString ErrorMessage;
    bool HasError = false;
};

// The reader's answer: the hidden text (possibly empty) or why there is none.
using ExtractedText = std::variant<QString, StegoError>;

// The reader refuses longer messages, so the writer does too.
constexpr int64_t kLongestMessage = 10'000'000;

// Pixels a message of `messageLength` characters needs: (8n + 40) bits, three a pixel.
int64_t PixelsNeeded(int64_t messageLength);

// Why `message` cannot be hidden in `picture`, in the user's words; empty when
// it can: characters above U+00FF (the format keeps one byte a character), a
// message longer than the reader accepts, or a picture with too few pixels.
QString RefusalToHide(const QImage& picture, const QString& message);

// Thrown by HideTextInImage with RefusalToHide's text.
class MessageRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new ARGB32 picture: `picture` with `message` hidden in it, keyed with
// `password` unless that is empty. `picture` itself is never changed. Throws
// MessageRefused when RefusalToHide has a reason.
QImage HideTextInImage(const QImage& picture, const QString& message, const QString& password);

// Reads the message hidden in `picture`. Touches only the pixels the stream
// needs, and refuses an announced length the picture cannot hold before
// allocating anything for it. A wrong password gives other text of the same
// length: the stream carries no check of it.
ExtractedText ExtractTextFromImage(const QImage& picture, const QString& password);

// The text of the message bytes read: unkeyed in place when `flag` is 1 and
// `password` is not empty, then one character per byte.
QString DecryptMessage(std::vector<uint8_t>& bytes, const QString& password, int64_t flag);

// The reader's texts.
inline const char* const kCorruptedData = "Image data is corrupted or incomplete";
inline const char* const kPasswordNeeded =
    "This image contains password-protected data. Please provide a password.";
inline const char* const kInvalidLength =
    "Invalid data length detected. The image may not contain hidden data or the password is "
    "incorrect.";

}  // namespace stego
