#pragma once

#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/Blur.h"

// The Blur dialog: the picture before and after a Gaussian blur of the radius
// on the slider (0..100, 30 at every opening). It hands the radius back at its
// opening and at OK.
class winBlur : public ParameterDialog<imaging::operations::Blur> {
    Q_OBJECT
public:
    winBlur() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QSlider* slRadius() const { return control<QSlider>(QStringLiteral("slRadius")); }
    QLabel* lblRadius() const { return caption(QStringLiteral("lblRadius")); }
};
