/*
 * Lays out the Sepia dialog as a design record, with two canvases and one slider for the strength,
 * from which the ParameterDialog base builds the controls and runs the preview.
 */
#include "dialogs/effect_preview/winSepia.h"

using imaging::operations::Sepia;

const PreviewDialogDesign<Sepia>& winSepia::design() {
    static const PreviewDialogDesign<Sepia> design = [] {
        PreviewDialogDesign<Sepia> d;
        d.titleSuffix = QStringLiteral(" - Sepia Filter");
        d.size = {730, 463};
        d.before = {10, 10, 350, 350};
        d.after = {370, 10, 350, 350};
        d.group = GroupBoxDesign{
            QStringLiteral("GroupBox1"), QStringLiteral("Sepia"), {10, 372, 484, 71}, 12};
        // The last argument of valueField lets the user type into the field. The slider has 1000
        // steps on 294 pixels, over three to a pixel, so dragging skips values that typing can
        // reach.
        d.rows = {
            slider(&Sepia::SepiaLevel, QStringLiteral("Slider1"))
                .at({99, 406, 294, 16})
                .caption(QStringLiteral("StaticText1"), QStringLiteral("Value:"), {30, 397, 64, 20},
                         true)
                .range(0, 1000)
                .initial(300)
                .steps(1, 100)
                .valueField(QStringLiteral("txtValue"), {407, 397, 70, 22}, true),
        };
        d.cancelPlace = {578, 414, 60, 29};
        d.okPlace = {650, 414, 60, 29};
        // Clipped tones: on fine detail the reduced copy's averages would take
        // them otherwise than the picture's own pixels.
        d.work = PreviewWork::WholePicture;
        return d;
    }();
    return design;
}
