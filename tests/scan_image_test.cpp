#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <thread>

#include "acquire/AcquireDevices.h"
#include "acquire/ScanAreaView.h"
#include "acquire/ScanSettingsDialog.h"
#include "acquire/ScannerProgram.h"
#include "acquire/winScanWindows.h"
#include "support/ChildProcesses.h"
#include "support/Deadlines.h"
#include "support/MainWindowFixture.h"
#include "support/PeakMemory.h"
#include "support/PictureFixtures.h"

namespace {

// SANE's own "test" backend is the scanner: a configuration folder whose
// dll.conf names only it (the system's list would probe the network), which
// the scanner's program finds through SANE_CONFIG_DIR.
QTemporaryDir& saneConfig() {
    static QTemporaryDir folder;
    return folder;
}

// Counts the events of one type a window gets; closes it refuses. A window
// is blocked (QEvent::WindowBlocked) when a modal one stands over it: Qt then
// drops the window manager's close of it.
class EventCounter : public QObject {
public:
    EventCounter(QObject& window, QEvent::Type type) : type_(type) {
        window.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != type_) return false;
        ++count;
        if (type_ != QEvent::Close) return false;
        event->ignore();
        return true;
    }

private:
    QEvent::Type type_;
};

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
    // at each Scan, `onSettings` (if set) makes the choices, then Scan is pressed
    // unless it answers false.
    void scanImage(std::function<void(winScanWindows&)> drive) {
        ui->onModal = [this, drive](QDialog& dialog) {
            if (auto* settings = qobject_cast<ScanSettingsDialog*>(&dialog)) {
                offered << settings->lstScanners()->count();
                if (!onSettings || onSettings(*settings)) settings->btnOK()->click();
                return dialog.result();
            }
            drive(dynamic_cast<winScanWindows&>(dialog));
            return dialog.result();
        };
        window->chooseMenuItem(QStringLiteral("FileScanImageWindows"));
    }
    // Chooses the entry of `box` that stands for `value`.
    static void choose(QComboBox* box, int value) {
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value;
        box->setCurrentIndex(index);
    }
    // Presses Scan; a device that never answers is cancelled after two minutes
    // rather than left to hang the test.
    static void pressScan(winScanWindows& scan) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &scan, [&scan] {
            ADD_FAILURE() << "the scan did not end within two minutes";
            scan.cancelScan();
        });
        watchdog.start(120'000);
        scan.btnScan()->click();
    }

    // After a close of the program during Scan Image: the scan windows are
    // gone, the picture is as it was, and the main window's close, held
    // meanwhile, comes once the command has returned (refused here, so that
    // the window stays for the test).
    void expectProgramCloseCarriedOut(const QImage& before) {
        EXPECT_EQ(DefaultInstance<winScanWindows>::existing(), nullptr);
        EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
        EventCounter closes(*window, QEvent::Close);
        QCoreApplication::processEvents();
        EXPECT_EQ(closes.count, 1);
    }

    QTemporaryDir& config = saneConfig();
    std::function<bool(ScanSettingsDialog&)> onSettings;
    QByteArray previousConfig;
    QList<int> offered;  // scanners offered at each Scan
};

QSet<int> greyLevels(const QImage& picture) {
    QSet<int> levels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) levels << qRed(picture.pixel(x, y));
    return levels;
}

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
        EXPECT_FALSE(scan.windowFlags() & Qt::WindowMinimizeButtonHint);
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

