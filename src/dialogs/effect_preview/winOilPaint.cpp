/*
 * Lays out the Oil Paint dialog as a design record: two canvases side by side, and sliders for
 * brush size and smoothness whose positions go into OilPaint unconverted. The ParameterDialog base
 * builds the controls and runs the preview from it.
 */
#include "dialogs/effect_preview/winOilPaint.h"

using imaging::operations::OilPaint;

const PreviewDialogDesign<OilPaint>& winOilPaint::design() {
    static const PreviewDialogDesign<OilPaint> design = [] {
        PreviewDialogDesign<OilPaint> d;
        d.titleSuffix = QStringLiteral(" - Oil Paint");
        d.size = {620, 430};
        d.before = {10, 10, 295, 295};
        // Both canvases are 295 pixels square, so a picture 1180 pixels square is shown at a
        // quarter of its size. Brushes 4 and 5 scaled alike would be 1 and 1.25, both rounding to
        // 1, and the preview could not tell them apart.
        d.after = {315, 10, 295, 295};
        d.group = GroupBoxDesign{
            QStringLiteral("GroupBox1"), QStringLiteral("Oil Paint"), {20, 315, 420, 105}, 12};
        // Neither row has units: smoothness stays in hundredths, so 70 is handed back as 70, not
        // 0.70.
        d.rows = {
            slider(&OilPaint::OilBrushSize, QStringLiteral("sldBrushSize"))
                .at({116, 348, 248, 16})
                .caption(QStringLiteral("lblBrushSize"), QStringLiteral("Brush Size:"),
                         {25, 344, 79, 20}, true)
                .range(1, 5)
                .initial(4)
                .steps(1, 20)
                .valueField(QStringLiteral("txtBrushSize"), {376, 344, 50, 22}),
            slider(&OilPaint::OilSmoothness, QStringLiteral("sldSmoothness"))
                .at({116, 387, 248, 16})
                .caption(QStringLiteral("lblSmoothness"), QStringLiteral("Smoothness:"),
                         {25, 383, 79, 20}, true)
                .range(4, 100)
                .initial(70)
                .steps(1, 20)
                .valueField(QStringLiteral("txtSmoothness"), {376, 383, 50, 22}),
        };
        d.cancelPlace = {468, 381, 60, 29};
        d.okPlace = {540, 381, 60, 29};
        // The brush is a radius of whole pixels: a brush reduced with the copy
        // rounds to another brush, and the commonest colour of a neighbourhood
        // is not that of its average.
        d.work = PreviewWork::WholePicture;
        return d;
    }();
    return design;
}
