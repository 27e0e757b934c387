/*
 * Shows a fixed-size dialog that lists the scanners by label, in the order of its own copy of the
 * devices, so that a list row doubles as an index into that copy. The OK button and a double click
 * both end in btnOK_Pressed, which records the row and accepts. Cancel rejects and records
 * nothing, so chosen() has a meaning only after acceptance.
 */
#include "acquire/ScannerChoice.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/ExceptionGuard.h"
#include "dialogs/common/BevelButton.h"

ScannerChoice::ScannerChoice(const std::vector<ScannerDevice>& devices, const QString& title,
                             QWidget* parent)
    : QDialog(parent), devices_(devices) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    setFixedSize(420, 260);
    auto* caption = new QLabel(QStringLiteral("Choose the scanner:"), this);
    caption->setGeometry(20, 12, 380, 20);
    lstScanners_ = new QListWidget(this);
    lstScanners_->setObjectName(QStringLiteral("lstScanners"));
    lstScanners_->setGeometry(20, 36, 380, 168);
    for (const ScannerDevice& device : devices_) lstScanners_->addItem(device.label);
    if (!devices_.empty()) lstScanners_->setCurrentRow(0);
    btnCancel_ = makeBevelButton(this, QStringLiteral("Cancel"), QColor(0xFF, 0x80, 0x80),
                                 {240, 216, 75, 29});
    btnOK_ =
        makeBevelButton(this, QStringLiteral("OK"), QColor(0x80, 0xFF, 0x80), {325, 216, 75, 29});
    btnOK_->setDefault(true);  // Enter takes the selected scanner
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnOK_Pressed(); }); });
    connect(lstScanners_, &QListWidget::itemDoubleClicked, this,
            [this] { runGuarded([this] { btnOK_Pressed(); }); });
    // Connected after the list and btnOK_ exist, since the handler uses the button; the selection
    // of row 0 above therefore does not run it.
    connect(lstScanners_, &QListWidget::currentRowChanged, this,
            [this](int row) { btnOK_->setEnabled(row >= 0); });
}

void ScannerChoice::btnOK_Pressed() {
    const int row = lstScanners_->currentRow();
    // The row is -1 when nothing is selected, as with an empty list; the dialog then stays open.
    if (row < 0 || size_t(row) >= devices_.size()) return;
    chosen_ = row;
    accept();
}
