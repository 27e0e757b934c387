/*
 * Turns typed data into a barcode and hands the picture to the host when the user accepts it.
 * Generate passes the options to the barcode library code and keeps the full-size result in
 * mypictBuffer_, the state on which the rest depends: showFitted draws a fitted copy of it, a
 * resize fits it again, and OK refuses to go on while it is null. OK stores the picture in the
 * host's parameter store and sets the modal result to 1, while cancelling goes through reject,
 * which sets it to 0.
 */
#include "barcodes/winBarcodeGenerator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "barcodes/BarcodeGenerator.h"
#include "barcodes/CaptionFit.h"
#include "dialogs/common/BevelButton.h"

namespace {

// The window size that the control rectangles in createControls are measured in. The symbology
// box, for example, ends at 302 + 290 = 592, 8 pixels short of the right edge.
constexpr QSize kDesignSize(600, 418);
// A zero-based row of the symbology box. Generate counts from 1, so this row reaches it as 51.
constexpr int kDesignRow = 50;  // "Interleaved 2 of 5"

// Design sizes are in pixels, as the layout's positions are.
QFont designFont(bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

}  // namespace

winBarcodeGenerator::winBarcodeGenerator()
    : QDialog(&viewerHost().hostWidget()), anchors_(kDesignSize) {
    // Ending the dialog also deletes it, by accept as well as by reject, so nothing in it can be
    // read by the caller afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winBarcodeGenerator"));
    // Minimised, the modal window takes the program's other windows with it,
    // and they come back together (ModalWindowGuard).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - Barcode Generator"));
    setModal(true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignSize);
    createControls();
}

void winBarcodeGenerator::createControls() {
    using E = AnchoredControls::Edge;
    const int rightBottom = E::Right | E::Bottom;
    auto label = [this](const QString& name, const QString& text) {
        auto* control = new QLabel(text, this);
        control->setObjectName(name);
        control->setFont(designFont(true));
        control->setAlignment(Qt::AlignCenter);
        return control;
    };
    auto pushButton = [this](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setFont(designFont(true));
        // Focus comes by mouse only, which keeps these buttons out of the Tab order. Push buttons
        // in a dialog are auto-default unless told otherwise, so the next line stops Enter from
        // pressing one of them.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAutoDefault(false);
        return button;
    };
    auto bevelButton = [this](const QString& name, const QString& caption, const QColor& colour) {
        // The rectangle is left empty because anchors_ places the button when createControls lays
        // everything out.
        QPushButton* button = makeBevelButton(this, caption, colour, QRect());
        button->setObjectName(name);
        button->setFont(designFont(true));
        button->setFocusPolicy(Qt::ClickFocus);
        return button;
    };
    auto checkBox = [this](const QString& name, const QString& caption, bool checked) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setFont(designFont(true));
        box->setChecked(checked);
        box->setFocusPolicy(Qt::ClickFocus);
        return box;
    };

