#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <optional>

#include "document/FileTypes1.h"
#include "document/PictureFiles.h"
#include "imaging/MagickBridge.h"
#include "support/PictureFixtures.h"

using fixtures::pattern;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

class PictureFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString saved(const QImage& picture, const QString& name) {
        const QString p = path(name);
        const PictureFileOutcome out = writePictureFile(picture, p);
        EXPECT_TRUE(out.ok) << name.toStdString() << ": " << out.message.toStdString();
        return p;
    }
    QTemporaryDir dir;
};

// The value of a SHORT tag in the first IFD of a TIFF file.
std::optional<int> tiffTag(const QByteArray& tiff, int tag) {
    if (tiff.size() < 8) return std::nullopt;
    const bool little = tiff.startsWith("II");
    auto u16 = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const uchar*>(tiff.constData() + at);
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    auto u32 = [&](qsizetype at) {
        const auto* p = reinterpret_cast<const uchar*>(tiff.constData() + at);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    const quint32 ifd = u32(4);
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = ifd + 2 + i * 12;
        if (u16(entry) == tag) return u16(entry + 8);
    }
    return std::nullopt;
}

int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

}  // namespace

TEST_F(PictureFiles, LosslessFormatsRoundTripExactlyWithAlpha) {
    const QImage picture = pattern(33, 17, true);
    for (const char* name : {"a.png", "b.tif", "c.TIFF", "d.bmp", "e.miff"}) {
        const PictureFileOutcome back = readPictureFile(saved(picture, QString::fromLatin1(name)));
        ASSERT_TRUE(back.ok) << name << ": " << back.message.toStdString();
        EXPECT_EQ(back.picture.format(), QImage::Format_ARGB32) << name;
        if (QByteArray(name) == "d.bmp") continue;  // BMP keeps no alpha here
        EXPECT_EQ(maxChannelDifference(back.picture, picture), 0) << name;
    }
}

TEST_F(PictureFiles, TiffIsWrittenWithLzwAndPredictorTwoOnlyForTifAndTiff) {
    const QImage picture = pattern(40, 30);
    for (const char* name : {"scan.TIF", "scan.tif", "scan.Tiff"}) {
        const QByteArray tiff = readFile(saved(picture, QString::fromLatin1(name)));
        EXPECT_EQ(tiffTag(tiff, 259), 5) << name;  // compression: LZW
        EXPECT_EQ(tiffTag(tiff, 317), 2) << name;  // predictor: horizontal differencing
    }
    const QByteArray ptif = readFile(saved(picture, QStringLiteral("scan.ptif")));
    EXPECT_NE(tiffTag(ptif, 317), std::optional<int>(2));
}

TEST_F(PictureFiles, JpegRoundTripKeepsSizeAndLooksAlike) {
    const QImage picture = pattern(64, 48);
    const PictureFileOutcome back = readPictureFile(saved(picture, QStringLiteral("photo.jpg")));
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_EQ(back.picture.size(), picture.size());
    EXPECT_TRUE(readFile(path(QStringLiteral("photo.jpg"))).startsWith("\xFF\xD8"));
}

TEST_F(PictureFiles, AvifChosenByNameEndingInAnyLetterCase) {
    const QImage picture = pattern(48, 32, true);
    for (const char* name : {"photo.avif", "photo.Avif", "photo.AVIF"}) {
        const QString p = saved(picture, QString::fromLatin1(name));
        EXPECT_EQ(readFile(p).mid(4, 8), QByteArray("ftypavif")) << name;
        const PictureFileOutcome back = readPictureFile(p);
        ASSERT_TRUE(back.ok) << name << ": " << back.message.toStdString();
        EXPECT_EQ(back.picture.size(), picture.size());
        EXPECT_LE(maxChannelDifference(back.picture, picture), 24) << name;
        EXPECT_LT(qAlpha(back.picture.pixel(0, 0)), 16) << "alpha kept";
    }
    // Only the last ending counts.
    const QString png = saved(picture, QStringLiteral("photo.avif.png"));
    EXPECT_TRUE(readFile(png).startsWith("\x89PNG"));
    EXPECT_TRUE(readPictureFile(png).ok);
}

