#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

#include "acquire/AcquireDevices.h"
#include "acquire/ScannerChoice.h"
#include "acquire/winScanWindows.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

// SANE's own "test" backend is the scanner: a configuration folder whose
// dll.conf names only it (the system's list would probe the network). SANE
// reads SANE_CONFIG_DIR once per process, so every test shares one folder.
QTemporaryDir& saneConfig() {
    static QTemporaryDir folder;
    return folder;
}

class ScanImage : public MainWindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        previousConfig = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
        useBackends("test\n");
        useTestDevice({});
        MainWindowFixture::SetUp();
    }
    void TearDown() override {
        DefaultInstance<winScanWindows>::destroy();
        MainWindowFixture::TearDown();
        qputenv("SANE_CONFIG_DIR", previousConfig);
    }
    void useBackends(const QByteArray& dllConf) {
        fixtures::writeFile(config.filePath(QStringLiteral("dll.conf")), dllConf);
    }
    // The test device's settings, `extra` lines last.
    void useTestDevice(const QByteArray& extra) {
        fixtures::writeFile(config.filePath(QStringLiteral("test.conf")),
                            "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\n"
                            "test-picture \"Color pattern\"\nread-delay false\n"
                            "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n" +
                                extra);
    }

    // Runs Scan Image with `drive` standing in for the user in the scan window;
    // the scanner choice takes the first device.
    void scanImage(std::function<void(winScanWindows&)> drive) {
        ui->onModal = [this, drive](QDialog& dialog) {
            if (auto* choice = qobject_cast<ScannerChoice*>(&dialog)) {
                choices << choice->lstScanners()->count();
                if (onChoice) onChoice(dynamic_cast<winScanWindows&>(*choice->parentWidget()));
                choice->btnOK()->click();
                return dialog.result();
            }
            auto& scan = dynamic_cast<winScanWindows&>(dialog);
            scanFolder = stored<ScanHandBack>().folder;
            drive(scan);
            return dialog.result();
        };
        window->chooseMenuItem(QStringLiteral("FileScanImageWindows"));
    }
    // Presses Scan; a device that never answers is cancelled rather than left
    // to hang the test.
    static void pressScan(winScanWindows& scan) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &scan, [&scan] { scan.cancelScan(); });
        watchdog.start(30000);
        scan.btnScan()->click();
    }

    QTemporaryDir& config = saneConfig();
    std::function<void(winScanWindows&)> onChoice;  // runs as the choice is made
    QByteArray previousConfig;
    QList<int> choices;  // devices offered at each scanner choice
    QString scanFolder;
};

bool hasColour(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return true;
        }
    return false;
}

