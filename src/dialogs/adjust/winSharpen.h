#pragma once

#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/Sharpen.h"

// The Sharpen dialog: sigma 0.50..2.00 and radius 0.50..5.00 on sliders of
// hundredths, 1.00 each at every opening, previewed by GraphicsMagick's sharpen
// while dragged. It hands both back at its opening and at OK.
class winSharpen : public ParameterDialog<imaging::operations::Sharpen> {
    Q_OBJECT
public:
    winSharpen() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QSlider* sigmaSlider() const { return control<QSlider>(QStringLiteral("sigmaSlider")); }
    QSlider* radiusSlider() const { return control<QSlider>(QStringLiteral("radiusSlider")); }
    QLabel* lblsigma() const { return caption(QStringLiteral("lblsigma")); }
    QLabel* lblradius() const { return caption(QStringLiteral("lblradius")); }
};
