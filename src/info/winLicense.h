#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The program's licence terms, from Help > License Agreement or the About
// window. "OK" closes and destroys it; the next request builds a fresh one.
class winLicense : public QWidget {
    Q_OBJECT
public:
    winLicense();

    QPlainTextEdit* txtLicense() const { return txtLicense_; }
    QPushButton* btnOK() const { return btnOK_; }

    // Fills in the licence terms.
    void Event_Opening();
    bool designVisible() const { return true; }

    // The terms shipped with the program (the repository's LICENSE file).
    static QString licenseTerms();

private:
    void btnOK_Pressed();

    QPlainTextEdit* txtLicense_ = nullptr;
    QPushButton* btnOK_ = nullptr;
};
