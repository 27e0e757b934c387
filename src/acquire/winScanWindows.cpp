#include "acquire/winScanWindows.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <stdexcept>

#include "acquire/AcquireDevices.h"
#include "acquire/ScanSettingsDialog.h"
#include "app/BackgroundWork.h"
#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "app/WorkingStatus.h"
#include "dialogs/common/PreviewDialogBase.h"
#include "imaging/PictureDownscale.h"

namespace {

// Room in a title bar beside the title: the window menu, the buttons, margins.
constexpr int kTitleBarRoom = 160;

// Wide enough for the window manager to show the whole title: Qt sizes a
// progress window by its label and bar alone.
int widthForTitle(const QWidget& window) {
    QFont font = window.font();
    font.setBold(true);  // as most window managers draw titles
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

// The prompt's lines, 18 pixels high, stand around the middle of the canvas;
// the last one's baseline is this far below the middle.
constexpr int kPromptLine = 18;
constexpr int kPromptLastBaseline = kPromptLine;

}  // namespace

void ScanCanvas::setBackdrop(const QImage& backdrop) {
    backdrop_ = backdrop;
    update();
}

void ScanCanvas::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void ScanCanvas::paintEvent(QPaintEvent*) {
    // The prompt stays the backdrop wherever the picture does not cover it.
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
    font.setPixelSize(kPromptLine);
    g.setFont(font);
    const double middle = size.height() * 0.5;
    g.drawText(QPointF(20, middle - 2 * kPromptLine), QStringLiteral("Press the scan button"));
    g.drawText(QPointF(20, middle - kPromptLine), QStringLiteral("to scan an image."));
    g.drawText(QPointF(20, middle + kPromptLastBaseline),
               QStringLiteral("Then press OK to keep the image."));
    return prompt;
}

void winScanWindows::Event_Opening() {
    setWindowTitle(hostTitle() + QStringLiteral(" - Scan Image"));
    // The scanning system is only asked at "Scan": opening stays quick even
    // when finding devices takes seconds.
    pic = makePrompt(Canvas1_->size());
    prompt_ = pic;
    Canvas1_->setBackdrop(prompt_);
}

void winScanWindows::btnScan_Pressed() {
    if (busy_) return;
    setBusy(true);
    // Should the window go while it waits, what follows the wait does nothing more.
    struct Done {
        QPointer<winScanWindows> w;
        ~Done() {
            if (w) w->scanEnded();
        }
    } done{this};

    // A failing system or device says why; the picture shown and the picture
    // of an earlier scan stay as they were.
    try {
        const std::vector<ScannerDevice> devices = findScanners();
        if (progress_->cancelled || endAsked_) return;
        if (devices.empty()) {
            ui().showMessage(QStringLiteral("No scanner was found."));
            return;
        }
        ScanChoices& kept = parameterStore().get<ScanChoices>();
        // Made on the heap as the scan window's child: whatever ends the scan
        // window ends the settings with it, never an object on this stack.
        const QPointer<ScanSettingsDialog> settings = new ScanSettingsDialog(
            devices, kept,
            {[this](QWidget* over, const ScannerDevice& d) { return readOptions(over, d); },
             [this](QWidget* over, const ScannerDevice& d, const ScanSettings& s) {
                 return previewScan(over, d, s);
             },
             [this] { cancelScan(); }},
            hostTitle() + QStringLiteral(" - Scan Settings"), this);
        settings_ = settings;
        const auto discard = qScopeGuard([settings] { delete settings.data(); });
        // Ended while the settings read the device's options: nothing more opens.
        if (!done.w || endAsked_) return;
        const int chosen = ui().runModal(*settings);
        if (!done.w || !settings || endAsked_ || chosen != QDialog::Accepted) return;
        kept = settings->choices();
        scanPicture(settings->chosen(), settings->settings());
    } catch (const std::runtime_error& error) {
        if (done.w) ui().showMessage(QString::fromStdString(error.what()));
    }
}

void winScanWindows::placeBelowPrompt(QWidget& progressWindow) const {
    // Qt would centre it on the window, right over the prompt's lines.
    progressWindow.adjustSize();
    const QRect canvas = Canvas1_->geometry();
    const int top = canvas.top() + canvas.height() / 2 + kPromptLastBaseline + 2 * kPromptLine;
    progressWindow.move(mapToGlobal(QPoint(canvas.center().x() - progressWindow.width() / 2, top)));
}

void winScanWindows::runScanJob(QWidget* over, const QString& label,
                                const std::function<void(Scanner&, ScanProgress&)>& work) {
    // A scanner of its own for each job: a Cancel given before its call has
    // started still stops it, and none carries over to the next job. The
    // worker holds its own references: nothing it uses goes with the window.
    const std::shared_ptr<Scanner> scanner = parameterStore().get<AcquireDevices>().scanner();
    const std::shared_ptr<ScanProgress> progress = std::make_shared<ScanProgress>();
    scanner_ = scanner;
    progress_ = progress;
    // A progress window with Cancel over `over`, once the device has taken a second;
    // over this window while `over` is not on screen yet (the settings read
    // their first scanner's options before they show).
    QWidget* const shownOver = over->isVisible() ? over : this;
    QProgressDialog window(label, QStringLiteral("Cancel"), 0, 0, shownOver);
    window.setWindowTitle(shownOver->windowTitle());
    window.setAccessibleName(label);
    window.setMinimumWidth(widthForTitle(window));
    if (shownOver == this) placeBelowPrompt(window);
    // Not modal: Qt drops the window manager's close of a window a modal one
    // blocks, and the window it stands over takes its close as this Cancel.
    // The working status refuses that window's other input meanwhile.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(1000);
    window.setValue(0);
    const auto stop = [scanner, progress] {
        if (!progress->cancelled.exchange(true)) scanner->cancel();
    };
    QObject::connect(&window, &QProgressDialog::canceled, &window, [stop] { runGuarded(stop); });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &window, [&window, progress] {
        const int percent = progress->percent;
        if (percent < 0) return;  // size not known yet: the bar stays busy
        window.setMaximum(100);
        window.setValue(percent);
    });
    ticks.start(kBackgroundTickMs);
    // The scan is the program's work in progress: no other command, menu
    // action or gesture meanwhile, but this window's Cancel; a close of the
    // main window stops it as that Cancel does.
    WorkingStatus& status = *viewerHost().workingStatus();
    try {
        status.run([scanner, progress, work](WorkProgress&) { work(*scanner, *progress); },
                   WorkingStatus::OwnCancel{window.findChild<QPushButton*>(), stop});
    } catch (const std::runtime_error&) {
        // What a stopped device says about being stopped is no news to the user.
        if (!progress->cancelled) throw;
    }
}

