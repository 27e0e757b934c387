#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>
#include <string>

#include "acquire/FrameAssembly.h"
#include "acquire/ScanAreaView.h"
#include "acquire/ScanSettingsDialog.h"
#include "acquire/ScannerProgram.h"
#include "support/PeakMemory.h"
#include "support/PictureFixtures.h"
#include "support/RecordingUi.h"

// Scans obey the limits of a picture file: 32767 pixels a side and 200
// million pixels in all, refused before the memory for them is taken; and no
// scan holds more memory than its picture and a few lines.
namespace {

const QString kTooManyPixels = QStringLiteral(
    "The picture is larger than this program opens (200 million pixels). Choose a lower "
    "resolution or a smaller area.");
const QString kSideTooLong = QStringLiteral(
    "The scanned picture is wider or higher than 32767 pixels. Choose a lower resolution or a "
    "smaller area.");

// SANE's own test device as the scanner (see scan_image_test.cpp), on a page
// of 190 x 190 mm at up to 4800 dpi: 17952 x 17952 pixels\n(322 million) at
// 2400 dpi.
class ScanLimits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        previousConfig = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
        fixtures::writeFile(config.filePath(QStringLiteral("dll.conf")), "test\n");
        useTestDevice({});
    }
    void TearDown() override { qputenv("SANE_CONFIG_DIR", previousConfig); }

    void useTestDevice(const QByteArray& extra) {
        fixtures::writeFile(config.filePath(QStringLiteral("test.conf")),
                            "number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\n"
                            "resolution_max 4800.0\ngeometry_max 190.0\n"
                            "test-picture \"Solid white\"\nread-delay false\n"
                            "tl_x 0.0\ntl_y 0.0\nbr_x 190.0\nbr_y 190.0\n" +
                                extra);
    }

    using Describe = std::function<std::string(const QImage&)>;

    // What a scan through the scanner's program ends in: its picture's size
    // (or what `describe` makes of it), or its message; `percent`: how much of
    // a frame of a known size was taken.
    static std::string scanned(ScannerProgram& scanner, const QString& device,
                               const ScanSettings& settings, int* percent,
                               const Describe& describe) {
        ScanProgress progress;
        const auto tellPercent = qScopeGuard([&] {
            if (percent) *percent = progress.percent;
        });
        try {
            return describe(scanner.scan(device, settings, progress));
        } catch (const std::runtime_error& error) {
            return error.what();
        }
    }
    // The same from SANE's test device.
    static std::string scanned(const ScanSettings& settings, int* percent = nullptr,
                               const Describe& describe = size) {
        ScannerProgram scanner;
        return scanned(scanner, QStringLiteral("test:0"), settings, percent, describe);
    }
    static std::string size(const QImage& picture) {
        return std::to_string(picture.width()) + " x " + std::to_string(picture.height());
    }

    ScopedRecordingUi ui;
    QTemporaryDir config;
    QByteArray previousConfig;
};

