/*
 * Lays out the Auto White Balance dialog as a design record, from which the ParameterDialog base
 * makes the controls and ties each slider to its field of Params. The record gives no place for a
 * picture before or after, so the dialog has no canvases.
 */
#include "dialogs/effect_parameters/winAWB.h"

using imaging::awb::Params;

// Static because the constructor hands the design to the base before this object exists. The
// lambda runs on the first call alone; later calls return the same record.
const PreviewDialogDesign<Params>& winAWB::design() {
    static const PreviewDialogDesign<Params> design = [] {
        PreviewDialogDesign<Params> d;
        d.titleSuffix = QStringLiteral(" - Auto White Balance");
        d.size = {782, 203};
        d.group = GroupBoxDesign{
            QStringLiteral("grbLevels"), QStringLiteral("AWB Levels"), {10, 10, 762, 125}, 12};
        // The names must match those the header's accessors look up. A gamma position is divided
        // by 100, so 220 gives 2.20; an offset position is lowered by 100, so 110 gives 10 and 0
        // gives -100.
        d.rows = {
            slider(&Params::gamma, QStringLiteral("sldGamma"))
                .units(&Params::gamma, 100)
                .at({140, 46, 548, 30})
                .caption(QStringLiteral("lblGamma"), QStringLiteral("Gamma:"), {19, 46, 109, 20},
                         true)
                .captionRightAligned()
                .range(1, 500)
                .initial(220)
                .steps(1, 20)
                .valueField(QStringLiteral("txtGamma"), {708, 46, 53, 22}),
            slider(&Params::brightnessOffset, QStringLiteral("sldBrightnessOffset"))
                .units(&Params::brightnessOffset, 1, 100)
                .at({140, 88, 548, 30})
                .caption(QStringLiteral("lblBrightnessOffset"),
                         QStringLiteral("Brightness Offset:"), {19, 88, 109, 20}, true)
                .captionRightAligned()
                .range(0, 200)
                .initial(110)
                .steps(1, 20)
                .valueField(QStringLiteral("txtBrightnessOffset"), {708, 88, 53, 22}),
        };
        d.labels = {{QStringLiteral("lblInstructions"),
                     QStringLiteral("The larger the image the longer this takes."),
                     {20, 154, 450, 20},
                     Qt::red}};
        d.cancelPlace = {630, 154, 60, 29};
        d.okPlace = {702, 154, 60, 29};
        d.opening = Opening::AtStoredValues;
        return d;
    }();
    return design;
}
