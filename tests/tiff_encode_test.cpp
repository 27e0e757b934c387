// TIFF (LZW, predictor 2) saved with its strips compressed on all cores,
// against GraphicsMagick's own TIFF of the same picture.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>
#include <random>

#include "document/PictureFiles.h"
#include "imaging/DirectCodecs.h"
#include "imaging/MagickBridge.h"
#include "imaging/MagickFileCodec.h"
#include "support/MagickFixtures.h"
#include "support/PictureFixtures.h"

using fixtures::magickDecode;

namespace {

// Noise over a gradient: LZW meets both runs and new strings.
QImage noisy(int w, int h, bool alpha, unsigned seed = 5) {
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random() % 17);
            // The mask wraps a channel within 0 to 255: x = 250 with n = 10 gives 4. With alpha,
            // each pixel draws a second random number, so the noise differs from that of an opaque
            // picture with the same seed.
            row[x] = qRgba((x + n) & 255, (y * 3 + n) & 255, (x ^ y) & 255,
                           alpha ? int(random() % 256) : 255);
        }
    }
    return p;
}

QByteArray magickTiff(const QImage& picture) {
    Magick::Image image = imaging::toMagick(picture);
    image.magick("TIFF");
    image.compressType(Magick::LZWCompression);
    image.defineValue("tiff", "predictor", "2");
    Magick::Blob blob;
    image.write(&blob);
    // This constructor copies the bytes, so the result outlives the blob.
    return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
}

// The file with its padding byte (between strips that end at an odd offset and
// the directory) set to 0: GraphicsMagick leaves whatever its memory held there.
QByteArray withoutPadding(QByteArray tiff) {
    auto at = [&](qsizetype offset, int size) {
        const auto* p = reinterpret_cast<const uchar*>(tiff.constData() + offset);
        return size == 2 ? quint32(qFromLittleEndian<quint16>(p)) : qFromLittleEndian<quint32>(p);
    };
    // Files too short for a header, or not little-endian, come back unchanged.
    if (tiff.size() < 8 || !tiff.startsWith("II")) return tiff;
    const quint32 directory = at(4, 4);
    // Strip data is taken to start right after the 8-byte header, so adding all strip lengths
    // gives the offset where it ends.
    quint64 data = 8;
    for (quint32 i = 0, count = at(directory, 2); i < count; ++i) {
        const qsizetype entry = directory + 2 + i * 12;
        if (at(entry, 2) != 279) continue;  // the strips' byte counts
        // Directory entries are 12 bytes: tag, type, count at 4, value at 8. A single length sits
        // in the entry itself; several lie elsewhere and the entry holds their offset.
        const quint32 n = at(entry + 4, 4), values = n == 1 ? entry + 8 : at(entry + 8, 4);
        for (quint32 k = 0; k < n; ++k) data += at(values + k * 4, 4);
    }
    // Only a gap of exactly one byte is padding. Strips of 101 bytes end at 109 with the directory
    // at 110, so byte 109 is cleared; strips of 100 bytes end at 108, where the directory follows
    // directly.
    if (data + 1 == directory) tiff[qsizetype(data)] = 0;
    return tiff;
}

TEST(TiffEncode, SavedTiffIsGraphicsMagicksFile) {
    imaging::ensureMagickInitialised();
    QImage oneClear(1, 1, QImage::Format_ARGB32);
    // The colour under zero alpha has to survive: a codec that premultiplied would return 0, 0, 0
    // and fail the comparisons below.
    oneClear.fill(qRgba(10, 20, 30, 0));
    QImage grey = noisy(61, 40, false).convertToFormat(QImage::Format_Grayscale8);
    const std::pair<const char*, QImage> pictures[] = {
        {"opaque", noisy(37, 23, false)},
        {"alpha", noisy(31, 17, true)},
        {"one pixel", noisy(1, 1, false)},
        {"one transparent pixel", oneClear},
        {"one row", noisy(173, 1, true)},
        {"one column", noisy(1, 97, false)},
        {"grey", grey},
        {"black and white", fixtures::pattern(33, 9).convertToFormat(QImage::Format_Mono)},
        {"several strips", noisy(2001, 400, false)},
        {"several strips with alpha", noisy(1501, 300, true)},
    };
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        const QByteArray theirs = magickTiff(picture);
        const std::optional<QByteArray> ours = imaging::encodeTiffLzwDirect(picture);
        ASSERT_TRUE(ours.has_value());
        // EXPECT lets the checks below run even when the bytes differ, which shows whether the
        // file is merely encoded differently or holds a wrong picture.
        EXPECT_TRUE(*ours == withoutPadding(theirs));
        EXPECT_LE(ours->size(), theirs.size() * 1.05);
        // Grey and black-and-white pictures are brought to the format the decoded ones are
        // compared in.
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(magickDecode(*ours) == expected);
        EXPECT_TRUE(imaging::decodeWithMagick(*ours, QStringLiteral("TIF")) == expected);
    }
}

TEST(TiffEncode, SavingATifFileWritesItAndAFailedSaveKeepsTheOldFile) {
    const QTemporaryDir dir;
    const QImage picture = noisy(45, 30, true);
    const QString target = dir.filePath(QStringLiteral("saved.TIFF"));
    ASSERT_TRUE(writePictureFile(picture, target).ok);
    EXPECT_TRUE(fixtures::readFile(target) == withoutPadding(magickTiff(picture)));

    const QString keep = dir.filePath(QStringLiteral("keep.tif"));
    fixtures::writeFile(keep, "precious");
    // The path treats an existing file as a directory, so the write has to fail, and the file in
    // the way must keep its content.
    const PictureFileOutcome out = writePictureFile(picture, keep + QStringLiteral("/inside.tif"));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith(QLatin1String("Failed to write file: ")));
    EXPECT_EQ(fixtures::readFile(keep), QByteArray("precious"));
}

}  // namespace
