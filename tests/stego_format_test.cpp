// The hidden-message format, bit by bit, and its reader's answers.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <variant>

#include "stego/HiddenMessage.h"
#include "support/PictureFixtures.h"

using stego::ExtractTextFromImage;
using stego::HideTextInImage;

namespace {

// Every channel odd, so each stream bit of 0 shows, and every pixel different
// in its upper bits and alpha, so a change there shows too.
QImage oddPicture(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            p.setPixel(x, y,
                       qRgba((i * 18 + 1) | 1, (i * 46 + 131) | 1, (i * 10 + 67) | 1, 255 - i));
        }
    return p;
}

// Lowest bits of (red, green, blue) of pixel i in row order, as "rgb" digits.
QString lowBits(const QImage& p, int i) {
    const QRgb c = p.pixel(i % p.width(), i / p.width());
    return QStringLiteral("%1%2%3").arg(qRed(c) & 1).arg(qGreen(c) & 1).arg(qBlue(c) & 1);
}

// A stream written by hand, bit by bit, into a picture whose low bits are all
// 0: flag, 4 length bytes, then `message` bytes as given (already keyed).
QImage handStream(int w, int h, uint8_t flag, uint32_t length, const QByteArray& message = {}) {
    QImage p(w, h, QImage::Format_ARGB32);
    p.fill(qRgba(0x80, 0x80, 0x80, 255));
    QByteArray stream;
    stream.append(char(flag));
    for (int i = 0; i < 4; ++i) stream.append(char((length >> (8 * i)) & 0xFF));
    stream.append(message);
    for (int k = 0; k < stream.size() * 8 && k / 3 < w * h; ++k) {
        const int bit = (uchar(stream[k / 8]) >> (k % 8)) & 1;
        const int pix = k / 3, x = pix % w, y = pix / w;
        const QRgb c = p.pixel(x, y);
        int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
        rgb[k % 3] = (rgb[k % 3] & ~1) | bit;
        p.setPixel(x, y, qRgba(rgb[0], rgb[1], rgb[2], qAlpha(c)));
    }
    return p;
}

QString textOf(const stego::ExtractedText& result) {
    if (const auto* error = std::get_if<stego::StegoError>(&result))
        return QStringLiteral("error: ") + error->ErrorMessage;
    return std::get<QString>(result);
}

QString error(const char* text) {
    return QStringLiteral("error: ") + QLatin1String(text);
}

}  // namespace

TEST(StegoFormat, AbcLandsInTheLowestBitsExactlyWithAndWithoutAPassword) {
    struct Case {
        const char* password;
        QStringList bits;  // pixels 0..20, worked out by hand from the stream bytes
    };
    const Case cases[] = {
        // 00 03 00 00 00 61 62 63
        {"", {"000", "000", "001", "100", "000", "000", "000", "000", "000", "000", "000",
              "000", "000", "010", "000", "110", "010", "001", "101", "100", "011"}},
        // 01 03 00 00 00 2A 29 28: "abc" XOR "K" (0x4B), flag and length plain
        {"K", {"100", "000", "001", "100", "000", "000", "000", "000", "000", "000", "000",
               "000", "000", "001", "010", "100", "100", "101", "000", "001", "010"}},
    };
    const QImage original = oddPicture(22, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const QImage hidden = HideTextInImage(original, QStringLiteral("abc"), c.password);
        ASSERT_EQ(hidden.size(), original.size());
        for (int i = 0; i < 21; ++i) EXPECT_EQ(lowBits(hidden, i), c.bits[i]) << "pixel " << i;
        // Pixel 21 carries the last bit in red; green and blue keep theirs.
        EXPECT_EQ(lowBits(hidden, 21), "011");
        for (int i = 0; i < 22; ++i) {
            // Alpha and the upper seven bits of every channel never change.
            EXPECT_EQ(hidden.pixel(i, 0) | 0x010101u, original.pixel(i, 0) | 0x010101u);
        }
        EXPECT_EQ(textOf(ExtractTextFromImage(hidden, c.password)), "abc");
    }
    EXPECT_EQ(original, oddPicture(22, 1));  // the given picture is never changed
}