// Whatever the device says of its picture, the viewer takes no more of it
// than a picture may hold: a frame that says its size is refused as it
// begins; one that does not (a hand scanner, 11 cm wide) as soon as its lines
// pass the limit.
TEST_F(ScanLimits, TheScannerProgramsFramesPastTheLimitsAreRefused) {
    struct Case {
        const char* what;
        QByteArray device;
        int resolution;
        std::string outcome;
        int percent;  // -1: refused before any line was taken, or lines not said
    };
    const Case cases[] = {
        {"17952 x 17952", "", 2400, kTooManyPixels.toStdString(), -1},
        {"35905 x 35905", "", 4800, kSideTooLong.toStdString(), -1},
        {"20787 wide, lines not said", "hand-scanner true\ndepth 1\n", 4800,
         kTooManyPixels.toStdString(), -1},
        {"within", "", 100, "748 x 748", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useTestDevice(c.device);
        ScanSettings settings;
        settings.type = PictureType::Greyscale;
        settings.resolution = c.resolution;
        int percent = 0;
        EXPECT_EQ(scanned(settings, &percent), c.outcome);
        EXPECT_EQ(percent, c.percent);
    }
}

// The pictures SANE's test device sends in each of its forms (16-bit samples,
// colour parts one at a time, lines of unknown count, padded lines, reads
// that split lines, a bit a sample) come out pixel for pixel as they always
// have.
TEST_F(ScanLimits, TheTestDevicesPicturesKeepTheirPixels) {
    struct Case {
        const char* what;
        PictureType type;
        QByteArray device;
        std::string picture;  // size and MD5 of the pixels
    };
    const Case cases[] = {
        {"colour, 16 bits", PictureType::Colour, "depth 16\n",
         "374 x 374 b466e825220d7c612556bd7f503d9785"},
        {"colour, 16 bits, three parts, small reads", PictureType::Colour,
         "depth 16\nthree-pass true\nread-limit true\nread-limit-size 1001\n",
         "374 x 374 b466e825220d7c612556bd7f503d9785"},
        {"colour, hand scanner, padded lines, small reads", PictureType::Colour,
         "hand-scanner true\nppl-loss 5\nread-limit true\nread-limit-size 997\n",
         "211 x 334 036796dd4790cad67e1ae6e356f8beca"},
        {"grey, 16 bits, padded lines, reads that split samples", PictureType::Greyscale,
         "depth 16\nppl-loss 3\nread-limit true\nread-limit-size 333\n",
         "371 x 374 49c37795997a022d599aba88dca6367a"},
        {"black and white, a bit a sample", PictureType::BlackAndWhite,
         "depth 1\ntest-picture \"Grid\"\nread-limit true\nread-limit-size 7\n",
         "374 x 374 c1071266a1e78cad194122250f8e4ae7"},
    };
    const auto fingerprint = [](const QImage& picture) {
        QCryptographicHash md5(QCryptographicHash::Md5);
        for (int y = 0; y < picture.height(); ++y)
            md5.addData(QByteArrayView(picture.constScanLine(y), picture.width() * 4));
        return size(picture) + " " + md5.result().toHex().toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useTestDevice("test-picture \"Color pattern\"\n" + c.device);
        ScanSettings settings;
        settings.type = c.type;
        settings.resolution = 50;
        EXPECT_EQ(scanned(settings, nullptr, fingerprint), c.picture);
    }
}

// Whatever a device says of its lines, a scan holds no more than its picture
// (4 bytes a pixel) and a few lines while it comes, and one refused no more
// than the picture it would have been: a stand-in for the scanner's program
// sends lines padded to twice their samples, says fewer lines than it sends,
// or none, or prints without end.
TEST_F(ScanLimits, AScanHoldsNoMoreThanItsPicture) {
    struct Case {
        const char* what;
        const char* device;  // see tests/standin/scanner_standin.cpp
        std::string outcome;
        int64_t pictureBytes;
    };
    const Case cases[] = {
        {"padded 16-bit colour, says 10 lines, sends 32768", "rgb,16,125,1500,10,40000",
         kSideTooLong.toStdString(), int64_t(125) * 32767 * 4},
        {"16-bit colour, says no lines", "rgb,16,1500,9000,-1,3000", "1500 x 3000",
         int64_t(1500) * 3000 * 4},
        {"A4 wide at 600 dpi, 8-bit colour, says no lines", "rgb,8,4960,14880,-1,2000",
         "4960 x 2000", int64_t(4960) * 2000 * 4},
        {"a driver that prints 1000 MB of errors", "noise,0,1000;grey,8,100,100,100,100",
         "100 x 100", 100 * 100 * 4},
        // Its answer drowned too: what is kept of the output is its start.
        {"a driver that prints 1000 MB on the standard output",
         "noise,1000,0;grey,8,100,100,100,100",
         "The scanner's driver stopped working: it ended unexpectedly.", 100 * 100 * 4},
    };
    // Besides the picture: a few lines, the pipe's buffer, the threads that
    // turn the lines; the sanitizer build adds its shadow of the picture (an
    // eighth) and its own bookkeeping.
    const auto allowed = [](int64_t pictureBytes) {
#ifdef __SANITIZE_ADDRESS__
        return pictureBytes + pictureBytes / 8 + (24 << 20);
#else
        return pictureBytes + (16 << 20);
#endif
    };
    ScannerProgram standIn(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/vexlo-scanner-standin"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PeakMemory peak;
        EXPECT_EQ(scanned(standIn, QString::fromLatin1(c.device), {}, nullptr, size), c.outcome);
        EXPECT_LE(peak.growth(), allowed(c.pictureBytes));
    }
}

// The first frame's lines are kept in their smallest form while it comes:
// 8 bits a sample at most and no padding, whatever the device sends.
TEST_F(ScanLimits, AFramesLinesAreKeptInTheirSmallestForm) {
    struct Case {
        const char* what;
        FrameFormat format;
        int64_t keptLineBytes;
    };
    using Kind = FrameFormat::Kind;
    const Case cases[] = {
        {"16-bit grey, padded", {Kind::Grey, 16, 4000, 8000 + 600, -1, true}, 4000},
        {"16-bit colour", {Kind::Rgb, 16, 2000, 12000, 3000, true}, 6000},
        {"8-bit colour, padded", {Kind::Rgb, 8, 2000, 6000 + 3000, -1, true}, 6000},
        {"black and white", {Kind::Grey, 1, 32000, 4000 + 1000, 3000, true}, 4000},
    };
    constexpr int kLines = 2500;
    // A huge page of the store may be in memory whole.
    constexpr int64_t kSlack = 2 << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanProgress progress;
        FrameAssembly assembly(progress);
        assembly.begin(c.format);
        const std::vector<unsigned char> line(size_t(c.format.bytesPerLine), 0x5A);
        for (int y = 0; y < kLines; ++y) assembly.add(line.data(), line.size());
        const int64_t kept = int64_t(assembly.keptLineBytes());
        EXPECT_GE(kept, c.keptLineBytes * kLines - kSlack);
        EXPECT_LE(kept, c.keptLineBytes * kLines + kSlack);
    }
}