std::vector<ScannerDevice> winScanWindows::findScanners() {
    std::vector<ScannerDevice> devices;
    runScanJob(this, QStringLiteral("Looking for scanners..."),
               [&devices](Scanner& scanner, ScanProgress&) { devices = scanner.devices(); });
    return devices;
}

std::optional<ScannerOptions> winScanWindows::readOptions(QWidget* over,
                                                          const ScannerDevice& device) {
    ScannerOptions options;
    runScanJob(over, QStringLiteral("Asking the scanner for its settings..."),
               [&options, name = device.name](Scanner& scanner, ScanProgress&) {
                   options = scanner.options(name);
               });
    if (progress_->cancelled) return std::nullopt;
    return options;
}

QImage winScanWindows::previewScan(QWidget* over, const ScannerDevice& device,
                                   const ScanSettings& settings) {
    QImage preview;
    runScanJob(over, QStringLiteral("Scanning a preview..."),
               [&preview, name = device.name, settings](Scanner& scanner, ScanProgress& progress) {
                   preview = scanner.scan(name, settings, progress);
               });
    return progress_->cancelled ? QImage() : preview;
}

void winScanWindows::scanPicture(const ScannerDevice& device, const ScanSettings& settings) {
    QImage scanned, shown;
    const QSize canvas = Canvas1_->size();
    // The fitted copy is made on the worker too, in one pass beside the picture
    // (no halved copies between): the window only shows it.
    runScanJob(this, QStringLiteral("Scanning..."),
               [&, name = device.name](Scanner& scanner, ScanProgress& progress) {
                   scanned = scanner.scan(name, settings, progress);
                   if (scanned.isNull() || progress.cancelled) return;
                   const QSize fitted = PreviewDialogBase::fitToCanvas(scanned.size(), canvas);
                   shown = fitted == scanned.size() ? scanned : averageDownTo(scanned, fitted);
               });
    if (progress_->cancelled || scanned.isNull()) return;  // cancelled: nothing to say
    parameterStore().get<ScanHandBack>().picture = scanned;
    pic = scanned;
    m_Picture = shown;
    Canvas1_->setPicture(m_Picture);
    btnOK_->setEnabled(true);
}

void winScanWindows::cancelScan() {
    if (!busy_ || !progress_) return;
    if (!progress_->cancelled.exchange(true) && scanner_) scanner_->cancel();
}

void winScanWindows::endAsCancelled() {
    endAsked_ = true;
    if (settings_) settings_->reject();
    cancelScan();
    if (!busy_) reject();
}

void winScanWindows::scanEnded() {
    setBusy(false);
    if (endAsked_) reject();
}

void winScanWindows::reject() {
    if (busy_) return;  // Esc during a scan: the progress window's Cancel stops it
    AcquireDialog::reject();
}

void winScanWindows::closeEvent(QCloseEvent* event) {
    // A close while Scan's handler runs (the window manager's, or one held
    // during the work) ends the window as Cancel does once that handler returns.
    if (busy_) {
        event->ignore();
        endAsCancelled();
        return;
    }
    AcquireDialog::closeEvent(event);
}

void winScanWindows::setBusy(bool busy) {
    busy_ = busy;
    for (QPushButton* button : {btnScan_, btnCancel_}) button->setEnabled(!busy);
    const bool haveScan = !parameterStore().get<ScanHandBack>().picture.isNull();
    btnOK_->setEnabled(!busy && haveScan);
}
