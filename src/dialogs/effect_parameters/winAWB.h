#pragma once

#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/routines/AutoWhiteBalance.h"

// The Auto White Balance dialog: gamma (0.01..5.00, a slider of hundredths)
// and brightness offset (-100..100), each mirrored by a read-only field. It
// opens at the values last handed back and stores them at OK; it shows no
// picture.
class winAWB : public ParameterDialog<imaging::awb::Params> {
    Q_OBJECT
public:
    winAWB() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* grbLevels() const { return group(); }
    QSlider* sldGamma() const { return control<QSlider>(QStringLiteral("sldGamma")); }
    QLineEdit* txtGamma() const { return control<QLineEdit>(QStringLiteral("txtGamma")); }
    QLabel* lblGamma() const { return caption(QStringLiteral("lblGamma")); }
    QSlider* sldBrightnessOffset() const {
        return control<QSlider>(QStringLiteral("sldBrightnessOffset"));
    }
    QLabel* lblBrightnessOffset() const { return caption(QStringLiteral("lblBrightnessOffset")); }
    QLineEdit* txtBrightnessOffset() const {
        return control<QLineEdit>(QStringLiteral("txtBrightnessOffset"));
    }
    QLabel* lblInstructions() const {
        return findChild<QLabel*>(QStringLiteral("lblInstructions"));
    }
};
