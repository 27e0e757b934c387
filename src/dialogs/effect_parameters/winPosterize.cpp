/*
 * Lays out the Posterize dialog, one slider for the level count with a red hint below it and no
 * canvases, as a design record that the ParameterDialog base builds the controls from.
 */
#include "dialogs/effect_parameters/winPosterize.h"

using imaging::posterize::Params;

const PreviewDialogDesign<Params>& winPosterize::design() {
    static const PreviewDialogDesign<Params> design = [] {
        PreviewDialogDesign<Params> d;
        d.titleSuffix = QStringLiteral(" - Posterize");
        d.size = {662, 151};
        d.group = GroupBoxDesign{
            QStringLiteral("grbLevels"), QStringLiteral("Levels"), {10, 10, 642, 73}, 12};
        // Without units the slider's position is the level count itself, so 128 is stored as 128.
        d.rows = {
            slider(&Params::PosterizeLevel, QStringLiteral("sldLevels"))
                .at({20, 46, 548, 30})
                .range(2, 256)
                .initial(128)
                .steps(1, 20)
                .valueField(QStringLiteral("txtLevels"), {588, 46, 53, 22}),
        };
        // The header's accessor finds this label by its name: change both together, or it returns
        // null.
        d.labels = {{QStringLiteral("lblInstructions"),
                     QStringLiteral("For a visible effect choose a level below 128."),
                     {10, 102, 450, 20},
                     Qt::red}};
        d.cancelPlace = {510, 102, 60, 29};
        d.okPlace = {582, 102, 60, 29};
        d.opening = Opening::AtStoredValues;
        return d;
    }();
    return design;
}
