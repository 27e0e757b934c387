// The direct JPEG and PNG decoders against GraphicsMagick's decode of the very
// same bytes: every pixel equal, over a table of layouts; layouts they decline
// still open through GraphicsMagick with the same result.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <functional>
#include <random>
#include <string>

#include "imaging/DirectCodecs.h"
#include "imaging/MagickBridge.h"
#include "imaging/MagickFileCodec.h"
#include "support/MagickFixtures.h"
#include "support/PictureFixtures.h"

using fixtures::magickDecode;

namespace {

// Photo-like content with noise, so colour conversion and chroma upsampling
// meet every kind of neighbourhood.
QImage noisy(int w, int h, bool alpha = false, unsigned seed = 7) {
    // The same seed gives the same picture on each run, since mt19937's sequence is fixed by the
    // C++ standard, so a pixel mismatch can be reproduced.
    std::mt19937 random(seed);
    QImage p = fixtures::pattern(w, h, alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = p.pixel(x, y);
            // The remainder is 0 to 60, so n runs from -30 to 30.
            const int n = int(random() % 61) - 30;
            auto add = [n](int v) { return std::clamp(v + n, 0, 255); };
            // One n shifts the three channels by different amounts, so the noise changes colour
            // and not just brightness: with n = 20, red moves by 20, green by 20 - 10 = 10 and
            // blue by 20 + 20 = 40, each clamped to 0..255 by add. Alpha takes a second random
            // number, so pictures with and without alpha differ in their noise even for the same
            // seed.
            p.setPixel(x, y,
                       qRgba(add(qRed(c)), add(qGreen(c) - n / 2), add(qBlue(c) + n),
                             alpha ? int(random() % 256) : 255));
        }
    return p;
}

// The setup callback runs on the converted image before it is written, so the format, quality,
// interlacing or colour space it sets shapes the encoded bytes.
QByteArray magickEncode(const QImage& picture, const std::function<void(Magick::Image&)>& setup) {
    Magick::Image image = imaging::toMagick(picture);
    setup(image);
    Magick::Blob blob;
    image.write(&blob);
    // This constructor copies the data, which is needed because the blob goes away when the
    // function returns.
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

// Encodes in memory: the writer sends its output through the buffer, which appends to bytes, so no
// temporary file is involved.
QByteArray qtEncode(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(picture);
    return bytes;
}

// One row of a decoder table. The name appears in the trace of a failing check, and the JPEG test
// also picks out its progressive rows by it.
struct Case {
    const char* name;
    QByteArray bytes;
    bool direct;  // whether the direct decoder is expected to take it
};

// Takes the decoder as a function so the JPEG, banded JPEG and PNG decoders share the same checks.
// A case that is rightly declined skips the pixel comparison in the middle, but still has to open
// with the reference pixels through decodeWithMagick.
void expectSameAsMagick(const Case& c,
                        const std::function<std::optional<QImage>(const QByteArray&)>& decoder) {
    SCOPED_TRACE(c.name);
    const QImage reference = magickDecode(c.bytes);
    const std::optional<QImage> direct = decoder(c.bytes);
    EXPECT_EQ(direct.has_value(), c.direct);
    if (direct) {
        // QImage's comparison also fails on differing formats, so this separate check tells a
        // wrong format apart from wrong pixels.
        EXPECT_EQ(direct->format(), QImage::Format_ARGB32);
        EXPECT_TRUE(*direct == reference);
    }
    // The program's open gives GraphicsMagick's pixels either way.
    EXPECT_TRUE(imaging::decodeWithMagick(c.bytes, QString()) == reference);
}

TEST(DirectCodecs, JpegPixelsAreGraphicsMagicksForEveryLayout) {
    imaging::ensureMagickInitialised();
    // Neither side is a multiple of 8 or 16, so the last blocks are partly filled. With 2x2
    // sampling a coding unit covers 16 x 16 pixels: 37 columns need three units with 5 columns
    // used in the last, and 23 rows need two with 7 used.
    const QImage colour = noisy(37, 23);
    auto jpeg = [&](const QImage& p, const char* sampling, int quality, bool progressive,
                    Magick::ColorspaceType space = Magick::RGBColorspace) {
        return magickEncode(p, [=](Magick::Image& i) {
            i.magick("JPEG");
            i.quality(size_t(quality));
            i.defineValue("jpeg", "sampling-factor", sampling);
            if (progressive) i.interlaceType(Magick::LineInterlace);
            // Converting the image before the write is what puts grey or CMYK components in the
            // file; the default leaves the image as toMagick made it.
            if (space != Magick::RGBColorspace) i.colorSpace(space);
        });
    };
    // The sizes aim at edges as much as the layouts do: 129 x 3 fills eight 16-pixel units and one
    // column of a ninth while staying within a single row of units, and 1 x 1 uses one pixel of
    // its unit.
    const Case cases[] = {
        {"4:2:0 odd size", jpeg(colour, "2x2", 90, false), true},
        {"4:2:2", jpeg(colour, "2x1", 75, false), true},
        {"4:4:4", jpeg(colour, "1x1", 98, false), true},
        {"progressive", jpeg(colour, "2x2", 85, true), true},
        {"larger", jpeg(noisy(301, 203, false, 11), "2x2", 92, false), true},
        {"one pixel", jpeg(noisy(1, 1), "2x2", 90, false), true},
        {"thin", jpeg(noisy(129, 3), "2x2", 60, true), true},
        {"greyscale", jpeg(colour, "1x1", 90, false, Magick::GRAYColorspace), true},
        {"CMYK (left to GraphicsMagick)", jpeg(colour, "1x1", 90, false, Magick::CMYKColorspace),
         false},
        {"by Qt", qtEncode(noisy(64, 33), "jpeg"), true},
    };
    for (const Case& c : cases) expectSameAsMagick(c, imaging::decodeJpegDirect);
    // Decoded in bands on several threads (band edges inside and between chroma
    // rows); progressive files are declined there.
    for (const Case& c : cases) {
        // Case has no field for progressive, so the two files encoded that way are known by their
        // names. Renaming either row, or adding another progressive one, needs a matching change
        // here.
        const bool progressive =
            c.name == std::string("progressive") || c.name == std::string("thin");
        // Same bytes, adjusted expectation: "thin" turns from true to false, CMYK stays false, and
        // the rest must still be taken, even the one-pixel picture with its single row to divide.
        expectSameAsMagick(
            {c.name, c.bytes, c.direct && !progressive},
            [](const QByteArray& bytes) { return imaging::decodeJpegInBands(bytes, 5); });
    }
}

// A direct decoder must answer damaged data with no picture at all, not a partly filled one. The
// error then comes from decodeWithMagick as a CodecError.
TEST(DirectCodecs, DamagedJpegIsLeftToGraphicsMagicksJudgement) {
    imaging::ensureMagickInitialised();
    const QByteArray whole =
        magickEncode(noisy(64, 64), [](Magick::Image& i) { i.magick("JPEG"); });
    const QByteArray cut = whole.left(whole.size() / 2);
    EXPECT_FALSE(imaging::decodeJpegDirect(cut).has_value());
    EXPECT_FALSE(imaging::decodeJpegInBands(cut, 5).has_value());  // the last band meets the cut
    EXPECT_THROW(imaging::decodeWithMagick(cut, QStringLiteral("JPG")), imaging::CodecError);
    // The first three bytes are how a JPEG starts, but no valid segment follows, so recognising
    // the signature must not be enough to return a picture.
    EXPECT_FALSE(imaging::decodeJpegDirect(QByteArray("\xFF\xD8\xFF garbage")).has_value());
}

TEST(DirectCodecs, PngPixelsAreGraphicsMagicksForEveryLayout) {
    imaging::ensureMagickInitialised();
    const QImage colour = noisy(37, 23), clear = noisy(31, 17, true);
    // Random 16-bit samples have low bytes that matter. Results are compared as 8-bit ARGB32, so
    // the reduction from 16 to 8 bits has to agree with GraphicsMagick's for each sample.
    QImage grey16(21, 13, QImage::Format_Grayscale16), rgba64(19, 11, QImage::Format_RGBA64);
    std::mt19937 random(3);
    for (int y = 0; y < grey16.height(); ++y)
        for (int x = 0; x < grey16.width(); ++x)
            reinterpret_cast<quint16*>(grey16.scanLine(y))[x] = quint16(random());
    // Colours go in through QColor because a QRgb holds just 8 bits per channel. The order in
    // which the four random arguments are evaluated is up to the compiler, which may change the
    // picture but not the test, as both decoders read the same bytes.
    for (int y = 0; y < rgba64.height(); ++y)
        for (int x = 0; x < rgba64.width(); ++x)
            rgba64.setPixelColor(x, y,
                                 QColor::fromRgba64(quint16(random()), quint16(random()),
                                                    quint16(random()), quint16(random())));
    QImage palette = colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QImage paletteAlpha = clear.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    // GraphicsMagick writes these because LineInterlace makes its PNG interlaced. Depth 16
    // combined with interlacing is the one layout in the table that the direct decoder is expected
    // to decline.
    auto interlaced = [](const QImage& p, size_t depth = 8) {
        return magickEncode(p, [depth](Magick::Image& i) {
            i.magick("PNG");
            i.depth(depth);
            i.interlaceType(Magick::LineInterlace);
        });
    };
    const Case cases[] = {
        {"RGB", qtEncode(colour, "png"), true},
        {"RGBA", qtEncode(clear, "png"), true},
        {"grey 8", qtEncode(colour.convertToFormat(QImage::Format_Grayscale8), "png"), true},
        {"grey 16", qtEncode(grey16, "png"), true},
        {"RGBA 16", qtEncode(rgba64, "png"), true},
        {"RGB 16", qtEncode(rgba64.convertToFormat(QImage::Format_RGBX64), "png"), true},
        {"1 bit", qtEncode(colour.convertToFormat(QImage::Format_Mono), "png"), true},
        {"palette", qtEncode(palette, "png"), true},
        {"palette with alpha", qtEncode(paletteAlpha, "png"), true},
        {"interlaced", interlaced(clear), true},
        {"interlaced 16 (left to GraphicsMagick)", interlaced(clear, 16), false},
        {"GraphicsMagick's own", magickEncode(colour, [](Magick::Image& i) { i.magick("PNG"); }),
         true},
        {"grey by GraphicsMagick",
         magickEncode(colour.convertToFormat(QImage::Format_Grayscale8),
                      [](Magick::Image& i) { i.magick("PNG"); }),
         true},
    };
    for (const Case& c : cases) expectSameAsMagick(c, imaging::decodePngDirect);
}

TEST(DirectCodecs, DamagedPngIsLeftToGraphicsMagick) {
    imaging::ensureMagickInitialised();
    const QByteArray whole = qtEncode(noisy(64, 64), "png");
    // The closing IEND chunk takes 12 bytes, so cutting 30 also removes the previous chunk's
    // 4-byte CRC and its last 14 bytes of data.
    EXPECT_FALSE(imaging::decodePngDirect(whole.left(whole.size() - 30)).has_value());
    QByteArray badCrc = whole;
    // Counting from the end, 12 bytes are IEND and the 4 before them a CRC, so the byte at 20
    // belongs to the chunk's data. The XOR is sure to change it and keeps the length, so the
    // damage shows only when the contents are checked.
    badCrc[badCrc.size() - 20] = char(badCrc[badCrc.size() - 20] ^ 0x55);  // in the data
    EXPECT_FALSE(imaging::decodePngDirect(badCrc).has_value());
}

}  // namespace

namespace {

// The PNG file's IHDR chunk and the names of its chunks other than IDAT.
QByteArray layout(const QByteArray& png) {
    QByteArray out;
    // Chunks start after the 8-byte signature. The loop needs 8 readable bytes for a chunk's
    // length and type, and ends when fewer remain.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // IHDR data is 13 bytes: width, height, bit depth, colour type, compression, filter and
        // interlace method. Equal text from two files therefore means the same pixel layout.
        if (type == "IHDR") out += png.mid(at + 8, 13).toHex();
        // IDAT is left out because two encoders may split the same picture into different numbers
        // of data chunks.
        if (type != "IDAT") out += " " + type;
        // The 12 bytes are length, type and CRC, which the length field does not count. IHDR at 8
        // with length 13 leads to the next chunk at 33.
        at += 12 + qsizetype(length);
    }
    return out;
}

TEST(DirectCodecs, SavedPngReadsBackAsGraphicsMagicksFileDoes) {
    imaging::ensureMagickInitialised();
    const std::pair<const char*, QImage> pictures[] = {
        {"opaque", noisy(37, 23)},
        {"alpha", noisy(31, 17, true)},
        {"one pixel", noisy(1, 1, true)},
        {"grey", noisy(40, 30).convertToFormat(QImage::Format_Grayscale8)},
        {"several bands", noisy(1100, 1000, true, 5)},
        {"black and white", fixtures::pattern(33, 9).convertToFormat(QImage::Format_Mono)},
        {"few colours with alpha",
         [] {
             // Three colours, one of them blue with alpha 0. The exact comparison below means a
             // fully transparent pixel must keep its colour through saving.
             QImage p(25, 14, QImage::Format_ARGB32);
             p.fill(qRgba(200, 10, 10, 255));
             p.setPixel(3, 4, qRgba(0, 0, 255, 0));
             p.setPixel(5, 6, qRgba(0, 255, 0, 128));
             return p;
         }()},
    };
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        const QByteArray ours = imaging::encodePngDirect(picture);
        const QByteArray theirs = magickEncode(picture, [](Magick::Image& i) { i.magick("PNG"); });
        EXPECT_EQ(layout(ours), layout(theirs));
        EXPECT_TRUE(magickDecode(ours) == magickDecode(theirs));
        // Comparing with the source as well rules out both files losing the same detail.
        EXPECT_TRUE(magickDecode(ours) == picture.convertToFormat(QImage::Format_ARGB32));
        // The allowance is 5 percent plus 64 bytes, so 1000 bytes from GraphicsMagick permit 1114
        // here. The fixed part matters for tiny files, where 5 percent is only a few bytes.
        EXPECT_LE(ours.size(), theirs.size() * 1.05 + 64);
    }
}

}  // namespace

namespace {

// Equal bytes ask for more than equal pixels: headers, tables, sampling and quality must all
// agree. The callback sets the format and no quality, so a change to the settings on either side
// shows up here.
TEST(DirectCodecs, SavedJpegIsGraphicsMagicksFileByteForByte) {
    imaging::ensureMagickInitialised();
    const std::pair<const char*, QImage> pictures[] = {
        {"opaque", noisy(37, 23)},
        {"alpha", noisy(31, 17, true)},
        {"one pixel", noisy(1, 1)},
        {"grey", noisy(40, 30).convertToFormat(QImage::Format_Grayscale8)},
        {"larger", noisy(640, 480, false, 21)},
    };
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        const QByteArray theirs = magickEncode(picture, [](Magick::Image& i) { i.magick("JPEG"); });
        EXPECT_TRUE(imaging::encodeJpegDirect(picture) == theirs);
    }
}

}  // namespace
