#pragma once

#include <QWidget>

#include "app/AnchoredControls.h"
#include "stego/StegoWindowLayout.h"

class QPushButton;

// Decrypt A Message: the modeless window that reads the message hidden in the
// main window's current picture of the moment, with the typed password, and
// copies it to the clipboard. It keeps no picture and changes nothing in the
// main window. A closed window is destroyed; the next one starts empty.
class winDecryptSteganography : public QWidget {
    Q_OBJECT
public:
    winDecryptSteganography();

    QPushButton* btnDecrypt() const { return btnDecrypt_; }
    QPushButton* btnCopy() const { return btnCopy_; }
    QLabel* lblPassword() const { return fields_.lblPassword; }
    QLineEdit* txtPassword() const { return fields_.txtPassword; }
    QLabel* lblMessage() const { return fields_.lblMessage; }
    QPlainTextEdit* txtMessage() const { return fields_.txtMessage; }

    // Titles the window after the main window's base title.
    void Event_Opening();
    bool designVisible() const { return true; }

    // Shows the message read, byte for byte (MessageDisplay.h), or the reader's
    // reason in a message box (the area then keeps what it showed).
    void btnDecrypt_Pressed();
    // Puts the area's message, as it is now, on the clipboard.
    void btnCopy_Pressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AnchoredControls anchors_;
    StegoFields fields_;
    QPushButton* btnDecrypt_ = nullptr;
    QPushButton* btnCopy_ = nullptr;
};
