#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#include "acquire/FrameAssembly.h"
#include "acquire/ScanAreaView.h"
#include "acquire/ScanSettingsDialog.h"
#include "acquire/ScannerProgram.h"
#include "support/PictureFixtures.h"
#include "support/RecordingUi.h"

// Scans obey the limits of a picture file: 32767 pixels a side and 200
// million pixels in all, refused before the memory for them is taken.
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

    // What a scan through the scanner's program ends in: its picture's size,
    // or its message; `percent`: how much of a frame of a known size was taken.
    static std::string scanned(const ScanSettings& settings, int* percent = nullptr) {
        ScannerProgram scanner;
        ScanProgress progress;
        const auto tellPercent = qScopeGuard([&] {
            if (percent) *percent = progress.percent;
        });
        try {
            const QImage picture = scanner.scan(QStringLiteral("test:0"), settings, progress);
            return std::to_string(picture.width()) + " x " + std::to_string(picture.height());
        } catch (const std::runtime_error& error) {
            return error.what();
        }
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
