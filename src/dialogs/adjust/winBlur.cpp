/*
 * Describes the Gaussian blur dialog as one table of places, texts and slider limits, which the
 * constructor passes to the shared ParameterDialog base.
 */
#include "dialogs/adjust/winBlur.h"

using imaging::operations::Blur;

const PreviewDialogDesign<Blur>& winBlur::design() {
    static const PreviewDialogDesign<Blur> design = [] {
        PreviewDialogDesign<Blur> d;
        d.titleSuffix = QStringLiteral(" - Blur");
        d.size = {667, 428};
        d.before = {10, 10, 320, 283};
        d.after = {335, 10, 320, 283};
        d.group = GroupBoxDesign{
            QStringLiteral("GroupBox1"), QStringLiteral("Gaussian Blur"), {10, 305, 486, 103}};
        // Places are in dialog coordinates, even for controls inside the group: the slider at 113,
        // 356 falls within the frame that starts at 10, 305.
        d.rows = {
            slider(&Blur::radius, QStringLiteral("slRadius"))
                .at({113, 356, 360, 23})
                .caption(QStringLiteral("lblRadius"), QStringLiteral("Radius:"), {53, 356, 48, 20})
                .range(0, 100)
                .initial(30)
                .steps(1, 20)
                .scalesWithPreview(),
        };
        d.cancelPlace = {515, 379, 60, 29};
        d.okPlace = {587, 379, 60, 29};
        d.handBack = HandBack::AtOpeningAndOk;
        return d;
    }();
    return design;
}