// The whole page in colour at the device's own resolution (50 dpi), handed to
// the main window in memory.
TEST_F(ScanImage, ScansFromTheSaneTestDeviceIntoTheNamedDocument) {
    const QImage before = window->picture();
    scanImage([&](winScanWindows& scan) {
        pressScan(scan);
        ASSERT_TRUE(scan.btnOK()->isEnabled());
        EXPECT_EQ(stored<ScanHandBack>().picture.size(), QSize(393, 393));
        EXPECT_EQ(scan.shownPicture().size(), QSize(393, 393));  // fits: shown as it is
        scan.btnOK()->click();
    });
    EXPECT_EQ(offered, QList<int>{2});  // the settings are asked, both devices offered
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Vexlo Image Viewer - Image Name = Scanned-Image.png"));
    EXPECT_EQ(window->picture().size(), QSize(393, 393));
    EXPECT_TRUE(hasColour(window->picture()));
    EXPECT_EQ(window->undoPicture(), before);
    EXPECT_EQ(window->lblHeightWidth()->text(), QStringLiteral("Width: 393, Height: 393"));
    EXPECT_EQ(window->sldZoom()->value(), 100);
    EXPECT_TRUE(window->menuEntry(QStringLiteral("FileSave"))->isEnabled());
    EXPECT_EQ(QFileInfo(window->documentFile()).fileName(), QStringLiteral("Scanned-Image.png"));
    EXPECT_EQ(window->chosenFile(), window->documentFile());
    EXPECT_FALSE(window->documentFileIsOurs());  // named, not written: Save asks first
    EXPECT_FALSE(QFileInfo::exists(window->chosenFile()));
    EXPECT_TRUE(stored<ScanHandBack>().picture.isNull());  // taken, not kept twice
}

