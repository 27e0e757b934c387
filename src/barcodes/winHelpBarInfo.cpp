/*
 * Shows a read-only help text on barcode symbologies in a window of fixed size. The constructor
 * builds the whole window, text included; Event_Opening then takes the title from the host and
 * places the window over the main one, and OK closes and so deletes it.
 */
#include "barcodes/winHelpBarInfo.h"

#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include "app/ViewerHost.h"
#include "barcodes/BarcodeSymbologyText.h"
#include "info/WindowPlacement.h"

namespace {

constexpr int kFontPointSize = 12;

}  // namespace

winHelpBarInfo::winHelpBarInfo()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winHelpBarInfo"));
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - Barcode Symbology"));
    // The fixed size lets the controls use plain coordinates with no resize handling: the text
    // ends at 1 + 551 = 552 and the button spans 561 to 590 of the 600.
    setFixedSize(870, 600);

    QFont font = this->font();
    font.setPointSize(kFontPointSize);

    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setGeometry(790, 561, 60, 29);
    QFont bold = font;
    bold.setBold(true);
    btnOK_->setFont(bold);
    btnOK_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #80FF80; color: #000000; border: 1px solid #4CA64C;"
        " border-radius: 3px; }"
        "QPushButton:pressed { background-color: #66CC66; }"));
    btnOK_->setFocusPolicy(Qt::ClickFocus);  // reachable by mouse, never by Tab
    connect(btnOK_, &QPushButton::clicked, this, [this] { btnOK_Pressed(); });

    txtBarcodeSymbologies_ = new QTextEdit(this);
    txtBarcodeSymbologies_->setObjectName(QStringLiteral("txtBarcodeSymbologies"));
    txtBarcodeSymbologies_->setGeometry(0, 1, 870, 551);
    txtBarcodeSymbologies_->setFont(font);
    txtBarcodeSymbologies_->setReadOnly(true);
    txtBarcodeSymbologies_->setAcceptRichText(false);
    txtBarcodeSymbologies_->setTabChangesFocus(true);
    txtBarcodeSymbologies_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtBarcodeSymbologies_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtBarcodeSymbologies_->setStyleSheet(
        QStringLiteral("QTextEdit { background-color: #FFFFFF; color: #000000; }"));
    // Fills the edit's own document directly, after the font is set and before the cursor is moved
    // to the start.
    applyBarcodeSymbologyText(*txtBarcodeSymbologies_->document(), buildBarcodeSymbologyText());
    txtBarcodeSymbologies_->moveCursor(QTextCursor::Start);  // open at the top
}

void winHelpBarInfo::Event_Opening() {
    setWindowTitle(viewerHost().titleBase() + QStringLiteral(" - Barcode Symbology"));
    placeOverMainWindow(*this);
}

void winHelpBarInfo::btnOK_Pressed() {
    // Destroys the window too, by a deferred delete, so returning from the button's click is still
    // valid.
    close();
}
