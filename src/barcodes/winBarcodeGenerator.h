#pragma once

#include <QDialog>
#include <QImage>

#include "app/AnchoredControls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the generator's OK hands to the Generate Barcode command (through the
// parameter store): the barcode at its own size.
struct GeneratedBarcode {
    QImage picture;
};

// Image Info Tools > Generate Barcode: a modal window in which the user types
// data, picks one of 96 symbologies and three options, generates the barcode
// (shown fitted to the view) and hands it over with OK.
class winBarcodeGenerator : public QDialog {
    Q_OBJECT
public:
    winBarcodeGenerator();

    QLabel* lblData() const { return lblData_; }
    QPlainTextEdit* txtData() const { return txtData_; }
    QLabel* imgBarcode() const { return imgBarcode_; }
    QPushButton* btnClearAll() const { return btnClearAll_; }
    QPushButton* btnClearBarcode() const { return btnClearBarcode_; }
    QPushButton* btnClearData() const { return btnClearData_; }
    QLabel* lblSymbology() const { return lblSymbology_; }
    QPushButton* btnGenerate() const { return btnGenerate_; }
    QCheckBox* ckbShowLabel() const { return ckbShowLabel_; }
    QCheckBox* ckbRotate90() const { return ckbRotate90_; }
    QCheckBox* ckbWhiteSpace() const { return ckbWhiteSpace_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QComboBox* cmbSymbology() const { return cmbSymbology_; }

    // The last barcode generated, at its own size; null when there is none.
    const QImage& mypictBuffer() const { return mypictBuffer_; }

    void Event_Opening();
    void Event_Resized();
    void btnGenerate_Pressed();
    // Encodes `data` with the symbology of row `symbologyIndex` - 1; a message
    // and nothing changed when that fails.
    void Generate(bool showText, int symbologyIndex, const QString& data, bool rotate90,
                  bool whiteSpace);
    void btnOK_Pressed();
    void btnCancel_Pressed();
    void btnClearAll_Pressed();
    void btnClearBarcode_Pressed();
    void btnClearData_Pressed();

    // Esc and the close box end the dialog as Cancel does.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void showFitted();

    AnchoredControls anchors_;
    QImage mypictBuffer_;

    QLabel* lblData_ = nullptr;
    QPlainTextEdit* txtData_ = nullptr;
    QLabel* imgBarcode_ = nullptr;
    QPushButton* btnClearAll_ = nullptr;
    QPushButton* btnClearBarcode_ = nullptr;
    QPushButton* btnClearData_ = nullptr;
    QLabel* lblSymbology_ = nullptr;
    QPushButton* btnGenerate_ = nullptr;
    QCheckBox* ckbShowLabel_ = nullptr;
    QCheckBox* ckbRotate90_ = nullptr;
    QCheckBox* ckbWhiteSpace_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QComboBox* cmbSymbology_ = nullptr;
};
