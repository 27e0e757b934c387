#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include "app/AnchoredControls.h"
#include "barcodes/BarcodeReader.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;

// A canvas showing one picture at its top-left corner, reduced to fit and never
// enlarged; the reduced copy is made once per size, not at every paint.
class BarcodePictureView : public QWidget {
    Q_OBJECT
public:
    explicit BarcodePictureView(QWidget* parent = nullptr) : QWidget(parent) {}
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // What the canvas shows at its current size (null before a picture is set).
    QImage shownPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    mutable QImage reduced_;
};

// Image Info Tools > Read Barcodes: a modeless window that searches the current
// picture once, when it opens, lists one row per code found and shows the
// selected code's data, its symbology and its red outline on the picture.
class winBarcode : public QWidget {
    Q_OBJECT
public:
    winBarcode();

    BarcodePictureView* Canvas1() const { return Canvas1_; }
    QLabel* lblData() const { return lblData_; }
    QTextEdit* txtResult() const { return txtResult_; }
    QLabel* lblCodeType() const { return lblCodeType_; }
    QTreeWidget* lstResults() const { return lstResults_; }
    QPushButton* btnCopyBarcodeData() const { return btnCopyBarcodeData_; }
    QPushButton* btnCopyBarcodeData1() const { return btnCopyBarcodeData1_; }

    // Title, then the search of the main window's picture and the rows; closes
    // itself, silently, when there is no picture. With no code found it shows
    // the picture and says so.
    void Event_Opening();
    static const QString& noBarcodeText();
    bool designVisible() const { return true; }

    // The result behind a row (the codes, then a notice if any).
    const QList<barcodes::DecoderResult>& results() const { return results_; }

    void lstResults_SelectionChanged();
    void btnCopyBarcodeData_Pressed();
    void btnCopyBarcodeData1_Pressed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void showResult(const barcodes::DecoderResult& result);

    AnchoredControls anchors_;
    QImage m_Image;  // the picture searched, as it was at the opening
    QList<barcodes::DecoderResult> results_;

    BarcodePictureView* Canvas1_ = nullptr;
    QLabel* lblData_ = nullptr;
    QTextEdit* txtResult_ = nullptr;
    QLabel* lblCodeType_ = nullptr;
    QTreeWidget* lstResults_ = nullptr;
    QPushButton* btnCopyBarcodeData_ = nullptr;
    QPushButton* btnCopyBarcodeData1_ = nullptr;
};

// The picture with a code's outline: a closed red path, 3 pixels wide, through
// its points in order (nothing drawn for a result without points).
QImage outlinedPicture(const QImage& picture, const barcodes::DecoderResult& result);