TEST_F(PictureFiles, ContentDecidesAmongRasterFormats) {
    // A PNG named .jpg is still a PNG; an AVIF named otherwise goes to GraphicsMagick.
    const QString png = saved(pattern(10, 10), QStringLiteral("real.png"));
    const QString misnamed = path(QStringLiteral("misnamed.jpg"));
    QFile::copy(png, misnamed);
    const PictureFileOutcome back = readPictureFile(misnamed);
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_EQ(back.picture.pixel(3, 4), pattern(10, 10).pixel(3, 4));
}

TEST_F(PictureFiles, BadFilesAreRefusedWithTheReadersMessage) {
    const QByteArray jpeg = readFile(saved(pattern(200, 150), QStringLiteral("good.jpg")));
    const QByteArray tiff = readFile(saved(pattern(60, 40), QStringLiteral("good.tif")));
    QByteArray png = readFile(saved(pattern(50, 50), QStringLiteral("good.png")));
    png[png.size() - 20] = char(png[png.size() - 20] ^ 0x55);  // inside the last chunk
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), 0600), 0);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), "Failed to load image: "},
        // libtiff's own words only after the program's.
        {"truncated.tif", tiff.left(tiff.size() / 2),
         "Failed to load image: The TIFF file is damaged or in a form that cannot be read. The "
         "TIFF library reports: "},
        {"badcrc.png", png, "Failed to load image: "},
        {"empty.png", QByteArray(), "Failed to load image: The file is empty."},
        {"random.jpg", QByteArray(4000, 'x'), "Failed to load image: "},
        {"noise.avif", QByteArray(3000, '\x17'), "Failed to load AVIF file: "},
        {"folder.png", QByteArray(), "Failed to load image: "},
        {"missing.png", QByteArray(), "Failed to load image: "},
        {"pipe.png", QByteArray(), "Failed to load image: "},  // must not block
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        if (!c.bytes.isEmpty() || name == QLatin1String("empty.png"))
            writeFile(path(name), c.bytes);
        const PictureFileOutcome out = readPictureFile(path(name));
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_TRUE(out.message.startsWith(QLatin1String(c.expected)))
            << c.name << ": " << out.message.toStdString();
    }
}

TEST_F(PictureFiles, ReasonsAFileCannotBeReadAreToldPlainly) {
    QFile::link(path(QStringLiteral("b.png")), path(QStringLiteral("a.png")));
    QFile::link(path(QStringLiteral("a.png")), path(QStringLiteral("b.png")));
    EXPECT_EQ(readPictureFile(path(QStringLiteral("a.png"))).message,
              QStringLiteral("Failed to load image: ") + path(QStringLiteral("a.png")) +
                  QStringLiteral(" is a symbolic link that leads round in a loop."));
    EXPECT_EQ(readPictureFile(path(QStringLiteral("none.png"))).message,
              QStringLiteral("Failed to load image: ") + path(QStringLiteral("none.png")) +
                  QStringLiteral(" does not exist."));
    // A device would never end.
    EXPECT_EQ(readPictureFile(QStringLiteral("/dev/zero")).message,
              QStringLiteral("Failed to load image: /dev/zero is not a regular file."));
}

TEST_F(PictureFiles, CorruptExifDoesNotStopTheJpegFromOpening) {
    const QImage picture = pattern(64, 48);
    QByteArray jpeg = readFile(saved(picture, QStringLiteral("plain.jpg")));
    // An APP1 segment that claims to be EXIF but holds garbage, right after SOI.
    QByteArray payload("Exif\x00\x00MM\x00\x2A\xFF\xFF\xFF\xF0", 14);
    payload += QByteArray(20, '\xEE');
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    jpeg.insert(2, app1 + payload);
    writeFile(path(QStringLiteral("exif.jpg")), jpeg);
    const PictureFileOutcome back = readPictureFile(path(QStringLiteral("exif.jpg")));
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    EXPECT_EQ(back.picture.size(), picture.size());
}

