/*
 * Lets the user choose a scanner, picture type, resolution and area, and shows the pixel size they
 * lead to. showDevice() reads the chosen scanner's options through services_ and fills the
 * controls from them; showArea() and showSize() then bring the texts up to date, as they do after
 * later changes. The choices live in the controls themselves, and settings() reads them from
 * there. Calls to a scanner run inside askScanner(), which holds back a request to close the
 * window until the call is over. While optionsRead_ is false, options_ may still describe another
 * scanner and must not be used.
 */
#include "acquire/ScanSettingsDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "acquire/ScanAreaView.h"
#include "acquire/ScanLimits.h"
#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "dialogs/common/BevelButton.h"

namespace {

QLabel* caption(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

// The lowest resolution of at least 50 dots per inch: a quick look at the page.
int previewResolution(const std::vector<int>& list) {
    // The list is ascending, so the first match is the lowest: {25, 75, 150} gives 75. Where all
    // are below 50 the highest is taken, and an empty list gives 0, the device's own setting.
    for (int value : list)
        if (value >= 50) return value;
    return list.empty() ? 0 : list.back();
}

}  // namespace

ScanSettingsDialog::ScanSettingsDialog(const std::vector<ScannerDevice>& devices,
                                       const ScanChoices& kept, Services services,
                                       const QString& title, QWidget* parent)
    : QDialog(parent), devices_(devices), kept_(kept), services_(std::move(services)) {
    // CustomizeWindowHint switches off the default title bar buttons, so just the title and the
    // close button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    setFixedSize(660, 440);

    caption(this, QStringLiteral("Scanner:"), {20, 12, 300, 20});
    lstScanners_ = new QListWidget(this);
    lstScanners_->setObjectName(QStringLiteral("lstScanners"));
    lstScanners_->setGeometry(20, 34, 300, 100);
    for (const ScannerDevice& device : devices_) lstScanners_->addItem(device.label);

    caption(this, QStringLiteral("Picture type:"), {20, 148, 100, 24});
    cmbType_ = new QComboBox(this);
    cmbType_->setObjectName(QStringLiteral("cmbType"));
    cmbType_->setGeometry(124, 148, 196, 24);
    caption(this, QStringLiteral("Resolution:"), {20, 182, 100, 24});
    cmbResolution_ = new QComboBox(this);
    cmbResolution_->setObjectName(QStringLiteral("cmbResolution"));
    cmbResolution_->setGeometry(124, 182, 196, 24);
    caption(this, QStringLiteral("Area:"), {20, 216, 100, 24});
    lblArea_ = caption(this, QString(), {124, 216, 196, 24});
    lblArea_->setObjectName(QStringLiteral("lblArea"));
    caption(this, QStringLiteral("Size:"), {20, 250, 100, 24});
    // Two lines: the sides, and the millions of pixels of a large scan.
    lblSize_ = caption(this, QString(), {124, 254, 196, 36});
    lblSize_->setObjectName(QStringLiteral("lblSize"));
    lblSize_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btnPreview_ = makeBevelButton(this, QStringLiteral("Preview"), QColor(0xFF, 0xFF, 0x80),
                                  {20, 296, 145, 29});
    btnWholePage_ = makeBevelButton(this, QStringLiteral("Whole Page"), QColor(0xFF, 0xFF, 0x80),
                                    {175, 296, 145, 29});
    auto* hint = caption(this,
                         QStringLiteral("Preview scans the whole page quickly; drag over the "
                                        "preview to scan only that part of the page."),
                         {20, 336, 300, 52});
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    areaView_ = new ScanAreaView(this);
    areaView_->setObjectName(QStringLiteral("areaView"));
    areaView_->setGeometry(340, 12, 300, 370);

    btnCancel_ = makeBevelButton(this, QStringLiteral("Cancel"), QColor(0xFF, 0x80, 0x80),
                                 {470, 396, 80, 29});
    btnOK_ =
        makeBevelButton(this, QStringLiteral("Scan"), QColor(0x80, 0xFF, 0x80), {560, 396, 80, 29});
    btnOK_->setDefault(true);  // Enter scans

    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnOK_Pressed(); }); });
    connect(btnPreview_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnPreview_Pressed(); }); });
    connect(btnWholePage_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showArea(QRectF(0, 0, 1, 1)); }); });
    connect(areaView_, &ScanAreaView::areaChosen, this,
            [this](const QRectF& area) { runGuarded([this, area] { showArea(area); }); });
    // This also fires while showDevice() clears and refills the box. During the clearing
    // optionsRead_ is false and showSize() does nothing; the sizes shown during the filling are
    // replaced by the showArea() call that follows.
    connect(cmbResolution_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { runGuarded([this] { showSize(); }); });

    // The scanner of the last scan, else the first.
    int row = 0;
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].name == kept_.device) row = int(i);
    // The row is set before the list's signal is connected, so the first scanner is read once, by
    // the direct call below, and not a second time through the signal.
    lstScanners_->setCurrentRow(row);
    showDevice(row);
    connect(lstScanners_, &QListWidget::currentRowChanged, this,
            [this](int row) { runGuarded([this, row] { showDevice(row); }); });
}

