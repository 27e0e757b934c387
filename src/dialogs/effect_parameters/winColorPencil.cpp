/*
 * Lays out the Colored Pencil dialog, one slider for the colour weight with its value field and no
 * canvases, as a design record that the ParameterDialog base builds the controls from.
 */
#include "dialogs/effect_parameters/winColorPencil.h"

using imaging::pencil::ColorParams;

const PreviewDialogDesign<ColorParams>& winColorPencil::design() {
    static const PreviewDialogDesign<ColorParams> design = [] {
        PreviewDialogDesign<ColorParams> d;
        d.titleSuffix = QStringLiteral(" - Colored Pencil");
        d.size = {662, 151};
        d.group = GroupBoxDesign{
            QStringLiteral("grbLevels"), QStringLiteral("Color Weight"), {10, 10, 642, 73}, 12};
        // The slider moves in whole tenths of the weight: it opens no lower than 15 (1.5), goes no
        // higher than 90 (9.0), and 60 stands for 6.0.
        d.rows = {
            slider(&ColorParams::PencilColorWeight, QStringLiteral("sldLevels"))
                .units(&ColorParams::PencilColorWeight, 10)
                .at({20, 46, 548, 30})
                .range(15, 90)
                .initial(60)
                .steps(1, 20)
                .valueField(QStringLiteral("txtLevels"), {588, 46, 53, 22}),
        };
        d.cancelPlace = {510, 102, 60, 29};
        d.okPlace = {582, 102, 60, 29};
        d.opening = Opening::AtStoredValues;
        return d;
    }();
    return design;
}
