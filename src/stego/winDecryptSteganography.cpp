/*
 * Reads the hidden message when Decrypt is pressed, shows the text or the reason there is none,
 * and copies the area's message on request. Picture and password are fetched anew at each press,
 * so a changed picture or password counts from the next press on. The window can be closed while a
 * read runs, so the handler checks that it is still the open instance before it touches its fields
 * again.
 */
#include "stego/winDecryptSteganography.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <variant>

#include "app/DefaultInstance.h"
#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "app/WorkingStatus.h"
#include "dialogs/common/BevelButton.h"
#include "info/WindowPlacement.h"
#include "stego/HiddenMessage.h"
#include "stego/MessageDisplay.h"

winDecryptSteganography::winDecryptSteganography() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winDecryptSteganography"));
    setWindowTitle(QStringLiteral("Vexlo Image Editor - Decrypt a Message (Steganography)"));
    // The area starts at 102 to clear the second button, which ends at 55 + 29 = 84.
    fields_ = buildStegoFields(*this, anchors_, 70, 102);

    using Edge = AnchoredControls::Edge;
    btnDecrypt_ = makeBevelButton(this, QStringLiteral("Decrypt"), QColor(0x80, 0xFF, 0x80), {});
    btnDecrypt_->setObjectName(QStringLiteral("btnDecrypt"));
    anchors_.add(btnDecrypt_, {598, 14, 132, 29}, Edge::Right | Edge::Top);
    btnCopy_ = makeBevelButton(this, QStringLiteral("Copy Message"), QColor(0xFF, 0xFF, 0x80), {});
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    anchors_.add(btnCopy_, {598, 55, 132, 29}, Edge::Right | Edge::Top);
    // Having the window as context drops the connection when it is destroyed. The handler runs
    // inside runGuarded because an exception must not travel through Qt's event delivery.
    connect(btnDecrypt_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnDecrypt_Pressed(); }); });
    connect(btnCopy_, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnCopy_Pressed(); }); });
}

void winDecryptSteganography::Event_Opening() {
    setWindowTitle(viewerHost().titleBase() +
                   QStringLiteral(" - Decrypt a Message (Steganography)"));
    placeOverMainWindow(*this);
}

void winDecryptSteganography::btnDecrypt_Pressed() {
    // A QImage copy shares its pixels and keeps them alive, even if the main window takes another
    // picture during the read.
    const QImage picture = viewerHost().picture();  // the picture of this moment
    if (picture.isNull()) {
        ui().showMessage(QStringLiteral("No input image provided."));
        return;
    }
    // A long message takes a while to read: the main window shows it working.
    const stego::ExtractedText result =
        runWhileWorking(*viewerHost().workingStatus(),
                        [&picture, password = fields_.txtPassword->text()](WorkProgress&) {
                            // The password was copied when the lambda was made, so typing during
                            // the read does not affect it.
                            return stego::ExtractTextFromImage(picture, password);
                        });
    // Closed during the read: it closed as the read ended, and shows nothing more.
    if (DefaultInstance<winDecryptSteganography>::existing() != this) return;
    // An empty text is not an error: it goes on to showMessage and clears the area.
    if (const auto* error = std::get_if<stego::StegoError>(&result)) {
        ui().showMessage(error->ErrorMessage);
        return;
    }
    stego::showMessage(*fields_.txtMessage, std::get<QString>(result));
}

void winDecryptSteganography::btnCopy_Pressed() {
    // messageText would not do here, as it keeps the display marks. A line of 4500 characters
    // without blanks is shown with two soft breaks of two characters each, 4504 in all;
    // shownMessage gives back the 4500.
    const QString text = stego::shownMessage(*fields_.txtMessage);
    if (text.isEmpty()) {
        ui().showMessage(QStringLiteral("There is not any text to copy."));
        return;
    }
    ui().setClipboardText(text);
}

void winDecryptSteganography::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No Qt layout manages the controls; without this call they would not follow the window.
    anchors_.relayout(event->size());
}
