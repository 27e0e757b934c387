/*
 * Collects a message and an optional password, checks the message against the current picture and
 * leaves both texts in the parameter store, where the command that opened the window picks them
 * up. The hiding itself happens in that command, after the window has closed. Each way out sets
 * the host's modal result before the dialog closes: 1 from OK, 0 from reject, which Cancel and Esc
 * share.
 */
#include "stego/winEncryptSteganography.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "app/ExceptionGuard.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "dialogs/common/BevelButton.h"
#include "info/WindowPlacement.h"
#include "stego/HiddenMessage.h"

winEncryptSteganography::winEncryptSteganography() : QDialog(&viewerHost().hostWidget()) {
    // The fields go with the window, so their texts must be handed over before it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winEncryptSteganography"));
    // No close box: OK and Cancel are the ways out (Esc counts as Cancel).
    // Minimised, the modal window takes the program's other windows with it,
    // and they come back together (ModalWindowGuard).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(QStringLiteral("Vexlo Image Editor - Encrypt a Message (Steganography)"));
    setModal(true);
    // Both buttons sit in one row ending at 20 + 29 = 49, so caption and area start higher than in
    // the reading window.
    fields_ = buildStegoFields(*this, anchors_, 61, 91);

    using Edge = AnchoredControls::Edge;
    btnOK_ = makeBevelButton(this, QStringLiteral("OK"), QColor(0x80, 0xFF, 0x80), {});
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    // The right edge, 670 + 60 = 730, lines up with the message area's, 20 + 710.
    anchors_.add(btnOK_, {670, 20, 60, 29}, Edge::Right | Edge::Top);
    btnCancel_ = makeBevelButton(this, QStringLiteral("Cancel"), QColor(0xFF, 0x80, 0x80), {});
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    anchors_.add(btnCancel_, {598, 20, 60, 29}, Edge::Right | Edge::Top);
    connect(btnOK_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnOK_Pressed(); }); });
    connect(btnCancel_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnCancel_Pressed(); }); });
    fields_.txtPassword->setFocus();
}

void winEncryptSteganography::Event_Opening() {
    setWindowTitle(viewerHost().titleBase() +
                   QStringLiteral(" - Encrypt a Message (Steganography)"));
    placeOverMainWindow(*this);
}

void winEncryptSteganography::btnOK_Pressed() {
    // shownMessage would be wrong for typed text: it would turn a typed U+21B5 into a carriage
    // return, and RefusalToHide would no longer see a character the format cannot hold.
    const QString message = messageText(*fields_.txtMessage);
    if (message.isEmpty()) {
        ui().showMessage(QStringLiteral("You do not have a message to encrypt."));
        return;
    }
    ViewerHost& host = viewerHost();
    // Refused here, while the user can still shorten or change the message; the
    // picture is not touched.
    const QString refusal = stego::RefusalToHide(host.picture(), message);
    // A 100 x 100 picture has room for 30000 bits, so it takes up to (30000 - 40) / 8 = 3745
    // characters; one more is refused.
    if (!refusal.isEmpty()) {
        ui().showMessage(refusal);
        return;
    }
    // Replaces both texts together, so no password from an earlier request can stay behind.
    host.parameters().get<HiddenMessageRequest>() = {message, fields_.txtPassword->text()};
    host.setModalResult(1);
    accept();
}

void winEncryptSteganography::btnCancel_Pressed() {
    // Goes through the override below, which sets the result; QDialog::reject called directly
    // would skip that.
    reject();
}

void winEncryptSteganography::reject() {
    // QDialog also calls this virtual for Esc and when a visible dialog is asked to close, so the
    // 0 is set on those paths too.
    viewerHost().setModalResult(0);
    QDialog::reject();
}

void winEncryptSteganography::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    anchors_.relayout(event->size());
}
