#pragma once

#include <QLineEdit>
#include <QSlider>

#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/Sepia.h"

// The Sepia dialog: the picture before and after sepia toning of the strength
// on its slider (0..1000 thousandths, 300 at every opening). The value field
// beside the slider shows it, and a number 0..1000 typed into the field moves
// the slider. OK hands the slider's value back.
class winSepia : public ParameterDialog<imaging::operations::Sepia> {
    Q_OBJECT
public:
    winSepia() : ParameterDialog(design()) {}
    static const PreviewDialogDesign<Params>& design();

    QGroupBox* GroupBox1() const { return group(); }
    QSlider* Slider1() const { return control<QSlider>(QStringLiteral("Slider1")); }
    QLabel* StaticText1() const { return caption(QStringLiteral("StaticText1")); }
    QLineEdit* txtValue() const { return control<QLineEdit>(QStringLiteral("txtValue")); }
};
