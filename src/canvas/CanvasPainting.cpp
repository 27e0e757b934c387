// The canvas's painting: the picture, then the overlay of the current mouse mode
// (selection, ruler or protractor) in the annotation colour.
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "app/DocumentState.h"
#include "canvas/AnnotationLabels.h"
#include "canvas/CustomCanvas.h"

namespace {

constexpr double kPi = 3.14159265358979;
// At angle 0 the two strokes of a 10-pixel head end at (-8.66, 5) and (-8.66, -5) from the tip, so
// the head points along the angle passed in.
constexpr double kArrowStroke = 2.6179938779914917;  // 150 degrees

// Only the three colour channels are taken, so annotations are opaque whatever alpha the stored
// value carries.
QColor annotationColor(QRgb rgb) {
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void setFontSize(QPainter& g, double points) {
    QFont font = g.font();
    font.setPointSizeF(float(points));
    g.setFont(font);
}

// Measures with the font the painter holds at this moment, so setFontSize has to run before it or
// the label rectangle will not match the drawn text.
QSizeF textSize(const QPainter& g, const QString& text) {
    const QFontMetricsF metrics(g.font());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

void setPen(QPainter& g, const QColor& color, double width) {
    QPen pen(color);
    pen.setWidthF(width);
    g.setPen(pen);
}

}  // namespace

void CustomCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCanvas(painter, event->rect());
}

void CustomCanvas::paintCanvas(QPainter& g, const QRect& area) {
    // One mapping serves both the picture and the overlay, which keeps annotations on the picture
    // points they were placed on.
    const ViewMapping m = mapping();
    layer_.draw(g, doc_.mypict, m, area);
    g.setRenderHint(QPainter::Antialiasing, true);
    switch (currentMode()) {
        case Select:
            drawSelection(g);
            break;
        case DrawRuler:
            // -1 marks a ruler end that was never placed. Placed ends are clamped to 0 or more, so
            // a ruler touching the left or top edge still passes.
            if (doc_.startX != -1 && doc_.startY != -1 && doc_.endX != -1 && doc_.endY != -1)
                drawRuler(g, m);
            break;
        case DrawProtractor:
            if (clickCount != 0) drawProtractor(g, m);
            break;
        default:
            break;
    }
}

// The selection is kept in view pixels and drawn where it was made.
void CustomCanvas::drawSelection(QPainter& g) const {
    // The selection changes the render hint, pen and brush; save and restore keep those changes
    // from the caller's painter.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);  // crisp one-pixel outline
    QPen dashed(QColor(0, 0, 255));
    dashed.setWidthF(1.0);
    // Dash lengths are multiples of the pen width, so at width 1 this gives 4 pixels on and 4 off.
    dashed.setDashPattern({4.0, 4.0});
    // A drag in progress takes precedence over the stored selection, so the previous rectangle is
    // not shown while a new one is pulled out.
    if (doc_.mDragging) {
        const QRectF r(double(std::min(doc_.mStartX, doc_.mCurrentX)),
                       double(std::min(doc_.mStartY, doc_.mCurrentY)),
                       double(std::abs(doc_.mCurrentX - doc_.mStartX)),
                       double(std::abs(doc_.mCurrentY - doc_.mStartY)));
        g.fillRect(r, QColor(0, 0, 255, 175));
        g.setPen(dashed);
        g.setBrush(Qt::NoBrush);
        g.drawRect(r);
    } else if (doc_.mSelectedRect) {
        const QRectF r = *doc_.mSelectedRect;
        g.setBrush(Qt::NoBrush);
        // A solid white outline goes down first and the blue dashes over it; the white left in the
        // gaps keeps the outline visible on dark or blue pictures.
        setPen(g, QColor(255, 255, 255), 1.0);
        g.drawRect(r);
        g.setPen(dashed);
        g.drawRect(r);
    }
    g.restore();
}

// Both annotations keep their size on screen at every zoom (lines, dots, arrow
// heads and labels in view pixels), so they stay readable from 20 % to 4000 %.
void CustomCanvas::DrawArrow(QPainter& g, double x, double y, double angle) const {
    constexpr double length = 10;
    g.drawLine(QPointF(x, y), QPointF(x + std::cos(angle + kArrowStroke) * length,
                                      y + std::sin(angle + kArrowStroke) * length));
    g.drawLine(QPointF(x, y), QPointF(x + std::cos(angle - kArrowStroke) * length,
                                      y + std::sin(angle - kArrowStroke) * length));
}

void CustomCanvas::DrawClickMarker(QPainter& g, double x, double y) const {
    const QColor color = annotationColor(doc_.AnnotationColor);
    // This pen and brush stay set on return, because the save below covers only the switch to no
    // pen. drawProtractor draws its arms with the pen left here.
    setPen(g, color, 1);
    g.setBrush(color);
    g.save();
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(x - 5, y - 5, 10, 10));
    g.restore();
}

void CustomCanvas::drawRuler(QPainter& g, const ViewMapping& m) const {
    const QColor color = annotationColor(doc_.AnnotationColor);
    setPen(g, color, 2);
    const QPointF s = m.toView(QPointF(double(doc_.startX), double(doc_.startY)));
    const QPointF e = m.toView(QPointF(double(doc_.endX), double(doc_.endY)));
    g.drawLine(s, e);
    const double theta = std::atan2(e.y() - s.y(), e.x() - s.x());
    DrawArrow(g, s.x(), s.y(), theta);
    DrawArrow(g, e.x(), e.y(), theta + kPi);

    setFontSize(g, 12);
    // The length comes from the stored picture pixels, not the view points, so zooming leaves it
    // unchanged: (0,0) to (70,70) is 98.99 and reads "98 px".
    const QString text = rulerLengthText(doc_.startX, doc_.startY, doc_.endX, doc_.endY);
    g.drawText(rulerLabelRect(s, e, textSize(g, text), size()), Qt::AlignCenter, text);
}

// Draws as much as has been placed: one click gives the vertex dot, two add the first arm, three
// add the second arm and the angle. Points not yet placed are mapped too, but the clickCount tests
// keep them from being drawn.
void CustomCanvas::drawProtractor(QPainter& g, const ViewMapping& m) const {
    const QPointF v = m.toView(QPointF(vertexX, vertexY));
    const QPointF a1 = m.toView(QPointF(arm1X, arm1Y));
    const QPointF a2 = m.toView(QPointF(arm2X, arm2Y));
    DrawClickMarker(g, v.x(), v.y());
    if (clickCount >= 2) DrawClickMarker(g, a1.x(), a1.y());
    if (clickCount == 3) DrawClickMarker(g, a2.x(), a2.y());
    if (clickCount < 2) return;
    g.drawLine(v, a1);
    // The direction runs from the vertex to the arm's end, so the head points outwards.
    DrawArrow(g, a1.x(), a1.y(), std::atan2(a1.y() - v.y(), a1.x() - v.x()));
    if (clickCount != 3) return;
    g.drawLine(v, a2);
    DrawArrow(g, a2.x(), a2.y(), std::atan2(a2.y() - v.y(), a2.x() - v.x()));
    // Both arms are taken relative to the vertex, in picture coordinates: arms (10,0) and (0,5)
    // read "90.0°".
    const double angle =
        CalculateAngle(arm1X - vertexX, arm1Y - vertexY, arm2X - vertexX, arm2Y - vertexY);
    g.setPen(annotationColor(doc_.AnnotationColor));
    setFontSize(g, 12);
    const QString text = angleText(angle);
    g.drawText(protractorLabelRect(v, a1, a2, textSize(g, text)), Qt::AlignCenter, text);
}