    lblData_ = label(QStringLiteral("lblData"), QStringLiteral("Data to Encode"));
    anchors_.add(lblData_, {0, 189, 274, 20}, E::Left | E::Right | E::Bottom);
    txtData_ = new QPlainTextEdit(this);
    txtData_->setObjectName(QStringLiteral("txtData"));
    txtData_->setFont(designFont(false));
    txtData_->setTabChangesFocus(true);
    txtData_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtData_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtData_->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background-color: white; color: black; }"));
    anchors_.add(txtData_, {0, 211, 290, 206}, E::Left | E::Top | E::Right | E::Bottom);
    imgBarcode_ = new QLabel(this);
    imgBarcode_->setObjectName(QStringLiteral("imgBarcode"));
    imgBarcode_->setAlignment(Qt::AlignCenter);
    imgBarcode_->setMinimumSize(1, 1);  // the fitted picture must not hold the window open
    anchors_.add(imgBarcode_, {0, 0, 600, 187}, E::Left | E::Top | E::Right | E::Bottom);

    btnClearAll_ = pushButton(QStringLiteral("btnClearAll"), QStringLiteral("Clear All"));
    anchors_.add(btnClearAll_, {302, 368, 92, 22}, rightBottom);
    btnClearBarcode_ =
        pushButton(QStringLiteral("btnClearBarcode"), QStringLiteral("Clear Barcode"));
    anchors_.add(btnClearBarcode_, {302, 334, 92, 22}, rightBottom);
    btnClearData_ = pushButton(QStringLiteral("btnClearData"), QStringLiteral("Clear Data"));
    anchors_.add(btnClearData_, {302, 300, 92, 22}, rightBottom);
    lblSymbology_ = label(QStringLiteral("lblSymbology"), QStringLiteral("Symbology "));
    anchors_.add(lblSymbology_, {302, 208, 290, 20}, rightBottom);
    btnGenerate_ =
        bevelButton(QStringLiteral("btnGenerate"), QStringLiteral("Generate"), QColor(0, 255, 0));
    // Overrides the click-only focus set by bevelButton, so that Tab can reach Generate. The tab
    // order set further down relies on it.
    btnGenerate_->setFocusPolicy(Qt::StrongFocus);
    anchors_.add(btnGenerate_, {414, 300, 170, 56}, rightBottom);
    ckbShowLabel_ = checkBox(QStringLiteral("ckbShowLabel"), QStringLiteral("Show Text"), true);
    anchors_.add(ckbShowLabel_, {302, 268, 100, 20}, rightBottom);
    ckbRotate90_ = checkBox(QStringLiteral("ckbRotate90"), QStringLiteral("Rotate 90°"), false);
    anchors_.add(ckbRotate90_, {400, 268, 86, 20}, rightBottom);
    ckbWhiteSpace_ = checkBox(QStringLiteral("ckbWhiteSpace"), QStringLiteral("White Space"), true);
    anchors_.add(ckbWhiteSpace_, {498, 268, 97, 20}, rightBottom);
    btnOK_ = bevelButton(QStringLiteral("btnOK"), QStringLiteral("OK"), QColor(128, 255, 128));
    anchors_.add(btnOK_, {524, 379, 60, 29}, rightBottom);
    btnCancel_ =
        bevelButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QColor(255, 128, 128));
    anchors_.add(btnCancel_, {448, 379, 60, 29}, rightBottom);
    cmbSymbology_ = new QComboBox(this);
    cmbSymbology_->setObjectName(QStringLiteral("cmbSymbology"));
    cmbSymbology_->setFont(designFont(false));
    cmbSymbology_->setMaxVisibleItems(20);
    // Rows are added in the order of the symbology table, which ties a row to its symbology: row +
    // 1 is the index passed to Generate. Sorting or filtering this box would break that link.
    for (const barcodes::GeneratorSymbology& row : barcodes::generatorSymbologies())
        cmbSymbology_->addItem(QString::fromUtf8(row.name));
    // Has to follow the filling, since an empty box has no such row to select.
    cmbSymbology_->setCurrentIndex(kDesignRow);
    anchors_.add(cmbSymbology_, {302, 234, 290, 22}, rightBottom);
    // Gives the controls their design widths, which the caption fitting below measures against.
    anchors_.relayout(size());
    // Captions too wide for their design width in this font are set smaller, the
    // same size across each group.
    fitCaptionFonts({btnClearAll_, btnClearBarcode_, btnClearData_});
    fitCaptionFonts({ckbShowLabel_, ckbRotate90_, ckbWhiteSpace_});

    // Tab goes from the data to Generate and then to the symbology. The data box takes part only
    // because setTabChangesFocus stops it from inserting tab characters.
    setTabOrder(txtData_, btnGenerate_);
    setTabOrder(btnGenerate_, cmbSymbology_);

    // Connects a button to a member function. The member pointer is captured by value because the
    // lambda outlives this call, and runGuarded is used because Qt does not support exceptions
    // that leave a slot.
    auto bind = [this](QPushButton* button, void (winBarcodeGenerator::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
    };
    bind(btnClearAll_, &winBarcodeGenerator::btnClearAll_Pressed);
    bind(btnClearBarcode_, &winBarcodeGenerator::btnClearBarcode_Pressed);
    bind(btnClearData_, &winBarcodeGenerator::btnClearData_Pressed);
    bind(btnGenerate_, &winBarcodeGenerator::btnGenerate_Pressed);
    bind(btnOK_, &winBarcodeGenerator::btnOK_Pressed);
    bind(btnCancel_, &winBarcodeGenerator::btnCancel_Pressed);
}

