#pragma once

#include <QComboBox>
#include <QFrame>
#include <array>
#include <optional>

#include "dialogs/common/NumberFields.h"
#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/MatrixFilter.h"

// The Matrix Filter dialog: a 5x5 grid of whole-number weights (an empty cell
// weighs nothing), a displacement and a scale, four example kernels, and Run,
// which filters the whole picture off the user-interface thread and shows the
// result reduced to fit the preview, on the frame's white. OK hands back the
// kernel of the last Run, whose result the command then makes the picture; OK
// before any Run, or after a Run that failed, hands back none and the picture
// stays as it is.
class winMatrix : public ParameterDialog<imaging::operations::MatrixFilter> {
    Q_OBJECT
public:
    winMatrix();
    static const PreviewDialogDesign<Params>& design();

    // The example kernels, in the order of the chooser.
    static const QStringList& exampleNames();

    QFrame* Rectangle1() const { return Rectangle1_; }
    PreviewCanvas* scr() const { return Canvas2(); }
    int_only* param(int index) const { return cells_[size_t(index)]; }
    QLabel* lblDisplacement() const { return lblDisplacement_; }
    QLabel* lblScale() const { return lblScale_; }
    int_only* ver() const { return ver_; }
    num_only* ska() const { return ska_; }
    QLabel* lblExamples() const { return lblExamples_; }
    QComboBox* demo_pop() const { return demo_pop_; }
    QPushButton* btnRun() const { return btnRun_; }

    // Writes example `index` into the grid, the displacement and the scale
    // (an index outside the examples leaves them empty, "0" and "1").
    void set_pmx(int index);
    // The kernel the grid and the two fields spell now.
    Params init_pmx() const;
    // Filters the whole picture with the grid's kernel and previews it.
    void btnRun_Pressed();

protected:
    void Modify() override;
    void writeParameters() override;
    void previewArrived(const QImage& preview) override;
    void previewFailed(std::exception_ptr error) override;

private:
    QFrame* Rectangle1_ = nullptr;
    std::array<int_only*, 25> cells_{};
    QLabel* lblDisplacement_ = nullptr;
    QLabel* lblScale_ = nullptr;
    int_only* ver_ = nullptr;
    num_only* ska_ = nullptr;
    QLabel* lblExamples_ = nullptr;
    QComboBox* demo_pop_ = nullptr;
    QPushButton* btnRun_ = nullptr;

    Params runningKernel_;           // the kernel of the Run on its way
    std::optional<Params> lastRun_;  // the kernel of the result shown
    bool failed_ = false;            // the last Run made no result
};
