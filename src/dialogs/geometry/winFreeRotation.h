#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/FreeRotation.h"

// The Free Rotation dialog: an angle of -180..180 whole degrees on a slider (0
// at every opening), its text beside it, and the picture turned by it on white,
// reduced and shown whole on the one preview canvas (the unturned copy 300
// wide until the first turn arrives). It hands the angle back at OK.
class winFreeRotation : public ParameterDialog<imaging::operations::FreeRotation> {
    Q_OBJECT
public:
    winFreeRotation();
    static const PreviewDialogDesign<Params>& design();

    // The reduced copy of a picture: 300 wide, its height in proportion (a
    // width whose factor 300 / width falls short in double arithmetic gives
    // 299), the height kept within 1..32767 for very wide or tall pictures.
    static QSize reducedSize(QSize picture);
    // The angle as the dialog shows it: "-45°".
    static QString angleText(int degrees);

    QSlider* sldRotation() const { return control<QSlider>(QStringLiteral("sldRotation")); }
    QLineEdit* txtRotation() const { return txtRotation_; }
    QLabel* lblSliderLow() const { return caption(QStringLiteral("lblSliderLow")); }
    QLabel* lblSliderHigh() const { return lblSliderHigh_; }
    PreviewCanvas* previewCanvas() const { return Canvas2(); }

private:
    QLineEdit* txtRotation_ = nullptr;
    QLabel* lblSliderHigh_ = nullptr;
};
