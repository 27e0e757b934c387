#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/Resize.h"

// The Resize dialog: the new width and height in two fields that take digits
// only and, unless "Don't Maintain The Aspect Ratio" is ticked, follow each
// other in the proportion of the size it opened with; one of six resampling
// filters. It opens on the size the main window records for its picture and
// hands back at OK only a size of 1..32767 on each side whose result is not
// larger than a picture may be.
class winResize : public ParameterDialog<imaging::operations::Resize> {
    Q_OBJECT
public:
    winResize();
    static const PreviewDialogDesign<Params>& design();

    // Titles the dialog and puts the starting size in the fields and labels.
    void Event_Opening();

    int64_t OriginalWidth = 0;
    int64_t OriginalHeight = 0;

    QLineEdit* txtImageWidth() const { return control<QLineEdit>(QStringLiteral("txtImageWidth")); }
    QLineEdit* txtImageHeight() const {
        return control<QLineEdit>(QStringLiteral("txtImageHeight"));
    }
    QLabel* lblImageWidth() const { return caption(QStringLiteral("lblImageWidth")); }
    QLabel* lblImageHeight() const { return caption(QStringLiteral("lblImageHeight")); }
    QLabel* lblOriginalImageWidth() const { return lblOriginalImageWidth_; }
    QLabel* lblOriginalImageHeight() const { return lblOriginalImageHeight_; }
    QGroupBox* GroupBoxFilter() const { return group(); }
    QWidget* ragFilter() const { return control<QWidget>(QStringLiteral("ragFilter")); }
    QCheckBox* ckbAspectRatio() const {
        return control<QCheckBox>(QStringLiteral("ckbAspectRatio"));
    }

protected:
    // A size the user edits sets the other in proportion, unless the box is ticked.
    void controlEdited(int row) override;
    bool okAllowed() override;

private:
    QLabel* lblOriginalImageWidth_ = nullptr;
    QLabel* lblOriginalImageHeight_ = nullptr;
};
