#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

// Help > Barcode Symbologies: a fixed-size, modeless window whose read-only
// text lists the symbologies the reader can read and the generator can write.
// "OK" closes and destroys it; the next request builds a fresh one.
class winHelpBarInfo : public QWidget {
    Q_OBJECT
public:
    winHelpBarInfo();

    QPushButton* btnOK() const { return btnOK_; }
    QTextEdit* txtBarcodeSymbologies() const { return txtBarcodeSymbologies_; }

    // Titles the window after the main window's base title.
    void Event_Opening();
    bool designVisible() const { return true; }

private:
    void btnOK_Pressed();

    QPushButton* btnOK_ = nullptr;
    QTextEdit* txtBarcodeSymbologies_ = nullptr;
};