TEST(StegoFormat, CapacityIsFortyBitsPlusEightACharacterThreeToAPixel) {
    EXPECT_EQ(stego::PixelsNeeded(0), 14);
    EXPECT_EQ(stego::PixelsNeeded(1), 16);
    EXPECT_EQ(stego::PixelsNeeded(2), 19);
    EXPECT_EQ(stego::PixelsNeeded(3), 22);
    EXPECT_EQ(stego::RefusalToHide(oddPicture(22, 1), QStringLiteral("abc")), QString());
    EXPECT_EQ(stego::RefusalToHide(oddPicture(11, 2), QStringLiteral("abc")), QString());

    // One pixel short: the notice, and no picture made.
    const QString notice =
        "Image is too small to store the message. Need 22 pixels, but image has only 21 pixels.";
    EXPECT_EQ(stego::RefusalToHide(oddPicture(21, 1), QStringLiteral("abc")), notice);
    try {
        HideTextInImage(oddPicture(21, 1), QStringLiteral("abc"), QString());
        FAIL() << "hidden in too small a picture";
    } catch (const stego::MessageRefused& refused) {
        EXPECT_EQ(QString::fromStdString(refused.what()), notice);
    }

    // An empty message still needs its flag and length: 14 pixels, all low bits
    // 0 up to the red of pixel 13.
    const QImage empty = HideTextInImage(oddPicture(7, 2), QString(), QString());
    for (int i = 0; i < 13; ++i) EXPECT_EQ(lowBits(empty, i), "000");
    EXPECT_EQ(lowBits(empty, 13), "011");
    EXPECT_EQ(textOf(ExtractTextFromImage(empty, QString())), "");
}

TEST(StegoFormat, CharactersAboveLatin1AreRefusedAndLatin1SurvivesExactly) {
    for (const QString& message :
         {QStringLiteral("price: 5 \u20AC"), QStringLiteral("\U0001F600")}) {
        const QString refusal = stego::RefusalToHide(oddPicture(100, 100), message);
        EXPECT_TRUE(refusal.startsWith("The message cannot be hidden: it contains"))
            << refusal.toStdString();
        EXPECT_THROW(HideTextInImage(oddPicture(100, 100), message, QString()),
                     stego::MessageRefused);
    }
    EXPECT_TRUE(stego::RefusalToHide(oddPicture(100, 100), QStringLiteral("5 \u20AC"))
                    .contains("\"\u20AC\" (U+20AC)"));

    // Every byte value comes back, NUL and line breaks included.
    QString all;
    for (int c = 0; c < 256; ++c) all.append(QChar(c));
    for (const QString& password : {QString(), QStringLiteral("key")}) {
        const QImage hidden = HideTextInImage(oddPicture(40, 20), all, password);
        EXPECT_EQ(textOf(ExtractTextFromImage(hidden, password)), all);
    }
}

TEST(StegoFormat, PasswordsKeyOnlyTheMessageAndAreNotChecked) {
    const QImage picture = fixtures::pattern(30, 30);
    const QString message = QStringLiteral("Meet at the old mill, 9 p.m.");
    const QImage keyed = HideTextInImage(picture, message, QStringLiteral("s3cret"));
    const QImage plain = HideTextInImage(picture, message, QString());

    EXPECT_EQ(textOf(ExtractTextFromImage(keyed, QStringLiteral("s3cret"))), message);
    EXPECT_EQ(textOf(ExtractTextFromImage(keyed, QString())), error(stego::kPasswordNeeded));
    // A wrong password gives other text of the same length, not an error.
    const QString wrong = textOf(ExtractTextFromImage(keyed, QStringLiteral("s3cres")));
    EXPECT_EQ(wrong.size(), message.size());
    EXPECT_NE(wrong, message);
    EXPECT_EQ(wrong.left(5), message.left(5));  // equal key bytes key equally
    // A password given for an unkeyed message is ignored.
    EXPECT_EQ(textOf(ExtractTextFromImage(plain, QStringLiteral("s3cret"))), message);
    // Keys are the low 8 bits of each character: U+0141 keys as U+0041 does.
    const QImage wide = HideTextInImage(picture, message, QStringLiteral("\u0141b"));
    EXPECT_EQ(textOf(ExtractTextFromImage(wide, QStringLiteral("Ab"))), message);
    // A password longer than the message uses only its first bytes.
    const QImage shortOne =
        HideTextInImage(picture, QStringLiteral("hi"), QStringLiteral("long key"));
    EXPECT_EQ(textOf(ExtractTextFromImage(shortOne, QStringLiteral("lo"))), "hi");
}

