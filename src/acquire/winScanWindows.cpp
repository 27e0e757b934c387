#include "acquire/winScanWindows.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryFile>
#include <stdexcept>

#include "acquire/AcquireDevices.h"
#include "acquire/ScannerChoice.h"
#include "app/BackgroundWork.h"
#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "dialogs/common/PreviewDialogBase.h"

void ScanCanvas::setBackdrop(const QImage& backdrop) {
    backdrop_ = backdrop;
    update();
}

void ScanCanvas::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void ScanCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!backdrop_.isNull()) painter.drawImage(QPoint(0, 0), backdrop_);
    if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
}

winScanWindows::winScanWindows() {
    // No close box and no resizing: "OK" and "Cancel" end the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - Scan Image"));
    setFixedSize(611, 523);
    btnScan_ =
        createButton(QStringLiteral("btnScan"), QStringLiteral("Scan"), QColor(0xFF, 0xFF, 0x80),
                     {20, 20, 129, 29}, [this] { btnScan_Pressed(); });
    btnScan_->setFocusPolicy(Qt::TabFocus);
    Canvas1_ = new ScanCanvas(this);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setGeometry(161, 8, 440, 507);
    btnOK_ = createButton(QStringLiteral("btnOK"), QStringLiteral("OK"), QColor(0x80, 0xFF, 0x80),
                          {20, 61, 129, 29}, [this] { btnOK_Pressed(); });
    btnOK_->setEnabled(false);
    btnCancel_ =
        createButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                     QColor(0xFF, 0x80, 0x80), {20, 102, 129, 29}, [this] { btnCancel_Pressed(); });
}

winScanWindows::~winScanWindows() = default;

QImage winScanWindows::makePrompt(QSize size) {
    QImage prompt(size, QImage::Format_ARGB32);
    prompt.fill(Qt::white);
    QPainter g(&prompt);
    g.setPen(QColor(0xFF, 0x00, 0x00));
    // 18 points of a 72 dpi picture: 18 pixels, so the lines 18 apart do not overlap.
    QFont font = g.font();
    font.setPixelSize(18);
    g.setFont(font);
    const double h = size.height();
    g.drawText(QPointF(20, h * 0.5 - 36), QStringLiteral("Press the scan button"));
    g.drawText(QPointF(20, h * 0.5 - 18), QStringLiteral("to scan an image."));
    g.drawText(QPointF(20, h * 0.5 + 18), QStringLiteral("Then press OK to keep the image."));
    return prompt;
}

void winScanWindows::Event_Opening() {
    setWindowTitle(hostTitle() + QStringLiteral(" - Scan Image"));
    // The scanning system is only asked at "Scan": opening stays quick even
    // when finding devices takes seconds.
    scanner_ = parameterStore().get<AcquireDevices>().scanner();
    pic = makePrompt(Canvas1_->size());
    prompt_ = pic;
    Canvas1_->setBackdrop(prompt_);
}

void winScanWindows::btnScan_Pressed() {
    if (!scanner_ || busy_) return;
    setBusy(true);
    struct Done {
        winScanWindows* w;
        ~Done() { w->setBusy(false); }
    } done{this};

    // A failing system or device says why; the picture shown and the file of an
    // earlier scan stay as they were.
    try {
        std::vector<ScannerDevice> devices = findScanners();
        if (progress_->cancelled) return;
        if (devices.empty()) {
            ui().showMessage(QStringLiteral("No scanner was found."));
            return;
        }
        ScannerChoice choice(devices, hostTitle() + QStringLiteral(" - Choose Scanner"), this);
        if (ui().runModal(choice) != QDialog::Accepted) return;
        const QImage scanned = scanPicture(choice.chosen());
        if (!scanned.isNull()) keepScan(scanned);
    } catch (const std::runtime_error& error) {
        ui().showMessage(QString::fromStdString(error.what()));
    }
}

void winScanWindows::runScanJob(const QString& label,
                                const std::function<void(Scanner&, ScanProgress&)>& work) {
    // The worker holds its own references: nothing it uses goes with the window.
    const std::shared_ptr<Scanner> scanner = scanner_;
    const std::shared_ptr<ScanProgress> progress = std::make_shared<ScanProgress>();
    progress_ = progress;
    // A progress window with Cancel over this one, once the device has taken a second.
    QProgressDialog window(label, QStringLiteral("Cancel"), 0, 0, this);
    window.setWindowModality(Qt::WindowModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(1000);
    window.setValue(0);
    QObject::connect(&window, &QProgressDialog::canceled, &window, [scanner, progress] {
        runGuarded([&] {
            if (!progress->cancelled.exchange(true)) scanner->cancel();
        });
    });
    const auto showPercent = [&window, progress] {
        const int percent = progress->percent;
        if (percent < 0) return;  // size not known yet: the bar stays busy
        window.setMaximum(100);
        window.setValue(percent);
    };
    runOffInterfaceThread([scanner, progress, work] { work(*scanner, *progress); }, showPercent);
}

std::vector<ScannerDevice> winScanWindows::findScanners() {
    std::vector<ScannerDevice> devices;
    runScanJob(QStringLiteral("Looking for scanners..."),
               [&devices](Scanner& scanner, ScanProgress&) { devices = scanner.devices(); });
    return devices;
}

QImage winScanWindows::scanPicture(const ScannerDevice& device) {
    QImage scanned;
    runScanJob(QStringLiteral("Scanning..."),
               [&scanned, name = device.name](Scanner& scanner, ScanProgress& progress) {
                   scanned = scanner.scan(name, progress);
               });
    return progress_->cancelled ? QImage() : scanned;
}

void winScanWindows::keepScan(const QImage& scanned) {
    ScanHandBack& handBack = parameterStore().get<ScanHandBack>();
    if (handBack.folder.isEmpty() || !QDir(handBack.folder).exists())
        throw std::runtime_error("There is no folder for the scan.");
    QTemporaryFile file(QDir(handBack.folder).filePath(QStringLiteral("Scan-XXXXXX.png")));
    file.setAutoRemove(false);
    if (!file.open() || !scanned.save(&file, "PNG")) {
        file.remove();
        throw std::runtime_error("The scan could not be written to the temporary folder.");
    }
    file.close();
    // Only the last scan is kept: an earlier file of this window goes.
    if (!handBack.file.isEmpty()) QFile::remove(handBack.file);
    handBack.file = file.fileName();
    pic = scanned;
    SetPicture();
    btnOK_->setEnabled(true);
}

void winScanWindows::SetPicture() {
    if (pic.isNull()) return;
    const QSize shown = PreviewDialogBase::fitToCanvas(pic.size(), Canvas1_->size());
    m_Picture = shown == pic.size()
                    ? pic
                    : pic.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Canvas1_->setPicture(m_Picture);
}

void winScanWindows::cancelScan() {
    if (!busy_ || !progress_) return;
    if (!progress_->cancelled.exchange(true) && scanner_) scanner_->cancel();
}

void winScanWindows::reject() {
    if (busy_) return;  // Esc during a scan: the progress window's Cancel stops it
    AcquireDialog::reject();
}

void winScanWindows::setBusy(bool busy) {
    busy_ = busy;
    for (QPushButton* button : {btnScan_, btnCancel_}) button->setEnabled(!busy);
    const bool haveScan = !parameterStore().get<ScanHandBack>().file.isEmpty();
    btnOK_->setEnabled(!busy && haveScan);
}
