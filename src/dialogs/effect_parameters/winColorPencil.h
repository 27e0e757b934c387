#pragma once

#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/routines/PencilSketch.h"

// The Colored Pencil dialog: the colour weight (1.5..9.0, a slider of tenths)
// mirrored by a read-only field. It opens at the weight last handed back and
// stores it at OK; it shows no picture.
class winColorPencil : public ParameterDialog<imaging::pencil::ColorParams> {
    Q_OBJECT
public:
    winColorPencil() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* grbLevels() const { return group(); }
    QSlider* sldLevels() const { return control<QSlider>(QStringLiteral("sldLevels")); }
    QLineEdit* txtLevels() const { return control<QLineEdit>(QStringLiteral("txtLevels")); }
};
