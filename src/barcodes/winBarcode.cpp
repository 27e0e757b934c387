/*
 * Searches the host's current picture for barcodes once, when the window opens, and lets the user
 * step through what was found. Event_Opening keeps the picture in m_Image, runs the search under
 * the host's working status, moves the findings into results_ and adds one row for each. Each row
 * carries its index in results_, so selecting it leads through the selection handler to
 * showResult, which fills the text box, the symbology label and the canvas. The copy buttons read
 * those controls back, not results_, so the clipboard gets what is on view.
 */
#include "barcodes/winBarcode.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <utility>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "app/WorkingIndicator.h"
#include "app/WorkingStatus.h"
#include "barcodes/CaptionFit.h"
#include "dialogs/common/PreviewDialogBase.h"
#include "info/WindowPlacement.h"

namespace {

// The window size that the control rectangles below are measured in. The canvas, for example, ends
// at 10 + 579 = 589 across and the list starts at 601, ending at 826, 10 pixels short of the 836.
constexpr QSize kDesignSize(836, 688);

// Design sizes are in pixels, as the layout's positions are.
QFont systemFont(int pixelSize, bool bold) {
    // A size of zero or less keeps the application font's own size, since setPixelSize accepts
    // only positive values.
    QFont font = QApplication::font();
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPushButton* colouredButton(QWidget* parent, const QString& name, const QString& caption,
                            const QColor& background) {
    // The parent owns the button. Its name becomes the object name, and the colour goes into the
    // style sheet as hexadecimal, so QColor(128, 255, 128) gives #80ff80.
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(systemFont(12, true));
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; "
                                         "border: 1px solid #707070; border-radius: 3px; }"
                                         "QPushButton:pressed { border-style: inset; }")
                              .arg(background.name()));
    return button;
}

}  // namespace

void BarcodePictureView::setPicture(const QImage& picture) {
    picture_ = picture;
    // shownPicture tells whether its reduced copy is current by size alone. Without this reset, a
    // new picture that reduces to the same size as the last would still show the old one, as
    // happens when another result's outline is selected.
    reduced_ = QImage();
    update();
}

// Works out the fitted size at each call, but scales only when that size differs from the cached
// copy's, so repeated paints at one size cost no scaling. A picture that already fits is returned
// as it is and leaves the cache alone. The cache is mutable because this method is const.
QImage BarcodePictureView::shownPicture() const {
    if (picture_.isNull()) return picture_;
    const QSize shown = PreviewDialogBase::fitToCanvas(picture_.size(), size());
    if (shown == picture_.size()) return picture_;
    if (reduced_.size() != shown)
        reduced_ = picture_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return reduced_;
}

void BarcodePictureView::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, shownPicture());
}

QImage outlinedPicture(const QImage& picture, const barcodes::DecoderResult& result) {
    // A copy is drawn on, so the caller's picture stays free of outlines. showResult passes
    // m_Image each time, and outlines would otherwise pile up as the user goes from row to row.
    QImage outlined = picture.copy();
    if (result.points.isEmpty() || outlined.isNull()) return outlined;
    QPainterPath path;
    path.moveTo(result.points.first());
    // The first point is already the start of the path, so the lines begin at index 1. With four
    // points this adds three sides, and closeSubpath adds the fourth, back to the start.
    for (qsizetype i = 1; i < result.points.size(); ++i) path.lineTo(result.points.at(i));
    path.closeSubpath();
    QPainter painter(&outlined);
    painter.setPen(QPen(QColor(255, 0, 0), 3));
    painter.drawPath(path);
    return outlined;
}

winBarcode::winBarcode() : QWidget(nullptr, Qt::Window), anchors_(kDesignSize) {
    // close() also destroys the window, through a deferred delete. Event_Opening can therefore
    // close the window and still return normally, but a pointer to it must not be kept after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winBarcode"));
    // Close box only, yet resizable by the frame.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - Read Barcodes"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // A resize before the window is shown changes size() at once but delays the resize event, so
    // createControls lays the controls out itself instead of waiting for resizeEvent.
    resize(kDesignSize);
    createControls();
}