TEST_F(PictureFiles, DecompressionBombIsRefusedWithAClearMessage) {
    // A 1x1 PNG whose header then claims 100000 x 100000 pixels (CRC fixed up).
    QByteArray png = readFile(saved(pattern(1, 1), QStringLiteral("tiny.png")));
    qToBigEndian<quint32>(100000, png.data() + 16);
    qToBigEndian<quint32>(100000, png.data() + 20);
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) {
        crc ^= uchar(png[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    qToBigEndian<quint32>(crc ^ 0xFFFFFFFF, png.data() + 29);
    writeFile(path(QStringLiteral("bomb.png")), png);
    const PictureFileOutcome out = readPictureFile(path(QStringLiteral("bomb.png")));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.contains(QLatin1String("larger than this program opens")))
        << out.message.toStdString();
}

TEST_F(PictureFiles, ScriptsInFileNamesOrMisnamedContentNeverRun) {
    const QString marker = path(QStringLiteral("ran.png"));
    const QByteArray msl =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image>\n"
        "<read filename=\"" +
        path(QStringLiteral("real.png")).toUtf8() + "\"/>\n<write filename=\"" + marker.toUtf8() +
        "\"/>\n</image>\n";
    saved(pattern(4, 4), QStringLiteral("real.png"));
    // GraphicsMagick's own file-name syntax would run this as a script.
    for (const char* name : {"msl:script.png", "script.msl", "script.png", "@script.txt"}) {
        writeFile(path(QString::fromLatin1(name)), msl);
        const PictureFileOutcome out = readPictureFile(path(QString::fromLatin1(name)));
        EXPECT_FALSE(out.ok) << name;
        EXPECT_FALSE(QFileInfo::exists(marker)) << name << " ran a script";
    }
    // PostScript content is handed to ghostscript only under a PostScript name.
    writeFile(path(QStringLiteral("page.png")), "%!PS-Adobe-3.0\nshowpage\n");
    const PictureFileOutcome ps = readPictureFile(path(QStringLiteral("page.png")));
    EXPECT_FALSE(ps.ok);
    EXPECT_TRUE(ps.message.contains(QLatin1String("PS content"))) << ps.message.toStdString();
    // Pseudo-formats that read their input from the name are never used.
    writeFile(path(QStringLiteral("colour.xc")), "red");
    EXPECT_FALSE(readPictureFile(path(QStringLiteral("colour.xc"))).ok);
}

TEST_F(PictureFiles, VectorDrawingsCannotPullInOtherFiles) {
    // A red secret picture elsewhere, and a drawing that tries to paste it in.
    QImage secret(8, 8, QImage::Format_ARGB32);
    secret.fill(qRgb(255, 0, 0));
    const QString secretPath = saved(secret, QStringLiteral("secret.png"));
    const QByteArray mvg =
        "viewbox 0 0 8 8\nfill white\nrectangle 0,0 8,8\n"
        "image over 0,0 8,8 '" +
        secretPath.toUtf8() + "'\n";
    writeFile(path(QStringLiteral("drawing.mvg")), mvg);
    const PictureFileOutcome out = readPictureFile(path(QStringLiteral("drawing.mvg")));
    if (out.ok) {
        EXPECT_NE(out.picture.pixel(4, 4), qRgb(255, 0, 0));
    }
}

TEST_F(PictureFiles, EverySaveListExtensionWritesAPictureOrSaysWhyNot) {
    const QImage picture = pattern(16, 12);
    QStringList refused;
    for (const QString& extension : FileTypes1::SaveAll().extensionList()) {
        const QString p = path(QStringLiteral("out") + extension.toLower());
        const PictureFileOutcome out = writePictureFile(picture, p);
        if (out.ok) {
            EXPECT_GT(QFileInfo(p).size(), 0) << extension.toStdString();
        } else {
            refused << extension;
            EXPECT_FALSE(QFileInfo::exists(p)) << extension.toStdString();
            EXPECT_TRUE(out.message.startsWith(QLatin1String("Failed to write file: ")))
                << extension.toStdString() << ": " << out.message.toStdString();
        }
    }
    // Formats that would write nothing, a report or extra files are refused.
    for (const char* e : {".NULL", ".INFO", ".HISTOGRAM", ".HTML", ".MPC", ".CLIPBOARD"})
        EXPECT_TRUE(refused.contains(QLatin1String(e))) << e;
    // The everyday formats are not.
    for (const char* e : {".PNG", ".JPG", ".TIF", ".BMP", ".GIF", ".WEBP", ".AVIF", ".PDF"})
        EXPECT_FALSE(refused.contains(QLatin1String(e))) << e;
}

TEST_F(PictureFiles, FailedSaveLeavesTheOldFileAsItWas) {
    for (const char* name : {"keep.icc", "keep.null", "keep"}) {
        const QString p = path(QString::fromLatin1(name));
        writeFile(p, "precious");
        const PictureFileOutcome out = writePictureFile(pattern(8, 8), p);
        EXPECT_FALSE(out.ok) << name;
        EXPECT_TRUE(out.message.startsWith(QLatin1String("Failed to write file: "))) << name;
        EXPECT_EQ(readFile(p), QByteArray("precious")) << name;
    }
    // A target whose folder cannot exist.
    const QString blocked = path(QStringLiteral("keep/inside.png"));
    const PictureFileOutcome out = writePictureFile(pattern(8, 8), blocked);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith(QLatin1String("Failed to write file: ")));
}