// The picture type, resolution and area chosen reach the scan: a 100 dpi
// greyscale page of 200 x 200 mm is 787 x 787 grey pixels.
TEST_F(ScanImage, TheChosenSettingsReachTheScan) {
    struct Case {
        PictureType type;
        int resolution;
        QRectF area;
        QSize size;
    };
    const Case cases[] = {
        {PictureType::Greyscale, 100, {0, 0, 1, 1}, {787, 787}},
        {PictureType::BlackAndWhite, 100, {0, 0, 0.5, 0.25}, {393, 196}},
        {PictureType::Colour, 75, {0, 0, 1, 1}, {590, 590}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(pictureTypeName(c.type).toStdString() + " " + std::to_string(c.resolution));
        onSettings = [&c](ScanSettingsDialog& settings) {
            choose(settings.cmbType(), int(c.type));
            choose(settings.cmbResolution(), c.resolution);
            settings.areaView()->setArea(c.area);
            return true;
        };
        scanImage([](winScanWindows& scan) {
            pressScan(scan);
            scan.btnOK()->click();
        });
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
        const QImage& scanned = window->picture();
        EXPECT_EQ(scanned.size(), c.size);
        EXPECT_EQ(hasColour(scanned), c.type == PictureType::Colour);
        if (c.type == PictureType::BlackAndWhite) {
            EXPECT_EQ(greyLevels(scanned), (QSet<int>{0, 255}));
        }
        if (c.type == PictureType::Greyscale) {
            EXPECT_GT(greyLevels(scanned).size(), 2);
        }
    }
}

// The prompt stays the backdrop wherever the scan does not cover it: below a
// wide one, its last line shows; the scan itself is shown as it is.
TEST_F(ScanImage, ThePromptStaysVisibleBelowAWideScan) {
    onSettings = [](ScanSettingsDialog& settings) {
        settings.areaView()->setArea({0, 0, 1, 0.25});  // 393 x 98 at 50 dpi
        return true;
    };
    scanImage([](winScanWindows& scan) {
        pressScan(scan);
        const QImage& shown = scan.shownPicture();
        ASSERT_EQ(shown.size(), QSize(393, 98));
        const QImage canvas =
            scan.Canvas1()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(canvas.copy(QRect(QPoint(0, 0), shown.size())), shown);
        const QImage& prompt = scan.prompt();
        for (int y = shown.height(); y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                ASSERT_EQ(canvas.pixel(x, y), prompt.pixel(x, y)) << x << ", " << y;
        scan.btnCancel()->click();
    });
}

// The settings open on the device's own choices, then on the last scan's.
TEST_F(ScanImage, TheSettingsOfferTheDevicesOwnListAndKeepTheLastChoices) {
    QList<QStringList> resolutions;
    QStringList types, chosenResolutions, areas;
    onSettings = [&](ScanSettingsDialog& settings) {
        QStringList offeredResolutions;
        for (int i = 0; i < settings.cmbResolution()->count(); ++i)
            offeredResolutions << settings.cmbResolution()->itemText(i);
        resolutions << offeredResolutions;
        chosenResolutions << settings.cmbResolution()->currentText();
        types << settings.cmbType()->currentText();
        areas << settings.lblArea()->text();
        choose(settings.cmbType(), int(PictureType::Greyscale));
        choose(settings.cmbResolution(), 100);
        settings.areaView()->setArea({0.25, 0.25, 0.5, 0.5});
        return true;
    };
    for (int scans = 0; scans < 2; ++scans)
        scanImage([](winScanWindows& scan) {
            pressScan(scan);
            scan.btnCancel()->click();
        });
    ASSERT_EQ(resolutions.size(), 2);
    // The test device's range is 1..1200 dpi and it stands at 50: the usual steps and 50.
    EXPECT_EQ(resolutions[0], (QStringList{"50 dpi", "75 dpi", "100 dpi", "150 dpi", "200 dpi",
                                           "300 dpi", "400 dpi", "600 dpi", "1200 dpi"}));
    EXPECT_EQ(resolutions[1], resolutions[0]);
    // Its default first, then what was chosen for the scan before.
    EXPECT_EQ(chosenResolutions, (QStringList{"50 dpi", "100 dpi"}));
    EXPECT_EQ(types, (QStringList{"Colour picture", "Greyscale picture"}));
    EXPECT_EQ(areas, (QStringList{"Whole page", "Part of the page: 50 % x 50 %"}));
}

// A preview scan of the whole page, on which a drag chooses the part to scan.
TEST_F(ScanImage, APartOfThePageIsChosenOnAPreview) {
    onSettings = [](ScanSettingsDialog& settings) {
        settings.btnPreview()->click();
        ScanAreaView& view = *settings.areaView();
        EXPECT_EQ(view.preview().size(), QSize(393, 393));  // the page at 50 dpi
        view.resize(300, 370);
        const QRect page = view.pageRect();
        const auto at = [&page](double x, double y) {
            return QPointF(page.left() + x * page.width(), page.top() + y * page.height());
        };
        for (const auto& [type, where] : {std::pair{QEvent::MouseButtonPress, at(0.5, 0.5)},
                                          std::pair{QEvent::MouseMove, at(0.8, 0.7)},
                                          std::pair{QEvent::MouseButtonRelease, at(1.0, 0.75)}}) {
            QMouseEvent event(type, where, where, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&view, &event);
        }
        EXPECT_EQ(settings.lblArea()->text(), "Part of the page: 50 % x 25 %");
        return true;
    };
    scanImage([](winScanWindows& scan) {
        pressScan(scan);
        scan.btnOK()->click();
    });
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    EXPECT_EQ(window->picture().size(), QSize(196, 98));  // 100 x 50 mm at 50 dpi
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
        return window->picture();
    };
    const QImage plain = scanWith({});
    ASSERT_EQ(plain.size(), QSize(393, 393));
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

TEST_F(ScanImage, CancelAfterAScanLeavesThePictureAndKeepsNoScan) {
    const QImage before = window->picture();
    const QString title = window->windowTitle();
    scanImage([&](winScanWindows& scan) {
        pressScan(scan);
        EXPECT_FALSE(stored<ScanHandBack>().picture.isNull());
        scan.btnCancel()->click();
    });
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(window->lblWorking()->isVisible());
    EXPECT_TRUE(stored<ScanHandBack>().picture.isNull());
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
        const QImage before = window->picture();
        scanImage([](winScanWindows& scan) {
            pressScan(scan);
            EXPECT_FALSE(scan.btnOK()->isEnabled());
            EXPECT_TRUE(scan.shownPicture().isNull());
            scan.btnCancel()->click();
        });
        EXPECT_EQ(ui->messages, QStringList{c.message});
        EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    }
}

// A close of the program while the Scan Settings window waits (a session
// manager's, say) ends the scan windows first, as their Cancel would; the main
// window closes once the command has returned, never under them.
TEST_F(ScanImage, ClosingTheProgramWithTheSettingsOpenEndsTheScanWindowsFirst) {
    const QImage before = window->picture();
    onSettings = [this](ScanSettingsDialog&) {
        window->close();
        // What closed goes at once, as in the settings window's own event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return false;
    };
    scanImage([](winScanWindows& scan) { scan.btnScan()->click(); });
    expectProgramCloseCarriedOut(before);
}

// Scanner drivers run in the scanner's program, so a driver's fault ends that
// program and the scan with a message; the viewer goes on with its picture and
// its undo copy. SANE's own test driver has two such faults: it crashes
// listing its devices when none are configured, and in Lineart mode its open
// overruns a buffer, which the sanitizer build's scanner program ends on.
TEST_F(ScanImage, ADriverThatStopsWorkingEndsInAMessageAndTheViewerGoesOn) {
    struct Case {
        QByteArray testConf;
        QString message;
    };
    const Case cases[] = {
        {"number_of_devices 0\n",
         QStringLiteral("The scanner's driver stopped working: it crashed (Segmentation fault).")},
#ifdef __SANITIZE_ADDRESS__
        {"number_of_devices 1\nmode Lineart\n",
         QStringLiteral("The scanner's driver stopped working: it crashed (Aborted).")},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testConf.constData());
        fixtures::writeFile(config.filePath(QStringLiteral("test.conf")), c.testConf);
        ui->messages.clear();
        const QImage picture = window->picture(), undo = window->undoPicture();
        scanImage([](winScanWindows& scan) {
            pressScan(scan);
            EXPECT_FALSE(scan.btnOK()->isEnabled());
            scan.btnCancel()->click();
        });
        EXPECT_EQ(ui->messages.join('\n').toStdString(), c.message.toStdString());
        EXPECT_EQ(window->picture().cacheKey(), picture.cacheKey());
        EXPECT_EQ(window->undoPicture().cacheKey(), undo.cacheKey());
        EXPECT_TRUE(window->isVisible());
    }
}

