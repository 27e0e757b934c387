#pragma once

#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/GainBias.h"

// The Gain and Bias dialog: two sliders of hundredths, 50 at every opening,
// previewed while dragged. It hands both values back at its opening, at every
// preview and at OK.
class winGainBias : public ParameterDialog<imaging::operations::GainBias> {
    Q_OBJECT
public:
    winGainBias() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QSlider* gainSlider() const { return control<QSlider>(QStringLiteral("gainSlider")); }
    QSlider* biasSlider() const { return control<QSlider>(QStringLiteral("biasSlider")); }
    QLabel* lblGain() const { return caption(QStringLiteral("lblGain")); }
    QLabel* lblBias() const { return caption(QStringLiteral("lblBias")); }
};
