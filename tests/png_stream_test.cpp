// PNG files whose image data is laid out in unusual but valid ways, or is
// damaged, against the direct decoder; and deflate parts made apart, joined
// into one stream and read back by zlib.
#include <Magick++.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <QtEndian>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "imaging/DeflateJoin.h"
#include "imaging/DirectCodecs.h"
#include "imaging/MagickBridge.h"
#include "support/MagickFixtures.h"

using fixtures::magickDecode;

namespace {

// Red climbs by 7 along a row and green by 5 down a column, with jitter below 40 and wrapping at
// 256, so neighbours are related and row filters have something to predict. Blue is plain noise.
// Without alpha each pixel is opaque.
QImage noise(int w, int h, bool alpha, unsigned seed = 5) {
    std::mt19937 random(seed);
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y,
                       qRgba(int(x * 7 + random() % 40) & 255, int(y * 5 + random() % 40) & 255,
                             int(random() % 256), alpha ? int(random() % 256) : 255));
    return p;
}

// For PNG the quality is not a loss of detail: its tens digit sets the zlib level and its units
// digit the row filter, so 75 means level 7 with adaptive filters.
QByteArray magickPng(const QImage& picture, size_t quality, size_t depth = 8,
                     std::optional<Magick::ImageType> type = std::nullopt) {
    Magick::Image image = imaging::toMagick(picture);
    if (type) image.type(*type);
    image.magick("PNG");
    image.quality(quality);
    image.depth(depth);
    Magick::Blob blob;
    image.write(&blob);
    // The bytes are copied, because the blob that owns them ends with this function.
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

// Builds a whole chunk: length, type, data and CRC, so 12 bytes more than the data. An empty IEND
// is exactly 12 bytes long, which the "no IEND" case relies on.
QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += QByteArray(type, 4) + data;
    // The CRC covers the type and the data but not the length, so the first four bytes are
    // skipped.
    const QByteArray crcOver = out.mid(4);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(crcOver.constData()),
                                        uInt(crcOver.size()))),
                          crc.data());
    return out + crc;
}

// A PNG's chunks before its image data, the zlib stream, and what follows it.
struct Parts {
    QByteArray head, stream, tail;
};

// Expects a well-formed PNG. IDAT chunks lose their length, type and CRC and their data is joined;
// other chunks are kept whole, in the head until some image data has been seen and in the tail
// afterwards.
Parts partsOf(const QByteArray& png) {
    Parts parts{png.left(8), {}, {}};
    // Starts after the 8-byte signature. At least 12 bytes must remain, the size of a chunk
    // without data, before a length is read.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        const QByteArray whole = png.mid(at, length + 12);
        if (whole.mid(4, 4) == "IDAT")
            parts.stream += whole.mid(8, length);
        else
            (parts.stream.isEmpty() ? parts.head : parts.tail) += whole;
        at += length + 12;
    }
    return parts;
}

// The stream in IDAT chunks of `size` bytes, the `empty`th of them preceded by
// one of no bytes (none when -1).
QByteArray rechunked(const Parts& parts, qsizetype size, int empty = -1) {
    QByteArray out = parts.head;
    // The last chunk is shorter when the stream does not divide evenly, as mid() stops at the end.
    // The count n starts at 0, so an `empty` of -1 matches no chunk.
    for (qsizetype at = 0, n = 0; at < parts.stream.size(); at += size, ++n) {
        if (n == empty) out += chunk("IDAT", {});
        out += chunk("IDAT", parts.stream.mid(at, size));
    }
    return out + parts.tail;
}

// Gives a zlib stream, with header and checksum, as IDAT needs; deflated() below gives bare
// deflate data instead.
QByteArray deflatedByZlib(const QByteArray& data) {
    QByteArray out(qsizetype(compressBound(uLong(data.size()))), '\0');
    // Goes in as the room available and comes back as the bytes written, by which the buffer is
    // then cut.
    uLongf size = uLongf(out.size());
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()));
    return out.left(qsizetype(size));
}