TEST_F(ScanImage, OpensWithThePromptAndOkDisabled) {
    scanImage([](winScanWindows& scan) {
        EXPECT_EQ(scan.windowTitle(), QStringLiteral("Vexlo Image Viewer - Scan Image"));
        EXPECT_EQ(scan.size(), QSize(611, 523));
        EXPECT_FALSE(scan.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(scan.Canvas1()->geometry(), QRect(161, 8, 440, 507));
        EXPECT_TRUE(scan.btnScan()->isEnabled());
        EXPECT_FALSE(scan.btnOK()->isEnabled());
        EXPECT_TRUE(scan.btnCancel()->isEnabled());
        // Red lines around mid-height on white, nothing in the top part.
        const QImage& prompt = scan.prompt();
        ASSERT_EQ(prompt.size(), QSize(440, 507));
        int redAbove = 0, redAround = 0;
        for (int y = 0; y < prompt.height(); ++y)
            for (int x = 0; x < prompt.width(); ++x)
                if (qRed(prompt.pixel(x, y)) > 200 && qGreen(prompt.pixel(x, y)) < 100)
                    ++(y < 190 ? redAbove : redAround);
        EXPECT_EQ(redAbove, 0);
        EXPECT_GT(redAround, 100);
        EXPECT_EQ(prompt.pixel(5, 5), qRgb(255, 255, 255));
        EXPECT_TRUE(scan.shownPicture().isNull());
        scan.btnCancel()->click();
    });
}

TEST_F(ScanImage, ScansFromTheSaneTestDeviceIntoTheNamedDocument) {
    const QImage before = doc().mypict;
    QString scanFile;
    scanImage([&](winScanWindows& scan) {
        pressScan(scan);
        ASSERT_TRUE(scan.btnOK()->isEnabled());
        scanFile = stored<ScanHandBack>().file;
        EXPECT_TRUE(QFileInfo(scanFile).isFile());
        EXPECT_EQ(QFileInfo(scanFile).absolutePath(), QFileInfo(scanFolder).absoluteFilePath());
        EXPECT_EQ(scan.shownPicture().size(), QSize(157, 196));  // fits: shown as it is
        scan.btnOK()->click();
    });
    EXPECT_EQ(choices, QList<int>{2});  // the choice is shown, both devices in it
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Vexlo Image Viewer - Image Name = Scanned-Image.png"));
    EXPECT_EQ(doc().mypict.size(), QSize(157, 196));
    EXPECT_TRUE(hasColour(doc().mypict));
    EXPECT_EQ(doc().UndoMypict, before);
    EXPECT_EQ(window->lblHeightWidth()->text(), QStringLiteral("Width: 157, Height: 196"));
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_TRUE(window->menuEntry(QStringLiteral("FileSave"))->isEnabled());
    EXPECT_EQ(QFileInfo(doc().OriginalFile).fileName(), QStringLiteral("Scanned-Image.png"));
    EXPECT_EQ(doc().f, doc().OriginalFile);
    EXPECT_FALSE(doc().OriginalFileIsOurs);  // named, not written: Save asks first
    EXPECT_FALSE(QFile::exists(scanFile));
    EXPECT_FALSE(QFileInfo::exists(scanFolder));
}

TEST_F(ScanImage, ReadsEveryWayTheDeviceSendsAColourPicture) {
    const auto scanWith = [this](const QByteArray& setting) {
        useTestDevice(setting);
        scanImage([](winScanWindows& scan) {
            pressScan(scan);
            scan.btnOK()->click();
        });
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
        ui->messages.clear();
        return doc().mypict;
    };
    const QImage plain = scanWith({});
    ASSERT_EQ(plain.size(), QSize(157, 196));
    ASSERT_TRUE(hasColour(plain));
    // The three-pass colours merge into the same picture; at other depths the
    // test device draws its pattern a little differently.
    for (const QByteArray& setting :
         {QByteArray("three-pass true\n"), QByteArray("three-pass true\nthree-pass-order BGR\n")}) {
        SCOPED_TRACE(setting.constData());
        EXPECT_EQ(scanWith(setting), plain);
    }
    for (const QByteArray& setting : {QByteArray("depth 16\n"), QByteArray("depth 1\n")}) {
        SCOPED_TRACE(setting.constData());
        const QImage scanned = scanWith(setting);
        EXPECT_EQ(scanned.size(), plain.size());
        EXPECT_TRUE(hasColour(scanned));
        if (setting.contains("16")) {
            EXPECT_EQ(scanned.pixel(0, 0), qRgb(0x55, 0x55, 0x55));  // 0x5555 sent
        }
    }
}

TEST_F(ScanImage, CancelAfterAScanLeavesThePictureAndRemovesTheScanFile) {
    const QImage before = doc().mypict;
    const QString title = window->windowTitle();
    QString scanFile;
    scanImage([&](winScanWindows& scan) {
        pressScan(scan);
        scanFile = stored<ScanHandBack>().file;
        scan.btnCancel()->click();
    });
    EXPECT_FALSE(scanFile.isEmpty());
    EXPECT_EQ(doc().mypict.cacheKey(), before.cacheKey());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(window->lblWorking()->isVisible());
    EXPECT_FALSE(QFile::exists(scanFile));
    EXPECT_FALSE(QFileInfo::exists(scanFolder));
}

TEST_F(ScanImage, AFailingDeviceOrNoDeviceGivesAMessageAndKeepsOkDisabled) {
    struct Case {
        QByteArray backends, testConf;
        QString message;
    };
    const Case cases[] = {
        {"test\n", "read-status-code \"SANE_STATUS_JAMMED\"\n",
         QStringLiteral("The scan failed: Document feeder jammed")},
        {"test\n", "read-status-code \"SANE_STATUS_IO_ERROR\"\n",
         QStringLiteral("The scan failed: Error during device I/O")},
        {"\n", "", QStringLiteral("No scanner was found.")},
    };
    for (const Case& c : cases) {
        useBackends(c.backends);
        useTestDevice(c.testConf);
        ui->messages.clear();
        const QImage before = doc().mypict;
        scanImage([](winScanWindows& scan) {
            pressScan(scan);
            EXPECT_FALSE(scan.btnOK()->isEnabled());
            EXPECT_TRUE(scan.shownPicture().isNull());
            scan.btnCancel()->click();
        });
        EXPECT_EQ(ui->messages, QStringList{c.message});
        EXPECT_EQ(doc().mypict.cacheKey(), before.cacheKey());
    }
}

// A scanner that scans until it is cancelled.
class EndlessScanner : public Scanner {
public:
    explicit EndlessScanner(std::atomic<int>& cancels) : cancels_(cancels) {}
    std::vector<ScannerDevice> devices() override {
        return {{QStringLiteral("slow:0"), QStringLiteral("Slow Scanner")}};
    }
    QImage scan(const QString&, ScanProgress& progress) override {
        while (!progress.cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return QImage();
    }
    void cancel() override { ++cancels_; }

private:
    std::atomic<int>& cancels_;
};

TEST_F(ScanImage, CancelDuringAScanStopsItAndTheWindowStaysUsable) {
    std::atomic<int> cancels{0};
    stored<AcquireDevices>().makeScanner = [&cancels] {
        return std::make_unique<EndlessScanner>(cancels);
    };
    // The scan starts once the choice is made; Cancel comes while it runs.
    onChoice = [](winScanWindows& scan) {
        QTimer::singleShot(0, &scan, [&scan] {
            EXPECT_FALSE(scan.btnCancel()->isEnabled());  // busy meanwhile
            scan.cancelScan();
        });
    };
    const QImage before = doc().mypict;
    scanImage([&](winScanWindows& scan) {
        scan.btnScan()->click();
        EXPECT_EQ(cancels, 1);
        EXPECT_FALSE(scan.btnOK()->isEnabled());
        EXPECT_TRUE(scan.btnScan()->isEnabled());
        EXPECT_TRUE(scan.btnCancel()->isEnabled());
        scan.btnCancel()->click();
    });
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(doc().mypict.cacheKey(), before.cacheKey());
}

}  // namespace
