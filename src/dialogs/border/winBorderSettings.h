#pragma once

#include <QLineEdit>

#include "dialogs/common/ColorBox.h"
#include "dialogs/common/ParameterDialog.h"
#include "imaging/operations/AddBorder.h"

// The Border dialog: the border's width and its inner and outer bevels in whole
// pixels (5, 0 and 0 at every opening) and its colour, picked by a click on
// the colour box (blue at every opening). An edit that makes the bevels wider
// together than the border is refused at once; OK checks the width, the
// bevels again and the size of the bordered picture, and stays open, with its
// entries and colour, while they do not fit. It has no preview.
class winBorderSettings : public ParameterDialog<imaging::operations::AddBorder> {
    Q_OBJECT
public:
    winBorderSettings();
    static const PreviewDialogDesign<Params>& design();

    void Event_Opening();

    QLabel* lblWidth() const { return caption(QStringLiteral("lblWidth")); }
    QLineEdit* txtWidth() const { return textField(QStringLiteral("txtWidth")); }
    QLabel* lblColor() const { return lblColor_; }
    ColorBox* Canvas1() const { return Canvas1_; }
    QLineEdit* TextRed() const { return textField(QStringLiteral("TextRed")); }
    QLineEdit* TextGreen() const { return textField(QStringLiteral("TextGreen")); }
    QLineEdit* TextBlue() const { return textField(QStringLiteral("TextBlue")); }
    QLabel* LabelRed() const { return caption(QStringLiteral("LabelRed")); }
    QLabel* LabelBlue() const { return caption(QStringLiteral("LabelBlue")); }  // "Green:"
    QLabel* LabelRed2() const { return caption(QStringLiteral("LabelRed2")); }  // "Blue:"
    QLabel* lblInnerBevelWidth() const { return caption(QStringLiteral("lblInnerBevelWidth")); }
    QLineEdit* txtInnerBevelWidth() const {
        return textField(QStringLiteral("txtInnerBevelWidth"));
    }
    QLabel* lblOuterBevelWidth() const { return caption(QStringLiteral("lblOuterBevelWidth")); }
    QLineEdit* txtOuterBevelWidth() const {
        return textField(QStringLiteral("txtOuterBevelWidth"));
    }

    // The colour box's colour; its red, green and blue show in the three fields.
    QColor Canvas1Color() const { return Canvas1_->color(); }
    void setCanvas1Color(const QColor& color);

    static const QString& bevelMessage();
    static const QString& widthMessage();

protected:
    bool okAllowed() override;

private:
    QLineEdit* textField(const QString& name) const { return control<QLineEdit>(name); }
    bool bevelsFit() const;
    // What OK refuses, in the message shown; empty when OK may close.
    QString refusal() const;
    void checkBevels(QLineEdit* edited, const QString& text);
    void Canvas1_MouseUp();

    QLabel* lblColor_ = nullptr;
    ColorBox* Canvas1_ = nullptr;
};