TEST(StegoFormat, ReaderAnswersEveryBrokenStreamWithItsText) {
    const QString corrupted = error(stego::kCorruptedData);
    const QImage abc = HideTextInImage(oddPicture(22, 1), QStringLiteral("abc"), QString());
    struct Case {
        const char* what;
        QImage picture;
        QString password;
        QString expected;
    };
    const Case cases[] = {
        {"no picture", QImage(), {}, corrupted},
        {"1x1", oddPicture(1, 1), {}, corrupted},
        {"2 pixels: inside the flag", abc.copy(0, 0, 2, 1), {}, corrupted},
        {"13 pixels: inside the length", abc.copy(0, 0, 13, 1), {}, corrupted},
        {"keyed flag before the length", handStream(3, 1, 1, 0), {}, error(stego::kPasswordNeeded)},
        {"14 pixels: no message byte", abc.copy(0, 0, 14, 1), {}, corrupted},
        // Cut short of the announced length: no part of the text is returned.
        {"18 pixels: one byte of three", abc.copy(0, 0, 18, 1), {}, corrupted},
        {"21 pixels: two bytes of three", abc.copy(0, 0, 21, 1), {}, corrupted},
        {"length 10,000,001", handStream(20, 1, 0, 10'000'001), {}, error(stego::kInvalidLength)},
        {"length 4,294,967,295",
         handStream(20, 1, 0, 0xFFFFFFFF),
         {},
         error(stego::kInvalidLength)},
        // Accepted as a length, but far beyond the picture: refused before reading.
        {"length 10,000,000 in 20 pixels", handStream(20, 1, 0, 10'000'000), {}, corrupted},
        {"length 3 needing one pixel more", handStream(21, 1, 0, 3, "abc"), {}, corrupted},
        {"length 3 in 22 pixels", handStream(22, 1, 0, 3, "abc"), {}, "abc"},
        {"flag 7 reads unkeyed", handStream(22, 1, 7, 3, "abc"), QStringLiteral("x"), "abc"},
        {"all white: flag 255, huge length", QImage(), {}, error(stego::kInvalidLength)},
        {"all black: an empty message", QImage(), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture = c.picture;
        if (QString(c.what).startsWith("all ")) {
            picture = QImage(64, 64, QImage::Format_ARGB32);
            picture.fill(QString(c.what).contains("white") ? Qt::white : Qt::black);
        }
        EXPECT_EQ(textOf(ExtractTextFromImage(picture, c.password)), c.expected);
    }
    // Every error the reader returns says so.
    EXPECT_TRUE(std::get<stego::StegoError>(ExtractTextFromImage(QImage(), QString())).HasError);
}

TEST(StegoFormat, NoisePicturesGiveTextOrOneOfTheReadersTexts) {
    const QStringList errors = {stego::kCorruptedData, stego::kPasswordNeeded,
                                stego::kInvalidLength};
    QRandomGenerator random(17);
    for (int round = 0; round < 200; ++round) {
        QImage noise(1 + int(random.bounded(60)), 1 + int(random.bounded(60)),
                     QImage::Format_ARGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate());
        const auto result =
            ExtractTextFromImage(noise, round % 2 ? QStringLiteral("pw") : QString());
        if (const auto* failure = std::get_if<stego::StegoError>(&result)) {
            EXPECT_TRUE(errors.contains(failure->ErrorMessage))
                << failure->ErrorMessage.toStdString();
        } else {
            // Text only when the whole announced length was there to read.
            EXPECT_LE(stego::PixelsNeeded(std::get<QString>(result).size()),
                      int64_t(noise.width()) * noise.height());
        }
    }
}

TEST(StegoFormat, OtherPictureFormatsAreReadAndWrittenAsArgb) {
    const QImage rgb32 = fixtures::pattern(20, 10).convertToFormat(QImage::Format_RGB32);
    const QImage rgb888 = fixtures::pattern(20, 10).convertToFormat(QImage::Format_RGB888);
    for (const QImage& picture : {rgb32, rgb888}) {
        const QImage hidden = HideTextInImage(picture, QStringLiteral("fmt"), QString());
        EXPECT_EQ(hidden.format(), QImage::Format_ARGB32);
        EXPECT_EQ(textOf(ExtractTextFromImage(hidden, QString())), "fmt");
        EXPECT_EQ(
            textOf(ExtractTextFromImage(hidden.convertToFormat(QImage::Format_RGB32), QString())),
            "fmt");
    }
}