// A frame from a stand-in device, 20000 pixels wide in black and white: 10000
// lines reach the limit of 200 million pixels.
TEST_F(ScanLimits, AFrameIsRefusedBeforeItsMemoryIsTaken) {
    struct Case {
        const char* what;
        int width, saidLines, sentLines;
        int refusedAtLine;  // 0 as it begins; -1 taken whole
        QString message;
    };
    const Case cases[] = {
        {"says 20000 x 12000", 20000, 12000, 12000, 0, kTooManyPixels},
        {"says 40000 x 10", 40000, 10, 10, 0, kSideTooLong},
        {"says 100 lines, sends more", 20000, 100, 12000, 10001, kTooManyPixels},
        {"says no lines", 20000, -1, 12000, 10001, kTooManyPixels},
        {"says no lines, narrow", 1000, -1, 40000, 32768, kSideTooLong},
        {"at the limit", 20000, -1, 10000, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanProgress progress;
        FrameAssembly assembly(progress);
        FrameFormat format;
        format.depth = 1;
        format.pixelsPerLine = c.width;
        format.bytesPerLine = (c.width + 7) / 8;
        format.lines = c.saidLines;
        const std::vector<unsigned char> line(size_t(format.bytesPerLine), 0);
        int refusedAt = 0;
        std::string message;
        try {
            assembly.begin(format);
            for (refusedAt = 1; refusedAt <= c.sentLines; ++refusedAt)
                assembly.add(line.data(), line.size());
            refusedAt = -1;
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        EXPECT_EQ(refusedAt, c.refusedAtLine);
        EXPECT_EQ(message, c.message.toStdString());
    }
}

// Colour parts sent one at a time are put together; a part of another size
// than the first is refused: another width as it begins, more lines at the
// first line too many, fewer as it ends.
TEST_F(ScanLimits, ColourPartsOfDifferentSizesAreRefused) {
    struct Case {
        const char* what;
        int width, lines;
        int linesTaken;  // of the second part before it was refused; -1 taken whole
    };
    const Case cases[] = {
        {"the same size", 4, 3, -1}, {"wider", 5, 3, 0}, {"higher", 4, 4, 3}, {"lower", 4, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanProgress progress;
        FrameAssembly assembly(progress);
        int taken = 0;
        const auto send = [&](FrameFormat::Kind kind, int width, int lines, unsigned char value) {
            taken = 0;
            assembly.begin({kind, 8, width, width, lines, kind == FrameFormat::Kind::Green});
            const std::vector<unsigned char> line(size_t(width), value);
            for (; taken < lines; ++taken) assembly.add(line.data(), line.size());
            assembly.end();
        };
        send(FrameFormat::Kind::Red, 4, 3, 200);
        try {
            send(FrameFormat::Kind::Green, c.width, c.lines, 100);
            taken = -1;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "The scanner sent colour parts of different sizes.");
        }
        EXPECT_EQ(taken, c.linesTaken);
        if (taken < 0) {
            ASSERT_TRUE(assembly.complete());
            const QImage picture = assembly.takePicture();
            EXPECT_EQ(picture.size(), QSize(4, 3));
            EXPECT_EQ(picture.pixel(3, 2), qRgb(200, 100, 0));
        }
    }
}

// The settings show the size the resolution and area give, and refuse a scan
// past the limits in the window, before the device is started; the choices
// stay to be changed.
TEST_F(ScanLimits, TheSettingsShowTheSizeAndRefuseAScanPastTheLimits) {
    ScanSettingsDialog::Services services;
    services.readOptions = [](QWidget*, const ScannerDevice& device) {
        return std::optional<ScannerOptions>(ScannerProgram().options(device.name));
    };
    services.preview = [](QWidget*, const ScannerDevice&, const ScanSettings&) {
        ADD_FAILURE() << "no preview was asked for";
        return QImage();
    };
    ScanSettingsDialog dialog({{QStringLiteral("test:0"), QStringLiteral("Test")}}, {}, services,
                              QStringLiteral("Scan"), nullptr);
    EXPECT_EQ(dialog.lblSize()->text().toStdString(), "374 x 374 pixels");  // 190 mm at 50 dpi
    struct Case {
        int resolution;
        QRectF area;
        QString size, refusal;
    };
    const Case cases[] = {
        {2400, {0, 0, 1, 1}, "17952 x 17952 pixels\n(322.3 million)", kTooManyPixels},
        {4800, {0, 0, 1, 0.1}, "35905 x 3590 pixels\n(128.9 million)", kSideTooLong},
        {2400, {0, 0, 1, 0.6}, "17952 x 10771 pixels\n(193.4 million)", {}},
        {100, {0.5, 0.9, 0.5, 0.1}, "374 x 74 pixels", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        ui->messages.clear();
        dialog.setResult(QDialog::Rejected);
        dialog.cmbResolution()->setCurrentIndex(dialog.cmbResolution()->findData(c.resolution));
        dialog.areaView()->areaChosen(c.area);  // as a drag over a preview chooses it
        EXPECT_EQ(dialog.lblSize()->text().toStdString(), c.size.toStdString());
        dialog.btnOK()->click();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(ui->messages.join('\n').toStdString(), c.refusal.toStdString());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(dialog.settings().resolution, c.resolution);
            EXPECT_EQ(dialog.settings().area, c.area);
        }
    }
    // The size shown is the size the device sends.
    EXPECT_EQ(scanned(dialog.settings()), "374 x 74");
}

}  // namespace
