/*
 * Paints one colour and turns a mouse release into clicked(), with selected_ set first so that
 * slots already see it.
 */
#include "dialogs/common/ColorBox.h"

#include <QMouseEvent>
#include <QPainter>

ColorBox::ColorBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void ColorBox::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ColorBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    if (selected_) {
        painter.setPen(Qt::black);
        // Less one pixel, as drawRect's outline would otherwise fall outside on the right and
        // below.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ColorBox::mousePressEvent(QMouseEvent* event) {
    event->accept();  // claimed, so the release comes here too
}

void ColorBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    selected_ = true;
    update();
    emit clicked();
}