const ScannerDevice& ScanSettingsDialog::chosen() const {
    // No current row (-1) counts as the first scanner; with an empty list at() throws
    // std::out_of_range.
    return devices_.at(size_t(std::max(0, lstScanners_->currentRow())));
}

ScanSettings ScanSettingsDialog::settings() const {
    ScanSettings s;
    // An empty box has no data and toInt() then gives 0, which reads as Colour here and as the
    // device's own resolution below.
    s.type = PictureType(cmbType_->currentData().toInt());
    s.resolution = cmbResolution_->currentData().toInt();
    s.area = areaView_->area();
    return s;
}

ScanChoices ScanSettingsDialog::choices() const {
    // The preview goes along so that a later dialog can show it again under the kept area.
    return {chosen().name, settings(), areaView_->preview()};
}

template <class Call>
auto ScanSettingsDialog::askScanner(Call&& call) {
    // From here until the guard runs, closeEvent() puts off closing, because the call still uses
    // this dialog.
    askingScanner_ = true;
    // The guard also runs when the call throws, so a failed call cannot leave the window
    // impossible to close. askingScanner_ is cleared before reject(), and the exchange resets the
    // request so that it cannot close a later call's window.
    const auto closeIfAsked = qScopeGuard([this] {
        askingScanner_ = false;
        if (std::exchange(closeAsked_, false)) reject();
    });
    return call();
}

void ScanSettingsDialog::closeEvent(QCloseEvent* event) {
    if (!askingScanner_) {
        QDialog::closeEvent(event);
        return;
    }
    // A close can arrive in mid-call when the call handles events. It is noted in closeAsked_, and
    // askScanner() carries it out once the call returns.
    event->ignore();
    // Further clicks on the close button change nothing: the stop is asked for once a call.
    if (std::exchange(closeAsked_, true)) return;
    if (services_.stop) services_.stop();
}

void ScanSettingsDialog::showDevice(int row) {
    // Everything is emptied and disabled before the scanner is asked, so an error or a cancel
    // below can simply return and leave nothing of the previous scanner to scan with.
    optionsRead_ = false;
    cmbType_->clear();
    cmbResolution_->clear();
    areaView_->setPreview(QImage());
    for (QWidget* control : std::initializer_list<QWidget*>{cmbType_, cmbResolution_, btnPreview_,
                                                            btnWholePage_, areaView_, btnOK_})
        control->setEnabled(false);
    lblSize_->clear();
    if (row < 0 || size_t(row) >= devices_.size()) return;
    std::optional<ScannerOptions> read;
    try {
        read = askScanner([&] { return services_.readOptions(this, devices_[size_t(row)]); });
    } catch (const std::runtime_error& error) {
        ui().showMessage(QString::fromStdString(error.what()));
        return;
    }
    if (!read) return;  // cancelled: nothing to say, nothing to choose
    // Replaced only after a successful read, which is why the other methods test optionsRead_
    // first.
    options_ = *read;
    optionsRead_ = true;
    // The last scan's choices for its own scanner, the scanner's defaults for another.
    const bool sameDevice = devices_[size_t(row)].name == kept_.device;
    // For another scanner this is a colour scan of the whole page with resolution 0, which leads
    // to the scanner's default below.
    const ScanSettings start = sameDevice ? kept_.settings : ScanSettings();
    for (PictureType type : options_.types) {
        cmbType_->addItem(pictureTypeName(type), int(type));
        // The box selects its first entry by itself, so a type this scanner lacks leaves the first
        // one offered chosen.
        if (type == start.type) cmbType_->setCurrentIndex(cmbType_->count() - 1);
    }
    const int resolution =
        sameDevice && start.resolution > 0 ? start.resolution : options_.defaultResolution;
    for (int value : options_.resolutions) {
        cmbResolution_->addItem(QStringLiteral("%1 dpi").arg(value), value);
        // A kept resolution that is no longer in the list likewise leaves the first, lowest entry
        // selected.
        if (value == resolution) cmbResolution_->setCurrentIndex(cmbResolution_->count() - 1);
    }
    // The 0 behind this entry is what ScanSettings takes as "as the device stands".
    if (options_.resolutions.empty()) cmbResolution_->addItem(QStringLiteral("As set"), 0);
    if (sameDevice && options_.areaSelectable) areaView_->setPreview(kept_.preview);
    // Comes after both boxes are filled, since it ends in showSize(), which reads the resolution
    // from its box. A kept part is dropped where the scanner can only take the whole page.
    showArea(options_.areaSelectable ? start.area : QRectF(0, 0, 1, 1));
    cmbType_->setEnabled(!options_.types.empty());
    // A single resolution is shown but leaves nothing to choose.
    cmbResolution_->setEnabled(options_.resolutions.size() > 1);
    for (QWidget* control : std::initializer_list<QWidget*>{btnPreview_, btnWholePage_, areaView_})
        control->setEnabled(options_.areaSelectable);
    btnOK_->setEnabled(!options_.types.empty());
}

