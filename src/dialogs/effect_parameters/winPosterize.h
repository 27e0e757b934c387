#pragma once

#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/routines/Posterize.h"

// The Posterize dialog: the number of levels per channel (2..256) on a slider
// mirrored by a read-only field. It opens at the level last handed back and
// stores the slider's value at OK; it shows no picture.
class winPosterize : public ParameterDialog<imaging::posterize::Params> {
    Q_OBJECT
public:
    winPosterize() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* grbLevels() const { return group(); }
    QSlider* sldLevels() const { return control<QSlider>(QStringLiteral("sldLevels")); }
    QLineEdit* txtLevels() const { return control<QLineEdit>(QStringLiteral("txtLevels")); }
    QLabel* lblInstructions() const {
        return findChild<QLabel*>(QStringLiteral("lblInstructions"));
    }
};