// The scanner's program as the window drives it: the frames come through as
// the device sends them, so the progress moves, and Cancel stops the scan.
TEST_F(ScanImage, AScanThroughTheScannerProgramShowsProgressAndStopsAtCancel) {
    useTestDevice("read-delay true\nread-delay-duration 50000\n");
    ScannerProgram scanner;
    ScanProgress progress;
    ScanSettings settings;
    settings.resolution = 100;
    QImage scanned(1, 1, QImage::Format_ARGB32);
    std::atomic<bool> ended{false};
    std::string failure;
    std::thread scan([&] {
        try {
            scanned = scanner.scan(QStringLiteral("test:0"), settings, progress);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        ended = true;
    });
    // A minute for each of the two waits, both within the test's time limit.
    EXPECT_TRUE(fixtures::becomesTrue([&] { return progress.percent > 0 || ended; }, 60'000))
        << "the scan showed no progress in a minute";
    EXPECT_LT(progress.percent, 100);
    progress.cancelled = true;
    scanner.cancel();
    if (!fixtures::becomesTrue([&] { return bool(ended); }, 60'000)) {
        ADD_FAILURE() << "the scan did not stop within a minute of its cancel";
        // Its program killed, the scan ends, and the thread with it.
        if (const pid_t program = fixtures::runningChild("vexlo-scanner")) ::kill(program, SIGKILL);
    }
    scan.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(scanned.isNull());
}

// A Cancel given before the program's call has started still stops it.
TEST_F(ScanImage, ACancelBeforeTheScannerProgramStartsStopsIt) {
    ScannerProgram scanner;
    scanner.cancel();
    EXPECT_TRUE(scanner.devices().empty());
    EXPECT_TRUE(scanner.options(QStringLiteral("test:0")).resolutions.empty());
}

// SANE's drivers cancel their reader threads, which ask for asynchronous
// cancellation, as each frame ends: one cancelled while the C library held a
// lock for it (the dynamic loader's, as the thread ended) left it held, and the
// scanner's program hung for good at its next thread or at SANE's exit, as
// scans did on a busy machine. A probe preloaded into the program cancels such
// a thread while it holds a lock, and the lock is given back.
TEST(ScannerProgram, ADriversThreadCancelledInALockGivesTheLockBack) {
    const QString folder = QCoreApplication::applicationDirPath();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       folder + QStringLiteral("/vexlo-driver-thread-probe.so"));
    // The sanitizer build's runtime would refuse a library loaded before its own.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(folder + QStringLiteral("/vexlo-scanner"), {QStringLiteral("devices")});
    ASSERT_TRUE(program.waitForFinished(fixtures::kDeadlineMs))
        << "the probe did not end within two minutes";
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "given back\n")
        << program.readAllStandardError().toStdString();
}

// A scanner that scans until it is cancelled, and then may say it sent nothing.
class EndlessScanner : public Scanner {
public:
    EndlessScanner(std::atomic<int>& cancels, bool complains)
        : cancels_(cancels), complains_(complains) {}
    std::vector<ScannerDevice> devices() override {
        return {{QStringLiteral("slow:0"), QStringLiteral("Slow Scanner")}};
    }
    ScannerOptions options(const QString&) override { return {}; }
    QImage scan(const QString&, const ScanSettings&, ScanProgress& progress) override {
        // A minute, not two: a test may scan with it twice within its time limit.
        EXPECT_TRUE(fixtures::becomesTrue([&] { return bool(progress.cancelled); }, 60'000))
            << "the scan was not cancelled within a minute";
        if (complains_) throw std::runtime_error("The scanner sent no picture.");
        return QImage();
    }
    void cancel() override { ++cancels_; }

private:
    std::atomic<int>& cancels_;
    bool complains_;
};

// A cancelled scan says nothing, whatever the stopped device says.
TEST_F(ScanImage, CancelDuringAScanStopsItQuietlyAndTheWindowStaysUsable) {
    for (bool complains : {false, true}) {
        SCOPED_TRACE(complains);
        std::atomic<int> cancels{0};
        stored<AcquireDevices>().makeScanner = [&cancels, complains] {
            return std::make_unique<EndlessScanner>(cancels, complains);
        };
        // The scan starts once the settings are taken; Cancel comes while it runs.
        onSettings = [](ScanSettingsDialog& settings) {
            auto& scan = dynamic_cast<winScanWindows&>(*settings.parentWidget());
            QTimer::singleShot(0, &scan, [&scan] {
                EXPECT_FALSE(scan.btnCancel()->isEnabled());  // busy meanwhile
                scan.cancelScan();
            });
            return true;
        };
        const QImage before = window->picture();
        scanImage([&](winScanWindows& scan) {
            scan.btnScan()->click();
            EXPECT_EQ(cancels, 1);
            EXPECT_FALSE(scan.btnOK()->isEnabled());
            EXPECT_TRUE(scan.btnScan()->isEnabled());
            EXPECT_TRUE(scan.btnCancel()->isEnabled());
            scan.btnCancel()->click();
        });
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
        EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    }
}

// During a scan nothing but its Cancel takes input: not the main window's
// controls, nor menu actions triggered through their QAction (accessibility,
// another program); the progress window, below the prompt's lines, has its
// Cancel pressed with the mouse.
TEST_F(ScanImage, DuringAScanOnlyItsCancelTakesInput) {
    std::atomic<int> cancels{0};
    stored<AcquireDevices>().makeScanner = [&cancels] {
        return std::make_unique<EndlessScanner>(cancels, false);
    };
    placePicture(fixtures::pattern(40, 30));
    const QImage before = window->picture();
    onSettings = [this, &cancels](ScanSettingsDialog& settings) {
        auto& scan = dynamic_cast<winScanWindows&>(*settings.parentWidget());
        QTimer::singleShot(0, &scan, [this, &scan, &cancels] {
            const int zoom = window->sldZoom()->value();
            for (const int key : {Qt::Key_Right, Qt::Key_PageUp}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(window->sldZoom(), &press);
            }
            EXPECT_EQ(window->sldZoom()->value(), zoom);
            for (const char* name : {"ImageNegative", "FileScanImageWindows"})
                window->menuEntry(QLatin1String(name))->trigger();
            auto* progress = scan.findChild<QProgressDialog*>();
            ASSERT_NE(progress, nullptr);
            EXPECT_EQ(progress->windowTitle().toStdString(), "Vexlo Image Viewer - Scan Image");
            EXPECT_EQ(progress->accessibleName().toStdString(), "Scanning...");
            progress->show();
            const int promptEnd = scan.Canvas1()->height() / 2 + 18;
            EXPECT_GT(progress->frameGeometry().top(),
                      scan.Canvas1()->mapToGlobal(QPoint(0, promptEnd)).y());
            auto* cancel = progress->findChild<QPushButton*>();
            const QPointF at = cancel->rect().center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, at, cancel->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(cancel, &event);
            }
            EXPECT_EQ(cancels, 1);
            if (cancels == 0) scan.cancelScan();  // rather than hang
        });
        return true;
    };
    scanImage([](winScanWindows& scan) {
        scan.btnScan()->click();
        scan.btnCancel()->click();
    });
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    EXPECT_EQ(ui->modalDialogs.join(' ').toStdString(), "winScanWindows ScanSettingsDialog");
}

// The steps of a scan a device may be slow at.
enum class SlowStep { Listing, Options, Preview, Scan };

// A scanner slow at one step: there it waits until it is cancelled (two
// minutes at most, rather than hang a test) and counts whether it was stopped
// or gave up.
// Its options are slow to read only for the devices named "slow:...".
class SlowScanner : public Scanner {
public:
    struct Counts {
        std::atomic<bool> waiting{false};
        std::atomic<int> stopped{0}, gaveUp{0};
    };
    SlowScanner(SlowStep slowAt, Counts& counts,
                std::vector<ScannerDevice> devices = {{QStringLiteral("slow:0"),
                                                       QStringLiteral("Slow Scanner")}})
        : slowAt_(slowAt), counts_(counts), devices_(std::move(devices)) {}
    std::vector<ScannerDevice> devices() override {
        waitIfSlowAt(SlowStep::Listing, cancelled_);
        return devices_;
    }
    ScannerOptions options(const QString& device) override {
        if (device.startsWith(QLatin1String("slow:"))) waitIfSlowAt(SlowStep::Options, cancelled_);
        ScannerOptions options;
        options.resolutions = {50};
        options.defaultResolution = 50;
        options.areaSelectable = true;
        return options;
    }
    QImage scan(const QString&, const ScanSettings& settings, ScanProgress& progress) override {
        waitIfSlowAt(settings.preview ? SlowStep::Preview : SlowStep::Scan, progress.cancelled);
        return progress.cancelled ? QImage() : fixtures::pattern(40, 30);
    }
    void cancel() override { cancelled_ = true; }

private:
    void waitIfSlowAt(SlowStep step, const std::atomic<bool>& cancelled) {
        if (step != slowAt_) return;
        counts_.waiting = true;
        QElapsedTimer clock;
        clock.start();
        while (!cancelled && clock.elapsed() < 120'000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++(cancelled ? counts_.stopped : counts_.gaveUp);
    }

    SlowStep slowAt_;
    Counts& counts_;
    std::vector<ScannerDevice> devices_;
    std::atomic<bool> cancelled_{false};
};

// A close of the main window (a session manager's) during any step of a scan
// stops that step at once, as its Cancel would, and ends the scan windows:
// nothing more opens and nothing is said; the main window closes once the
// command has returned.
TEST_F(ScanImage, AProgramCloseDuringAScanStepStopsItAndOpensNothingMore) {
    struct Case {
        SlowStep step;
        const char* name;
        const char* opened;  // the windows run before the close
    };
    const Case cases[] = {
        {SlowStep::Listing, "listing", "winScanWindows"},
        {SlowStep::Options, "options", "winScanWindows"},
        {SlowStep::Preview, "preview", "winScanWindows ScanSettingsDialog"},
        {SlowStep::Scan, "scan", "winScanWindows ScanSettingsDialog"},
    };
    const QImage before = window->picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->modalDialogs.clear();
        SlowScanner::Counts counts;
        stored<AcquireDevices>().makeScanner = [&] {
            return std::make_unique<SlowScanner>(c.step, counts);
        };
        onSettings = [&c](ScanSettingsDialog& settings) {
            if (c.step != SlowStep::Preview) return true;
            settings.btnPreview()->click();
            return false;
        };
        bool closed = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (closed || !counts.waiting) return;
            closed = true;
            EXPECT_FALSE(window->close());
        });
        closer.start(1);
        scanImage([](winScanWindows& scan) { scan.btnScan()->click(); });
        ASSERT_TRUE(closed);
        EXPECT_EQ(counts.stopped, 1);
        EXPECT_EQ(counts.gaveUp, 0);
        EXPECT_EQ(ui->modalDialogs.join(' ').toStdString(), c.opened);
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
        expectProgramCloseCarriedOut(before);
    }
}

// The window manager's close of Scan Image right behind its close of the
// settings, while Scan's handler has still to return, ends the window as Cancel
// does once it has; it is not lost.
TEST_F(ScanImage, AScanWindowClosedWhileScanIsBusyEndsAsCancel) {
    onSettings = [](ScanSettingsDialog& settings) {
        auto& scan = dynamic_cast<winScanWindows&>(*settings.parentWidget());
        settings.close();
        EXPECT_FALSE(scan.close());  // not yet: Scan's handler runs
        return false;
    };
    const QImage before = window->picture();
    scanImage([](winScanWindows& scan) { scan.btnScan()->click(); });
    EXPECT_EQ(DefaultInstance<winScanWindows>::existing(), nullptr);
    EXPECT_EQ(window->picture().cacheKey(), before.cacheKey());
    EXPECT_EQ(window->modalResult(), 0);
}

// The close box of Scan Settings while they ask the scanner (its options, for
// another scanner chosen, or a preview) stops that as its Cancel does, and the
// window closes as soon as it has; Scan Image stays. Nothing of ours blocks
// the settings meanwhile, so the window manager's close reaches them.
TEST_F(ScanImage, ClosingTheSettingsWhileTheyAskTheScannerStopsItAndClosesThem) {
    struct Case {
        SlowStep step;
        const char* name;
        std::function<void(ScanSettingsDialog&)> ask;
    };
    const Case cases[] = {
        {SlowStep::Options, "options of another scanner",
         [](ScanSettingsDialog& settings) { settings.lstScanners()->setCurrentRow(1); }},
        {SlowStep::Preview, "preview",
         [](ScanSettingsDialog& settings) { settings.btnPreview()->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->modalDialogs.clear();
        SlowScanner::Counts counts;
        stored<AcquireDevices>().makeScanner = [&] {
            return std::make_unique<SlowScanner>(
                c.step, counts,
                std::vector<ScannerDevice>{{QStringLiteral("quick:0"), QStringLiteral("Quick")},
                                           {QStringLiteral("slow:0"), QStringLiteral("Slow")}});
        };
        onSettings = [&](ScanSettingsDialog& settings) {
            // Shown as the settings' own modal loop shows them.
            settings.setWindowModality(Qt::ApplicationModal);
            settings.show();
            const EventCounter blocked(*settings.windowHandle(), QEvent::WindowBlocked);
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (!counts.waiting) return;
                closer.stop();
                auto* progress = settings.findChild<QProgressDialog*>();
                if (progress) progress->show();  // as it shows after a second
                settings.close();
            });
            closer.start(1);
            c.ask(settings);
            EXPECT_EQ(blocked.count, 0);
            EXPECT_FALSE(settings.isVisible());
            EXPECT_EQ(settings.result(), QDialog::Rejected);
            return false;
        };
        scanImage([](winScanWindows& scan) {
            scan.btnScan()->click();
            EXPECT_TRUE(scan.btnScan()->isEnabled());
            scan.btnCancel()->click();
        });
        EXPECT_EQ(counts.stopped, 1);
        EXPECT_EQ(counts.gaveUp, 0);
        EXPECT_EQ(ui->modalDialogs.join(' ').toStdString(), "winScanWindows ScanSettingsDialog");
        EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join('\n').toStdString();
    }
}

// A progress window stands over the window it works for: over Scan Image,
// below its prompt as Scan Image's own steps are, while the settings read
// their first scanner's options before they show; over the settings once
// they are up.
TEST_F(ScanImage, AProgressWindowStandsOverTheWindowItWorksFor) {
    const struct {
        const char* name;
        std::vector<ScannerDevice> devices;
        bool overSettings;
    } cases[] = {
        {"first scanner, settings not shown yet", {{"slow:0", "Slow"}}, false},
        {"another scanner chosen", {{"quick:0", "Quick"}, {"slow:0", "Slow"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlowScanner::Counts counts;
        stored<AcquireDevices>().makeScanner = [&] {
            return std::make_unique<SlowScanner>(SlowStep::Options, counts, c.devices);
        };
        QPointer<QWidget> over;  // the window the options are read for, on screen
        bool seen = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (seen || !counts.waiting || !over) return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                if (!progress ||
                    progress->accessibleName() != "Asking the scanner for its settings...")
                    continue;
                seen = true;
                progress->show();  // as it shows after a second
                EXPECT_EQ(progress->windowTitle().toStdString(), over->windowTitle().toStdString());
                const QRect placed = progress->frameGeometry();
                EXPECT_TRUE(over->frameGeometry().contains(placed.center()))
                    << "placed at " << placed.x() << "," << placed.y();
                if (auto* scan = qobject_cast<winScanWindows*>(over.data())) {
                    const int promptEnd = scan->Canvas1()->height() / 2 + 18;
                    EXPECT_GT(placed.top(), scan->Canvas1()->mapToGlobal(QPoint(0, promptEnd)).y());
                }
                progress->findChild<QPushButton*>()->click();
                return;
            }
        });
        watcher.start(1);
        onSettings = [&](ScanSettingsDialog& settings) {
            if (!c.overSettings) return false;
            settings.show();
            over = &settings;
            settings.lstScanners()->setCurrentRow(1);
            return false;
        };
        scanImage([&](winScanWindows& scan) {
            scan.move(120, 40);
            scan.show();
            if (!c.overSettings) over = &scan;
            scan.btnScan()->click();
            scan.btnCancel()->click();
        });
        EXPECT_TRUE(seen);
        EXPECT_EQ(counts.stopped, 1);
    }
}

// One device of the stand-in for the scanner's program (see
// tests/standin/scanner_standin.cpp), offered as the only scanner.
class StandInScanner : public Scanner {
public:
    explicit StandInScanner(QString device)
        : device_(std::move(device)),
          program_(QCoreApplication::applicationDirPath() +
                   QStringLiteral("/vexlo-scanner-standin")) {}
    std::vector<ScannerDevice> devices() override {
        return {{device_, QStringLiteral("Stand-in")}};
    }
    ScannerOptions options(const QString& device) override { return program_.options(device); }
    QImage scan(const QString& device, const ScanSettings& settings,
                ScanProgress& progress) override {
        return program_.scan(device, settings, progress);
    }
    void cancel() override { program_.cancel(); }

private:
    QString device_;
    ScannerProgram program_;
};

// A whole scan through the window, the copy it shows fitted to its canvas
// included, holds no more than the picture and 64 MB: at 80 million pixels a
// copy of a quarter of the picture would be past that.
TEST_F(ScanImage, AScanThroughTheWindowHoldsLittleMoreThanItsPicture) {
    stored<AcquireDevices>().makeScanner = [] {
        return std::make_unique<StandInScanner>(QStringLiteral("grey,8,10000,10000,8000,8000"));
    };
    const PeakMemory peak;
    scanImage([](winScanWindows& scan) {
        pressScan(scan);
        EXPECT_EQ(scan.shownPicture().size(), QSize(440, 352));
        scan.btnOK()->click();
    });
    EXPECT_EQ(window->picture().size(), QSize(10000, 8000));
    EXPECT_LE(peak.growth(), allowedWithPicture(int64_t(10000) * 8000 * 4, 64 << 20));
}

}  // namespace
