#pragma once

#include <QComboBox>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/ConvolutionFilter.h"

// The Convolution Filter dialog: the picture before and after one of six
// kernels, chosen in a popup ("Sharpen" at every opening). The smooth weight
// (0..100, 30 at opening) shows only for "Smooth" and keeps its value while
// hidden; OK hands back the kernel's row and the weight, whatever the kernel.
class winConvolutionFilter : public ParameterDialog<imaging::operations::ConvolutionFilter> {
    Q_OBJECT
public:
    winConvolutionFilter();
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QLabel* lblConvolution() const { return caption(QStringLiteral("lblConvolution")); }
    QComboBox* cmbConvolutionType() const {
        return control<QComboBox>(QStringLiteral("cmbConvolutionType"));
    }
    QSlider* slSmoothWeight() const { return control<QSlider>(QStringLiteral("slSmoothWeight")); }
    QLabel* lblSmoothWeight() const { return caption(QStringLiteral("lblSmoothWeight")); }

protected:
    void Modify() override;

private:
    void showWeightForKernel();
};