TEST_F(PictureFiles, NothingGivenMeansFalseWithoutAMessage) {
    EXPECT_FALSE(readPictureFile(QString()).ok);
    EXPECT_TRUE(readPictureFile(QString()).message.isEmpty());
    EXPECT_TRUE(writePictureFile(QImage(), path(QStringLiteral("x.png"))).message.isEmpty());
    EXPECT_TRUE(writePictureFile(pattern(2, 2), QString()).message.isEmpty());
}

TEST_F(PictureFiles, FormatsNamedByTheirExtensionOpenThroughTheirPrograms) {
    // PostScript through ghostscript, text with a font the system has.
    writeFile(path(QStringLiteral("page.ps")),
              "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 40 30\n0 0 1 setrgbcolor\n"
              "0 0 moveto 40 0 lineto 40 30 lineto 0 30 lineto fill\nshowpage\n");
    const PictureFileOutcome ps = readPictureFile(path(QStringLiteral("page.ps")));
    ASSERT_TRUE(ps.ok) << ps.message.toStdString();
    EXPECT_EQ(qBlue(ps.picture.pixel(ps.picture.width() / 2, ps.picture.height() / 2)), 255);

    writeFile(path(QStringLiteral("note.txt")), "Hello");
    const PictureFileOutcome txt = readPictureFile(path(QStringLiteral("note.txt")));
    EXPECT_TRUE(txt.ok) << txt.message.toStdString();

    // A camera RAW name goes to dcraw, which says when the content is no RAW file.
    writeFile(path(QStringLiteral("camera.nef")), QByteArray(5000, '\x42'));
    const PictureFileOutcome raw = readPictureFile(path(QStringLiteral("camera.nef")));
    EXPECT_FALSE(raw.ok);
    EXPECT_EQ(raw.message, QStringLiteral("Failed to load image: dcraw does not know this file as "
                                          "a camera RAW picture, or the file is damaged."));
}

TEST_F(PictureFiles, CmykAndGreyFilesOpenInTheirColours) {
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(qRgb(220, 30, 40));
    const QString cmykPath = path(QStringLiteral("cmyk.tif"));
    {
        Magick::Image image = imaging::toMagick(red);
        image.colorSpace(Magick::CMYKColorspace);
        image.magick("TIFF");
        Magick::Blob blob;
        image.write(&blob);
        writeFile(cmykPath, QByteArray(static_cast<const char*>(blob.data()), int(blob.length())));
    }
    const PictureFileOutcome cmyk = readPictureFile(cmykPath);
    ASSERT_TRUE(cmyk.ok) << cmyk.message.toStdString();
    // Still red (GraphicsMagick's own CMYK arithmetic is not exact both ways),
    // not the cyan that CMYK samples read as RGB would give.
    const QRgb c = cmyk.picture.pixel(3, 3);
    EXPECT_TRUE(qRed(c) > 170 && qGreen(c) < 60 && qBlue(c) < 60) << std::hex << c;

    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(100);
    const PictureFileOutcome back = readPictureFile(saved(grey, QStringLiteral("grey.png")));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.picture.pixel(3, 3), qRgb(100, 100, 100));
}
