#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/Bitone.h"

// The Bitone threshold dialog: a basic threshold (0..255, 50 at every opening)
// or, with "Adaptive Threshhold" ticked, an adaptive one (offset 0..255 and a
// neighbourhood of 3..50 by 3..50 pixels). Only the chosen mode's sliders are
// enabled; read-only fields beside the sliders show their values. The preview
// is the operation's result reduced to 300 pixels wide, its height in
// proportion, drawn unscaled from the canvas's top-left corner. OK hands back
// all five values.
class winBitoneThreshold : public ParameterDialog<imaging::operations::Bitone> {
    Q_OBJECT
public:
    winBitoneThreshold();
    static const PreviewDialogDesign<Params>& design();

    // The reduced copy's size: 300 wide, the height in proportion, truncated,
    // held to 1..32767.
    static QSize reducedSize(QSize picture);

    PreviewCanvas* previewCanvas() const { return Canvas2(); }
    QGroupBox* gpbBasic() const { return group(QStringLiteral("gpbBasic")); }
    QGroupBox* gpbAdaptive() const { return group(QStringLiteral("gpbAdaptive")); }
    QCheckBox* ckbAdaptiveThreshhold() const {
        return control<QCheckBox>(QStringLiteral("ckbAdaptiveThreshhold"));
    }
    QSlider* sldThreshold() const { return control<QSlider>(QStringLiteral("sldThreshold")); }
    QSlider* sldAdaptiveThreshod() const {
        return control<QSlider>(QStringLiteral("sldAdaptiveThreshod"));
    }
    QSlider* sldNaborhoodWidth() const {
        return control<QSlider>(QStringLiteral("sldNaborhoodWidth"));
    }
    QSlider* sldNaborhoodHeight() const {
        return control<QSlider>(QStringLiteral("sldNaborhoodHeight"));
    }
    QLineEdit* txtThreshold() const { return txtThreshold_; }
    QLineEdit* txtAdaptiveThreshod() const { return txtAdaptiveThreshod_; }
    QLineEdit* txtAdaptiveThreshodWidth() const { return txtAdaptiveThreshodWidth_; }
    QLineEdit* txtAdaptiveThreshodHeight() const { return txtAdaptiveThreshodHeight_; }
    QLabel* lbAdaptiveThreshod() const { return caption(QStringLiteral("lbAdaptiveThreshod")); }
    QLabel* lblNaborhoodWidth() const { return caption(QStringLiteral("lblNaborhoodWidth")); }
    QLabel* lblNaborhoodHeight() const { return caption(QStringLiteral("lblNaborhoodHeight")); }
    // The labels over both ends of each slider.
    QLabel* lblSliderHigh() const { return rangeLabel("lblSliderHigh"); }
    QLabel* lblSliderLow() const { return rangeLabel("lblSliderLow"); }
    QLabel* lblAdaptiveThreshodHigh() const { return rangeLabel("lblAdaptiveThreshodHigh"); }
    QLabel* lblAdaptiveThreshodLow() const { return rangeLabel("lblAdaptiveThreshodLow"); }
    QLabel* lblNaborhoodWidthHigh() const { return rangeLabel("lblNaborhoodWidthHigh"); }
    QLabel* lblNaborhoodWidthLow() const { return rangeLabel("lblNaborhoodWidthLow"); }
    QLabel* lblNaborhoodHeightHigh() const { return rangeLabel("lblNaborhoodHeightHigh"); }
    QLabel* lblNaborhoodHeightLow() const { return rangeLabel("lblNaborhoodHeightLow"); }

protected:
    // The chosen mode's controls on, the others off, the values shown; then the preview.
    void Modify() override;

private:
    QLabel* rangeLabel(const char* name) const {
        return findChild<QLabel*>(QString::fromLatin1(name));
    }
    QLineEdit* valueField(const char* name, QRect place, QWidget* parent);
    void SliderChanged();

    QLineEdit* txtThreshold_ = nullptr;
    QLineEdit* txtAdaptiveThreshod_ = nullptr;
    QLineEdit* txtAdaptiveThreshodWidth_ = nullptr;
    QLineEdit* txtAdaptiveThreshodHeight_ = nullptr;
};
