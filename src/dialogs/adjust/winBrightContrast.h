#pragma once

#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/BrightnessContrast.h"

// The Brightness and Contrast dialog: brightness -500..500 and contrast
// -600..600 thousandths, both at 0 at every opening, previewed when a thumb is
// let go. Only OK hands the two values back.
class winBrightContrast : public ParameterDialog<imaging::operations::BrightnessContrast> {
    Q_OBJECT
public:
    winBrightContrast() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QSlider* sldBrightness() const { return control<QSlider>(QStringLiteral("sldBrightness")); }
    QLabel* lblBrightness() const { return caption(QStringLiteral("lblBrightness")); }
    QSlider* sldContrast() const { return control<QSlider>(QStringLiteral("sldContrast")); }
    QLabel* lblContrast() const { return caption(QStringLiteral("lblContrast")); }
};
