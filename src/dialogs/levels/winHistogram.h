#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/common/ParameterDialog.h"
#include "dialogs/levels/HistogramControl.h"
#include "imaging/operations/Levels.h"

// The levels dialog of the Histogram command: the picture's histogram of the
// channel view chosen in PopupMenu1 ("RGB" edits all three channels together),
// its input and output ranges set with the handles or the four fields, and a
// preview of the result, reduced to fit. OK leaves the levels of
// the whole picture, as the ranges then stand, in HistoResult; the opening
// clears it, so a cancelled dialog leaves nothing to take.
class winHistogram : public ParameterDialog<imaging::operations::Levels> {
    Q_OBJECT
public:
    winHistogram();
    static const PreviewDialogDesign<Params>& design();

    void Event_Opening();

    HistogramControl* histo() const { return histo_; }
    QLineEdit* tbInputTo() const { return tbInputTo_; }
    QLineEdit* tbInputFrom() const { return tbInputFrom_; }
    QLabel* StaticText1() const { return StaticText1_; }
    QLineEdit* tbOutputTo() const { return tbOutputTo_; }
    QLineEdit* tbOutPutFrom() const { return tbOutPutFrom_; }
    QLabel* StaticText2() const { return StaticText2_; }
    PreviewCanvas* previewCanvas() const { return Canvas2(); }
    QComboBox* PopupMenu1() const { return PopupMenu1_; }
    QLabel* StaticText3() const { return StaticText3_; }
    QLabel* StaticText4() const { return StaticText4_; }
    QCheckBox* chkLiveUpdate() const { return chkLiveUpdate_; }

    // The levels effect's ranges as they stand.
    const Params& ranges() const { return hg_; }

protected:
    void Modify() override;
    void writeParameters() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void histo_OutputRangeChanged(uint8_t lower, uint8_t upper);
    void histo_InputRangeChanged(uint8_t lower, uint8_t upper);
    void histo_UpdatePreview();
    // The one rule of the four fields when they lose the focus.
    void fieldLost(QLineEdit& field);
    void PopupMenu1_SelectionChanged(int row);

    HistogramControl* histo_ = nullptr;
    QLineEdit* tbInputTo_ = nullptr;
    QLineEdit* tbInputFrom_ = nullptr;
    QLabel* StaticText1_ = nullptr;
    QLineEdit* tbOutputTo_ = nullptr;
    QLineEdit* tbOutPutFrom_ = nullptr;
    QLabel* StaticText2_ = nullptr;
    QComboBox* PopupMenu1_ = nullptr;
    QLabel* StaticText3_ = nullptr;
    QLabel* StaticText4_ = nullptr;
    QCheckBox* chkLiveUpdate_ = nullptr;

    QImage bitmap_;  // the whole picture at its opening, the source of the result
    Params hg_;      // the ranges the control and the fields edit in place
    imaging::operations::LevelsHistograms histograms_;
};