void winBarcode::createControls() {
    using E = AnchoredControls::Edge;
    Canvas1_ = new BarcodePictureView(this);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    anchors_.add(Canvas1_, {10, 111, 579, 568}, E::Left | E::Top | E::Right | E::Bottom);

    lblData_ = new QLabel(QStringLiteral("Data read from the image:"), this);
    lblData_->setObjectName(QStringLiteral("lblData"));
    lblData_->setFont(systemFont(12, true));
    anchors_.add(lblData_, {10, 10, 182, 20}, E::Left | E::Top);

    txtResult_ = new QTextEdit(this);
    txtResult_->setObjectName(QStringLiteral("txtResult"));
    txtResult_->setReadOnly(true);
    txtResult_->setAcceptRichText(false);  // decoded data is shown as text, never as markup
    txtResult_->setTabChangesFocus(true);
    txtResult_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtResult_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtResult_->setStyleSheet(
        QStringLiteral("QTextEdit { background-color: white; color: black; }"));
    anchors_.add(txtResult_, {10, 39, 579, 60}, E::Left | E::Top);

    lblCodeType_ = new QLabel(this);
    lblCodeType_->setObjectName(QStringLiteral("lblCodeType"));
    lblCodeType_->setFont(systemFont(12, true));
    // Without this the label would guess the format from its content and could render text that
    // looks like markup.
    lblCodeType_->setTextFormat(Qt::PlainText);
    anchors_.add(lblCodeType_, {331, 10, 258, 20}, E::Left | E::Top);

    lstResults_ = new QTreeWidget(this);
    lstResults_->setObjectName(QStringLiteral("lstResults"));
    lstResults_->setFont(systemFont(12, true));
    lstResults_->setColumnCount(1);
    lstResults_->setHeaderLabels({QStringLiteral("Results Detected")});
    lstResults_->setRootIsDecorated(false);
    // At most one row can be selected, which is why lstResults_SelectionChanged looks only at the
    // first selected item.
    lstResults_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResults_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstResults_->setFocusPolicy(Qt::ClickFocus);
    anchors_.add(lstResults_, {601, 111, 225, 568}, E::Top | E::Right | E::Bottom);

    btnCopyBarcodeData_ =
        colouredButton(this, QStringLiteral("btnCopyBarcodeData"),
                       QStringLiteral("Copy data read to the clipboard"), QColor(128, 255, 128));
    anchors_.add(btnCopyBarcodeData_, {601, 52, 225, 30}, E::Left | E::Top);
    btnCopyBarcodeData1_ =
        colouredButton(this, QStringLiteral("btnCopyBarcodeData1"),
                       QStringLiteral("Copy data + symbology to clipboard"), QColor(128, 255, 255));
    anchors_.add(btnCopyBarcodeData1_, {601, 10, 225, 30}, E::Left | E::Top);
    // The buttons must have their real widths before their captions are fitted to them. Both are
    // passed together so that they end up with the same font size.
    anchors_.relayout(size());
    fitCaptionFonts({btnCopyBarcodeData_, btnCopyBarcodeData1_});

    // The handlers run inside runGuarded because Qt does not support exceptions that leave a slot.
    // Passing this as the context ends the connections with the window.
    connect(lstResults_, &QTreeWidget::itemSelectionChanged, this,
            [this] { runGuarded([this] { lstResults_SelectionChanged(); }); });
    connect(btnCopyBarcodeData_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnCopyBarcodeData_Pressed(); }); });
    connect(btnCopyBarcodeData1_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnCopyBarcodeData1_Pressed(); }); });
}

void winBarcode::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_.relayout(size());
}