// The rows must already carry their filter byte and be filtered. `beforeData` takes finished
// chunks, such as a palette, that have to stand before the image data.
QByteArray pngOf(int w, int h, int depth, int colourType, const QByteArray& beforeData,
                 const QByteArray& filteredRows) {
    // The last three bytes stay 0: the standard compression and filter methods, and no
    // interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(w), header.data());
    qToBigEndian<quint32>(quint32(h), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + beforeData +
           chunk("IDAT", deflatedByZlib(filteredRows)) + chunk("IEND", {});
}

// Grey packed 1, 2 or 4 bits a pixel (which GraphicsMagick does not write),
// the rows filtered with None, Sub and Up in turn.
QByteArray packedGrey(int w, int h, int depth) {
    std::mt19937 random{unsigned(depth)};
    // Rounds up to whole bytes: 29 pixels of 1 bit need (29 + 7) / 8 = 4 bytes.
    const int rowBytes = (w * depth + 7) / 8;
    QByteArray above(rowBytes, '\0'), rows;
    for (int y = 0; y < h; ++y) {
        QByteArray row(rowBytes, '\0');
        // The spare bits at the end of a row are random too, three of them for 29 pixels of 1 bit,
        // so a decoder that took them for pixels would be found out.
        for (char& c : row) c = char(random());
        const int filter = y % 3;
        rows += char(filter);
        for (int i = 0; i < rowBytes; ++i) {
            // Sub looks back one whole byte, not one pixel, when pixels are smaller than a byte;
            // before the first byte it uses 0.
            const int left = i > 0 ? uchar(row[i - 1]) : 0;
            // Filters subtract unfiltered bytes, and the cast to char keeps the difference modulo
            // 256, which the decoder undoes by adding.
            rows += char(uchar(row[i]) - (filter == 1 ? left : filter == 2 ? uchar(above[i]) : 0));
        }
        // Up needs the row as it was before filtering, so `row` is kept here and not the bytes
        // added to `rows`.
        above = row;
    }
    return pngOf(w, h, depth, 0, {}, rows);
}

struct Case {
    const char* name;
    QByteArray bytes;
    bool direct;  // whether the direct decoder is to take the file
};

// Where the direct decoder is to take the file, its picture must equal GraphicsMagick's; where it
// is to refuse, only the refusal is checked. A failed ASSERT leaves this function alone, so the
// caller's loop goes on to the next case.
void expectDirectAsMagick(const Case& c) {
    SCOPED_TRACE(c.name);
    const std::optional<QImage> direct = imaging::decodePngDirect(c.bytes);
    ASSERT_EQ(direct.has_value(), c.direct);
    if (direct) {
        EXPECT_TRUE(*direct == magickDecode(c.bytes));
    }
}

TEST(PngStream, EveryFilterAndSampleLayoutDecodesAsGraphicsMagickDoes) {
    imaging::ensureMagickInitialised();
    const QImage colour = noise(37, 23, false), clear = noise(31, 17, true);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    std::vector<Case> cases;
    // Adaptive filters pick every one of the five somewhere on noise; 91 asks for none.
    for (size_t quality : {75, 91}) {
        cases.push_back({"RGB", magickPng(colour, quality), true});
        cases.push_back({"RGBA", magickPng(clear, quality), true});
        cases.push_back({"RGBA 16", magickPng(clear, quality, 16), true});
        cases.push_back({"RGB 16", magickPng(colour, quality, 16), true});
        cases.push_back({"grey", magickPng(grey, quality, 8, Magick::GrayscaleType), true});
        cases.push_back({"grey 16", magickPng(grey, quality, 16, Magick::GrayscaleType), true});
        cases.push_back(
            {"grey and alpha", magickPng(clear, quality, 8, Magick::GrayscaleMatteType), true});
        cases.push_back(
            {"grey and alpha 16", magickPng(clear, quality, 16, Magick::GrayscaleMatteType), true});
    }
    // Few colours: GraphicsMagick writes a palette of 1, 2 or 4 bits a pixel.
    // It keeps few greys at 8 bits, so packed grey is also made here.
    for (int levels : {2, 4, 16}) {
        QImage few(29, 13, QImage::Format_ARGB32);
        for (int y = 0; y < few.height(); ++y)
            for (int x = 0; x < few.width(); ++x) {
                // Spreads the levels evenly from 0 to 255: four of them give 0, 85, 170 and 255.
                // These are just the greys that 1, 2 or 4 bits can express, so the lower depth
                // loses nothing.
                const int v = (x * 7 + y * 3) % levels * 255 / (levels - 1);
                few.setPixel(x, y, qRgb(v, v, v));
            }
        const size_t bits = levels == 2 ? 1 : levels == 4 ? 2 : 4;
        cases.push_back({"few greys", magickPng(few, 75, bits, Magick::GrayscaleType), true});
        for (int y = 0; y < few.height(); ++y)
            for (int x = 0; x < few.width(); ++x)
                few.setPixel(x, y, qRgb((x * 7 + y * 3) % levels * 9, 200, 30));
        cases.push_back({"few colours", magickPng(few, 75, 8, Magick::PaletteType), true});
        // Only the size and depth are taken from `few`; the pixels are packedGrey's own random
        // ones.
        cases.push_back(
            {"few greys, packed", packedGrey(few.width(), few.height(), int(bits)), true});
    }
    // Large enough for the rows to be unfiltered on several threads.
    cases.push_back({"larger, adaptive filters", magickPng(noise(600, 500, true, 9), 75), true});
    cases.push_back({"larger, unfiltered", magickPng(noise(640, 480, false, 3), 91), true});
    for (const Case& c : cases) expectDirectAsMagick(c);
}

TEST(PngStream, ImageDataLaidOutOrDamagedInEveryWay) {
    imaging::ensureMagickInitialised();
    const QByteArray png = magickPng(noise(45, 31, true), 75);
    const Parts parts = partsOf(png);
    Parts cut = parts, extra = parts;
    // Takes off the last third, and with it the checksum at the end. The chunks made from it still
    // have correct CRCs, so the fault shows only on inflating.
    cut.stream.chop(parts.stream.size() / 3);
    extra.stream += QByteArray("\x01\x02\x03");
    QByteArray badCrc = rechunked(parts, 50);
    // Skips the first IDAT whole (12 + 50 bytes) and the second's length and type (8), then flips
    // a bit of its data byte 20. The stored CRC is left as it was and no longer fits.
    badCrc[parts.head.size() + 12 + 50 + 8 + 20] ^= 0x10;  // inside the second IDAT's data
    // One byte more than half gives exactly two chunks.
    QByteArray tornApart = rechunked(parts, parts.stream.size() / 2 + 1);
    // The first of them takes half + 1 + 12 bytes, so half + 13 after the head is the gap between
    // the two. For a stream of 1000 bytes that is 501 + 12 = 513.
    tornApart.insert(parts.head.size() + parts.stream.size() / 2 + 13, chunk("tEXt", "a\0b"));

    // A palette of two colours whose rows use index 5.
    const QByteArray outsidePalette =
        pngOf(2, 1, 8, 3, chunk("PLTE", QByteArray("\xff\x00\x00\x00\x00\xff", 6)),
              QByteArray("\x00\x01\x05", 3));

    const Case cases[] = {
        {"as written", png, true},
        {"many small IDAT chunks", rechunked(parts, 7), true},
        {"one IDAT chunk", rechunked(parts, parts.stream.size()), true},
        {"an empty IDAT chunk among them", rechunked(parts, 100, 1), true},
        {"bytes after IEND", png + "trailing bytes", true},
        {"zlib stream cut short", rechunked(cut, 64), false},
        {"more data after the zlib stream", rechunked(extra, 64), false},
        {"a bad CRC in one IDAT chunk", badCrc, false},
        {"IDAT chunks apart", tornApart, false},
        {"no IEND", png.left(png.size() - 12), false},
        {"palette index outside the palette", outsidePalette, false},
    };
    for (const Case& c : cases) expectDirectAsMagick(c);
}

// Gives bare deflate data without the zlib header and checksum, the form in which parts can be
// joined. The output buffer has the size libdeflate names as its upper bound, so the call does not
// run out of room.
QByteArray deflated(const QByteArray& data, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor, size_t(data.size()))),
                   '\0');
    out.truncate(qsizetype(libdeflate_deflate_compress(
        compressor, data.constData(), size_t(data.size()), out.data(), size_t(out.size()))));
    libdeflate_free_compressor(compressor);
    return out;
}

