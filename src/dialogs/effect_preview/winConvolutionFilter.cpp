/*
 * Lays out the convolution dialog as a design record and adds the one behaviour the record does
 * not hold: the smooth weight's slider and label come and go with the chosen kernel. The
 * constructor sets them for the opening, and Modify() sets them again before the base makes each
 * preview.
 */
#include "dialogs/effect_preview/winConvolutionFilter.h"

using imaging::operations::ConvolutionFilter;

namespace {
// The place of "Smooth" among the popup's choices in design(); it has to follow when they are
// reordered.
constexpr int kSmoothRow = 0;
}

// The base has already built the controls here. While it was being constructed, a virtual call
// could not reach this class's Modify(), so the weight's visibility is set by hand: the popup
// starts at row 1, which hides it.
winConvolutionFilter::winConvolutionFilter() : ParameterDialog(design()) {
    // The kernel's name is regular type in the bold group box.
    QFont font = cmbConvolutionType()->font();
    font.setBold(false);
    cmbConvolutionType()->setFont(font);
    showWeightForKernel();
}

const PreviewDialogDesign<ConvolutionFilter>& winConvolutionFilter::design() {
    static const PreviewDialogDesign<ConvolutionFilter> design = [] {
        PreviewDialogDesign<ConvolutionFilter> d;
        d.titleSuffix = QStringLiteral(" - Convolution Filter");
        d.size = {620, 450};
        d.before = {10, 10, 295, 295};
        d.after = {315, 10, 295, 295};
        d.group = GroupBoxDesign{QStringLiteral("GroupBox1"),
                                 QStringLiteral("Convolution effects"),
                                 {10, 315, 456, 125},
                                 12};
        // The popup's row is the value kept in ConvolutionType, so the order of the choices
        // decides which kernel a number means. Places count from the dialog's corner, not the
        // group's.
        d.rows = {
            popup(&ConvolutionFilter::ConvolutionType, QStringLiteral("cmbConvolutionType"))
                .at({142, 349, 183, 20})
                .caption(QStringLiteral("lblConvolution"), QStringLiteral("Convolution type:"),
                         {23, 349, 107, 20}, true)
                .choices({QStringLiteral("Smooth"), QStringLiteral("Sharpen"),
                          QStringLiteral("Edge detect"), QStringLiteral("Mean removal"),
                          QStringLiteral("Emboss"), QStringLiteral("Blur")})
                .range(0, 5)
                .initial(1),
            slider(&ConvolutionFilter::ConvolutionSmoothWeight, QStringLiteral("slSmoothWeight"))
                .at({142, 397, 304, 23})
                .caption(QStringLiteral("lblSmoothWeight"), QStringLiteral("Smooth weight:"),
                         {23, 397, 107, 20}, true)
                .range(0, 100)
                .initial(30)
                .steps(1, 20),
        };
        d.cancelPlace = {478, 411, 60, 29};
        d.okPlace = {550, 411, 60, 29};
        // A 3x3 kernel reaches one pixel of the picture, whatever its size.
        d.work = PreviewWork::WholePicture;
        return d;
    }();
    return design;
}

void winConvolutionFilter::Modify() {
    showWeightForKernel();
    ParameterDialog::Modify();
}

void winConvolutionFilter::showWeightForKernel() {
    // The weight belongs to the "Smooth" kernel alone; hidden, it keeps its value.
    const bool show = cmbConvolutionType()->currentIndex() == kSmoothRow;
    // isHidden() reports an explicit hide, so it also works before the dialog is on screen, when
    // isVisible() is false for every child. Hidden with `show` false differs and returns; hidden
    // with `show` true goes on.
    if (lblSmoothWeight()->isHidden() != show) return;  // as it should be already
    lblSmoothWeight()->setVisible(show);
    slSmoothWeight()->setVisible(show);
}