void winBarcode::Event_Opening() {
    ViewerHost& host = viewerHost();
    setWindowTitle(host.titleBase() + QStringLiteral(" - Read Barcodes"));
    if (host.picture().isNull()) {
        close();
        return;
    }
    placeOverMainWindow(*this);
    // QImage shares its data until one side changes it, so this is cheap, and later edits to the
    // host's picture do not reach the outlines drawn here.
    m_Image = host.picture();
    lstResults_->clear();
    // The search may take long: the main window shows it working, with Cancel.
    QList<barcodes::DecoderResult> found;
    bool cancelled = false;
    {
        // The inner braces end the indicator's life as soon as the search returns, before the
        // window is closed or its rows are filled.
        WorkingIndicator working(host);
        cancelled = host.workingStatus()->run(
            [&found, picture = m_Image](WorkProgress& progress) {
                found = barcodes::detectBarcodes(picture, &progress.stopFlag());
            },
            true);
    }
    // The user wants no reader after all, however late the Cancel came, or
    // closed the main window meanwhile.
    if (cancelled || !stillOpen(host)) {
        close();
        return;
    }
    // This has to come before a row is selected, because the selection handler looks the result up
    // in results_.
    results_ = std::move(found);
    int number = 0;
    for (const barcodes::DecoderResult& result : results_) {
        // Only codes use up a number; a notice does not. Two codes followed by a notice give
        // "Result 1", "Result 2" and "Not everything could be read", with the indices 0, 1 and 2
        // stored in the rows.
        const QString label = result.isNotice ? QStringLiteral("Not everything could be read")
                                              : QStringLiteral("Result %1").arg(++number);
        auto* row = new QTreeWidgetItem(lstResults_, {label});
        // The list was cleared above and each result adds one row at the end, so a row's position
        // equals its result's index in results_.
        row->setData(0, Qt::UserRole, int(lstResults_->indexOfTopLevelItem(row)));
    }
    if (lstResults_->topLevelItemCount() > 0) {
        // Making the first row current also selects it, and the selection signal then shows its
        // result, so showResult is not called here.
        lstResults_->setCurrentItem(lstResults_->topLevelItem(0));
    } else {
        // Nothing found: the picture searched, and a line that says so.
        lblCodeType_->setText(noBarcodeText());
        Canvas1_->setPicture(m_Image);
    }
}

const QString& winBarcode::noBarcodeText() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QString text = QStringLiteral("No barcode was found.");
    return text;
}

void winBarcode::lstResults_SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = lstResults_->selectedItems();
    if (selected.isEmpty()) return;  // the last result stays shown
    const int index = selected.first()->data(0, Qt::UserRole).toInt();
    // Guards at(), which requires an index within the list.
    if (index < 0 || index >= results_.size()) return;
    showResult(results_.at(index));
}

// Puts one result on view. A valid result gives its text, its symbology line if there is one, and
// the outlined picture; an invalid one gives a fixed label, its error text and the picture without
// an outline.
void winBarcode::showResult(const barcodes::DecoderResult& result) {
    if (result.IsValid) {
        txtResult_->setPlainText(result.Text);
        if (const std::optional<QString> line = barcodes::symbologyLine(result.BarCodeFormat)) {
            lblCodeType_->setText(*line);
            // Format 0 replaces the text set just above with the error text, even though the
            // result counts as valid, so this line must stay after that one.
            if (result.BarCodeFormat == 0) txtResult_->setPlainText(result.ErrorText);
        }
    } else {
        lblCodeType_->setText(QStringLiteral("No code detected"));
        txtResult_->setPlainText(result.ErrorText);
    }
    Canvas1_->setPicture(result.IsValid ? outlinedPicture(m_Image, result) : m_Image);
}

void winBarcode::btnCopyBarcodeData_Pressed() {
    // Takes whatever the text box holds, which is the error text when the selected result could
    // not be read.
    ui().setClipboardText(txtResult_->toPlainText());
}

void winBarcode::btnCopyBarcodeData1_Pressed() {
    ui().setClipboardText(
        barcodes::dataAndSymbologyText(txtResult_->toPlainText(), lblCodeType_->text()));
}