QByteArray inflatedByZlib(const QByteArray& stream, size_t expected) {
    // The 16 spare bytes let output longer than expected show up instead of stopping exactly at
    // the expected size.
    QByteArray out(qsizetype(expected + 16), '\0');
    z_stream z{};
    // Negative window bits tell zlib to expect bare deflate data; 15 is the largest window, 32 KB.
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = inflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    // Leftover input matters as much as the status: if an earlier part were still marked as final,
    // zlib would report a proper end there with the later parts unread.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    // The text stands in for the data on failure, so the caller's comparison fails without a
    // separate flag.
    return whole ? out : QByteArray("not one whole stream");
}

TEST(DeflateJoin, PartsOfEveryKindJoinIntoOneStream) {
    std::mt19937 random(11);
    // Random bytes hardly compress, and 70000 of them exceed the 65535 that one stored block can
    // hold, so this piece needs several blocks.
    QByteArray noisy(70000, '\0'), text;
    for (char& c : noisy) c = char(random());
    const char* words[] = {"pixel ", "picture ", "row ", "filter ", "band "};
    while (text.size() < 200000) text += words[random() % 5];
    // The pieces also cover a long run, repeated words, a single byte, no data at all, and noise
    // followed by text.
    const QByteArray pieces[] = {noisy,        QByteArray(300000, 'x'),
                                 text,         QByteArray("a"),
                                 QByteArray(), noisy.left(5000) + text.left(5000)};
    for (int level : {1, 6, 12}) {
        SCOPED_TRACE(level);
        QByteArray joined, expected;
        for (const QByteArray& piece : pieces) {
            QByteArray part = deflated(piece, level);
            // Each part is compressed as a complete stream, whose last block is marked final and
            // may end inside a byte. The call changes the part in place so that another can follow
            // on the next whole byte.
            ASSERT_TRUE(imaging::continueDeflateStream(part));
            joined += part;
            expected += piece;
        }
        joined += deflated(text.left(999), level);  // the last part stays final
        expected += text.left(999);
        EXPECT_TRUE(inflatedByZlib(joined, size_t(expected.size())) == expected);
    }
}

TEST(DeflateJoin, WhatIsNotOneDeflateStreamIsLeftAlone) {
    const QByteArray whole = deflated(QByteArray(5000, 'q') + "tail", 6);
    // The low three bits of 0xff announce a final block of the reserved type, which no valid
    // stream has. The other two are a good stream without its last two bytes and one with bytes
    // after its end.
    for (const QByteArray& bad :
         {QByteArray("\xff\xff\xff", 3), whole.left(whole.size() - 2), whole + "more"}) {
        QByteArray copy = bad;
        EXPECT_FALSE(imaging::continueDeflateStream(copy));
        // A refusal must leave the bytes untouched, although the function edits its argument in
        // place on success.
        EXPECT_EQ(copy, bad);
    }
}

}  // namespace
