#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A bevel button of the dialogs' design: bold 12 pt black caption on a single
// background colour, placed at `place` on `parent`.
QPushButton* makeBevelButton(QWidget* parent, const QString& caption, QColor background,
                             const QRect& place);
