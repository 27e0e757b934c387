#pragma once

#include <QDialog>
#include <QString>

#include "app/AnchoredControls.h"
#include "stego/StegoWindowLayout.h"

class QPushButton;

// What the hiding window hands back to its command.
struct HiddenMessageRequest {
    QString message;
    QString password;  // empty: not keyed
};

// Encrypt A Message: the modal window in which the user types an optional
// password and the message to hide in the current picture. OK refuses an empty
// message and one the current picture cannot take (the window stays open with
// both fields as typed); otherwise it hands both texts back and reports OK.
// Cancel and Esc report 0. The window is destroyed when it closes, so every
// command starts with empty fields.
class winEncryptSteganography : public QDialog {
    Q_OBJECT
public:
    winEncryptSteganography();

    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QLabel* lblPassword() const { return fields_.lblPassword; }
    QLineEdit* txtPassword() const { return fields_.txtPassword; }
    QLabel* lblMessage() const { return fields_.lblMessage; }
    QPlainTextEdit* txtMessage() const { return fields_.txtMessage; }

    // Titles the window after the main window's base title.
    void Event_Opening();
    bool designVisible() const { return false; }  // shown modally by the command

    void btnOK_Pressed();
    void btnCancel_Pressed();
    void reject() override;  // Esc counts as Cancel

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AnchoredControls anchors_;
    StegoFields fields_;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
