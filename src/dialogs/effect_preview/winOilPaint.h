#pragma once

#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/OilPaint.h"

// The Oil Paint dialog: the picture before and after oil painting with the
// brush size (1..5) and smoothness (4..100 hundredths) of its sliders, each
// mirrored by a read-only field. Every opening starts at 4 and 70; OK hands
// both slider values back.
class winOilPaint : public ParameterDialog<imaging::operations::OilPaint> {
    Q_OBJECT
public:
    winOilPaint() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QSlider* sldBrushSize() const { return control<QSlider>(QStringLiteral("sldBrushSize")); }
    QSlider* sldSmoothness() const { return control<QSlider>(QStringLiteral("sldSmoothness")); }
    QLabel* lblBrushSize() const { return caption(QStringLiteral("lblBrushSize")); }
    QLabel* lblSmoothness() const { return caption(QStringLiteral("lblSmoothness")); }
    QLineEdit* txtBrushSize() const { return control<QLineEdit>(QStringLiteral("txtBrushSize")); }
    QLineEdit* txtSmoothness() const { return control<QLineEdit>(QStringLiteral("txtSmoothness")); }
};