void ScanSettingsDialog::showArea(const QRectF& area) {
    areaView_->setArea(area);
    if (!options_.areaSelectable) {
        lblArea_->setText(QStringLiteral("Whole page (the scanner's own)"));
    } else if (area == QRectF(0, 0, 1, 1)) {
        lblArea_->setText(QStringLiteral("Whole page"));
    } else {
        // An area 0.5 wide and 0.333 high reads "50 % x 33 %".
        lblArea_->setText(QStringLiteral("Part of the page: %1 % x %2 %")
                              .arg(qRound(area.width() * 100))
                              .arg(qRound(area.height() * 100)));
    }
    showSize();
}

void ScanSettingsDialog::showSize() {
    if (!optionsRead_) return;
    const QSize size = expectedScanSize(options_, settings());
    // Widened before multiplying, because each side can be as large as an int holds. A page of 210
    // x 297 mm at 300 dpi gives 2480 x 3507, shown with "(8.7 million)"; at 75 dpi it is 620 x 876
    // and stays on one line.
    const int64_t pixels = int64_t(size.width()) * size.height();
    if (size.isEmpty())
        lblSize_->setText(QStringLiteral("Not known before the scan"));
    else if (pixels < 1'000'000)
        lblSize_->setText(QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height()));
    else
        lblSize_->setText(QStringLiteral("%1 x %2 pixels\n(%3 million)")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(QString::number(double(pixels) / 1e6, 'f', 1)));
}

void ScanSettingsDialog::btnPreview_Pressed() {
    if (!optionsRead_ || !options_.areaSelectable) return;
    // The area keeps its default of the whole page whatever part is chosen now, because the view's
    // fractions are measured on the full page.
    ScanSettings quick;
    quick.type = options_.types.front();
    quick.resolution = previewResolution(options_.resolutions);
    quick.preview = true;
    QImage preview;
    try {
        preview = askScanner([&] { return services_.preview(this, chosen(), quick); });
    } catch (const std::runtime_error& error) {
        ui().showMessage(QString::fromStdString(error.what()));
        return;
    }
    // A cancelled or failed preview leaves the earlier one in place. The chosen part stays as it
    // is in either case and is drawn over the new picture.
    if (!preview.isNull()) areaView_->setPreview(preview);  // null: cancelled
}

void ScanSettingsDialog::btnOK_Pressed() {
    if (!optionsRead_) return;
    // Refused here, before the device is even started; the choices stay to change.
    const QSize size = expectedScanSize(options_, settings());
    // A size that is not known gives no refusal here, so such a scan goes ahead.
    const QString refusal = scanSizeRefusal(size.width(), size.height());
    if (!refusal.isEmpty()) {
        ui().showMessage(refusal);
        return;
    }
    accept();
}
