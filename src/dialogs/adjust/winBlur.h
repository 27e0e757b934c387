#pragma once

#include "dialogs/common/PreviewDialogBase.h"

class QGroupBox;
class QLabel;
class QSlider;

// The Blur dialog: the picture before and after a Gaussian blur of the radius
// on the slider (0..100, 30 at start). OK hands the radius to the main window.
class winBlur : public PreviewDialogBase {
    Q_OBJECT
public:
    winBlur();

    QGroupBox* GroupBox1() const { return GroupBox1_; }
    QSlider* slRadius() const { return slRadius_; }
    QLabel* lblRadius() const { return lblRadius_; }

    void Event_Opening();
    void slRadius_ValueChanged();

protected:
    void Modify() override;
    void writeParameters() override;

private:
    QGroupBox* GroupBox1_ = nullptr;
    QSlider* slRadius_ = nullptr;
    QLabel* lblRadius_ = nullptr;
};