void winBarcodeGenerator::Event_Opening() {
    setWindowTitle(viewerHost().titleBase() + QStringLiteral(" - Barcode Generator"));
    // Returns the choice to the design row at each opening; the data and the check boxes are left
    // as they are.
    cmbSymbology_->setCurrentIndex(kDesignRow);
}

void winBarcodeGenerator::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Guarded like the button handlers, since a resize can also fit the picture again and so do
    // more than move controls.
    runGuarded([this] { Event_Resized(); });
}

void winBarcodeGenerator::Event_Resized() {
    // The layout must come first: showFitted reads the size of imgBarcode_, which would otherwise
    // still be that of the window before the resize.
    anchors_.relayout(size());
    if (!mypictBuffer_.isNull()) showFitted();
}

void winBarcodeGenerator::showFitted() {
    // Fits from the full-size buffer each time, never from the pixmap on view, so shrinking and
    // then enlarging the window loses no detail. A null result clears the view.
    const QImage fitted = barcodes::fitBarcode(mypictBuffer_, imgBarcode_->size());
    imgBarcode_->setPixmap(fitted.isNull() ? QPixmap() : QPixmap::fromImage(fitted));
}

void winBarcodeGenerator::btnGenerate_Pressed() {
    const bool showText = ckbShowLabel_->isChecked();
    const int row = cmbSymbology_->currentIndex();
    const QString data = txtData_->toPlainText();
    // Combo rows start at 0 and symbology indices at 1, so row 50 is sent as 51.
    Generate(showText, row + 1, data, ckbRotate90_->isChecked(), ckbWhiteSpace_->isChecked());
}

void winBarcodeGenerator::Generate(bool showText, int symbologyIndex, const QString& data,
                                   bool rotate90, bool whiteSpace) {
    // The braces fill the request by position. Three of the values are bool, so a swap among them
    // would still compile; keep them in the order of the struct's fields.
    const barcodes::BarcodeOutcome outcome =
        barcodes::generateBarcode({showText, symbologyIndex, data, rotate90, whiteSpace});
    // Checked before the buffer is assigned, so after a failure the previous barcode remains both
    // on view and ready for OK.
    if (outcome.picture.isNull()) {
        ui().showMessage(outcome.message);
        return;
    }
    mypictBuffer_ = outcome.picture;
    showFitted();
}

void winBarcodeGenerator::btnOK_Pressed() {
    // Returning without accept keeps the dialog open, so the user can generate a barcode and press
    // OK again.
    if (mypictBuffer_.isNull()) {
        ui().showMessage(QStringLiteral("You need to generate a barcode first."));
        return;
    }
    ViewerHost& host = viewerHost();
    // The picture has to leave through the parameter store before accept, because the dialog is
    // deleted once it ends. The buffer is handed over, not the fitted copy, so the barcode keeps
    // its own size.
    host.parameters().get<GeneratedBarcode>().picture = mypictBuffer_;
    host.setModalResult(1);
    accept();
}

void winBarcodeGenerator::btnCancel_Pressed() {
    reject();
}

void winBarcodeGenerator::reject() {
    // Set here and not in btnCancel_Pressed, so that Esc and the close box, which also arrive at
    // reject, report the same result. accept does not pass through here, so the 1 set by OK is
    // kept.
    viewerHost().setModalResult(0);
    QDialog::reject();
}

void winBarcodeGenerator::btnClearAll_Pressed() {
    // Clears the barcode and the data only; the symbology and the three options keep their
    // settings.
    btnClearBarcode_Pressed();
    btnClearData_Pressed();
}

void winBarcodeGenerator::btnClearBarcode_Pressed() {
    imgBarcode_->setPixmap(QPixmap());
    // Clearing the view alone would not be enough: the next resize would draw the buffer again,
    // and OK would still hand it over.
    mypictBuffer_ = QImage();
}

void winBarcodeGenerator::btnClearData_Pressed() {
    // A barcode already generated from this data stays on view and can still be accepted.
    txtData_->clear();
}
