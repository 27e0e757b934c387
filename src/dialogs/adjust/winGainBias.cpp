/*
 * Describes the Gain and Bias dialog for the shared ParameterDialog base: two panes and two
 * sliders that write straight to the operation's parameter members.
 */
#include "dialogs/adjust/winGainBias.h"

using imaging::operations::GainBias;

const PreviewDialogDesign<GainBias>& winGainBias::design() {
    static const PreviewDialogDesign<GainBias> design = [] {
        PreviewDialogDesign<GainBias> d;
        d.titleSuffix = QStringLiteral(" - Gain and Bias");
        d.size = {613, 471};
        d.before = {10, 10, 295, 275};
        d.after = {308, 10, 295, 275};
        d.group = GroupBoxDesign{
            QStringLiteral("GroupBox1"), QStringLiteral("Gain and Bias"), {10, 297, 593, 124}};
        // Positions are hundredths, so the opening value 50 is 0.50, the middle of the range.
        d.rows = {
            slider(&GainBias::GainValue, QStringLiteral("gainSlider"))
                .at({69, 342, 501, 24})
                .caption(QStringLiteral("lblGain"), QStringLiteral("Gain"), {27, 344, 40, 20}, true)
                .range(0, 100)
                .initial(50)
                .steps(1, 20),
            slider(&GainBias::BiasValue, QStringLiteral("biasSlider"))
                .at({69, 380, 501, 24})
                .caption(QStringLiteral("lblBias"), QStringLiteral("Bias"), {27, 382, 40, 20}, true)
                .range(0, 100)
                .initial(50)
                .steps(1, 20),
        };
        d.cancelPlace = {471, 434, 60, 29};
        d.okPlace = {543, 434, 60, 29};
        // The values go out with each preview too, so whoever receives them sees changes before OK
        // is pressed and must not take a new value as a sign of acceptance.
        d.handBack = HandBack::AtOpeningEveryPreviewAndOk;
        // A curve: on fine detail the reduced copy's averages would take it
        // otherwise than the picture's own pixels.
        d.work = PreviewWork::WholePicture;
        return d;
    }();
    return design;
}
