#include "dialogs/adjust/winSharpen.h"

using imaging::operations::Sharpen;

const PreviewDialogDesign<Sharpen>& winSharpen::design() {
    static const PreviewDialogDesign<Sharpen> design = [] {
        PreviewDialogDesign<Sharpen> d;
        d.titleSuffix = QStringLiteral(" - Sharpen");
        d.size = {613, 471};
        d.before = {10, 10, 295, 275};
        d.after = {308, 10, 295, 275};
        d.group = GroupBoxDesign{
            QStringLiteral("GroupBox1"), QStringLiteral("Sharpen Settings"), {10, 297, 593, 124}};
        d.rows = {
            slider(&Sharpen::sigma, QStringLiteral("sigmaSlider"))
                .units(&Sharpen::sigma, 100)
                .at({69, 342, 501, 24})
                .caption(QStringLiteral("lblsigma"), QStringLiteral("Sigma"), {17, 344, 50, 20},
                         true)
                .range(50, 200)
                .initial(100)
                .steps(1, 20),
            slider(&Sharpen::radius, QStringLiteral("radiusSlider"))
                .units(&Sharpen::radius, 100)
                .at({69, 380, 501, 24})
                .caption(QStringLiteral("lblradius"), QStringLiteral("Radius"), {17, 382, 50, 20},
                         true)
                .range(50, 500)
                .initial(100)
                .steps(1, 20),
        };
        d.cancelPlace = {471, 434, 60, 29};
        d.okPlace = {543, 433, 60, 29};
        d.handBack = HandBack::AtOpeningAndOk;
        // Both are distances in pixels of the picture, below one pixel of the
        // reduced copy; and what is sharpened on fine detail is clipped before
        // it is averaged. So the whole picture is sharpened, off the
        // user-interface thread.
        d.work = PreviewWork::WholePicture;
        return d;
    }();
    return design;
}
