/*
 * Holds the fixed description of the Brightness and Contrast dialog: two picture panes, one group
 * and two sliders, each bound to a member of the operation's parameters. The constructor passes it
 * to the shared ParameterDialog base.
 */
#include "dialogs/adjust/winBrightContrast.h"

using imaging::operations::BrightnessContrast;

const PreviewDialogDesign<BrightnessContrast>& winBrightContrast::design() {
    // The lambda runs once, on the first call; later calls return the same object, so the dialogs
    // of this class share one const design.
    static const PreviewDialogDesign<BrightnessContrast> design = [] {
        PreviewDialogDesign<BrightnessContrast> d;
        d.titleSuffix = QStringLiteral(" - Brightness and Contrast");
        d.size = {631, 424};
        d.before = {10, 10, 300, 283};
        d.after = {321, 10, 300, 283};
        d.group = GroupBoxDesign{QStringLiteral("GroupBox1"),
                                 QStringLiteral("Brightness and Contrast"),
                                 {10, 305, 447, 99}};
        // Slider positions are thousandths: a brightness thumb at 250 stands for 0.25, and
        // contrast ends at 600 for 0.6.
        d.rows = {
            slider(&BrightnessContrast::BrightnessValue, QStringLiteral("sldBrightness"))
                .at({115, 336, 294, 24})
                .caption(QStringLiteral("lblBrightness"), QStringLiteral("Brightness:"),
                         {22, 338, 86, 20}, true)
                .range(-500, 500)
                .initial(0)
                .steps(1, 100)
                .onRelease(),
            slider(&BrightnessContrast::ContrastValue, QStringLiteral("sldContrast"))
                .at({115, 370, 294, 24})
                .caption(QStringLiteral("lblContrast"), QStringLiteral("Contrast:"),
                         {22, 372, 86, 20}, true)
                .range(-600, 600)
                .initial(0)
                .steps(1, 100)
                .onRelease(),
        };
        // handBack is left at its default here, which hands the values back at OK only.
        d.cancelPlace = {479, 375, 60, 29};
        d.okPlace = {551, 375, 60, 29};
        // Curves clipped at black and white: on fine detail the reduced copy's
        // averages would take them otherwise than the picture's own pixels.
        d.work = PreviewWork::WholePicture;
        return d;
    }();
    return design;
}
