#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A bevel button of the designs: a bold 12-pixel black caption on a coloured
// face, placed at `place` in `parent`. Never a default button, so Return in a
// text field does not press it.
QPushButton* makeBevelButton(QWidget* parent, const QString& caption, QColor background,
                             const QRect& place);
