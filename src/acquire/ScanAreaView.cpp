/*
 * Draws the page and turns mouse drags over it into a part of the page, held as fractions from 0
 * to 1 so that it outlasts a resize or a new preview. Painting multiplies these fractions by
 * pageRect() and onPage() divides by it, so both agree on where the page stands. A press stores
 * the start, moves update the part through setArea(), and only the release emits areaChosen().
 */
#include "acquire/ScanAreaView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr QSize kBlankPage(210, 297);  // A4 in millimetres, before a preview
constexpr int kMargin = 4;
}  // namespace

ScanAreaView::ScanAreaView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
}

void ScanAreaView::setPreview(const QImage& preview) {
    preview_ = preview;
    // paintEvent() compares sizes only, so a new preview of the same fitted size would otherwise
    // show the old picture.
    shown_ = QImage();
    update();
}

void ScanAreaView::setArea(const QRectF& area) {
    area_ = area;
    update();
}

QRect ScanAreaView::pageRect() const {
    const QSize room = size() - QSize(2 * kMargin, 2 * kMargin);
    const QSize page = preview_.isNull() ? kBlankPage : preview_.size();
    // As large as the room allows, the page's proportions kept.
    const QSize shown = page.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Centred across, but kept at the top: a view of 300 x 370 leaves room for 292 x 362, the
    // blank page becomes 255 x 362 and starts at x = 4 + 37 / 2 = 22.
    return QRect(QPoint(kMargin + (room.width() - shown.width()) / 2, kMargin), shown);
}

QPointF ScanAreaView::onPage(QPointF at) const {
    const QRectF page = pageRect();
    // A drag that leaves the page ends at its edge; pageRect() is at least 1 x 1, so nothing is
    // divided by zero.
    return QPointF(std::clamp((at.x() - page.left()) / page.width(), 0.0, 1.0),
                   std::clamp((at.y() - page.top()) / page.height(), 0.0, 1.0));
}

void ScanAreaView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect page = pageRect();
    if (preview_.isNull()) {
        painter.fillRect(page, Qt::white);
    } else {
        if (shown_.size() != page.size())
            shown_ = preview_.scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(page.topLeft(), shown_);
    }
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    if (area_ == QRectF(0, 0, 1, 1)) return;
    // The part to scan: the rest of the page dimmed, the part framed.
    const QRectF part(page.left() + area_.left() * page.width(),
                      page.top() + area_.top() * page.height(), area_.width() * page.width(),
                      area_.height() * page.height());
    // The path's default odd-even rule leaves out what both rectangles cover, so only the
    // surroundings are dimmed.
    QPainterPath outside;
    outside.addRect(page);
    outside.addRect(part);
    painter.fillPath(outside, QColor(0, 0, 0, 90));
    painter.setPen(QPen(QColor(0xFF, 0x00, 0x00), 2, Qt::DashLine));
    painter.drawRect(part);
}

void ScanAreaView::mousePressEvent(QMouseEvent* event) {
    if (preview_.isNull() || event->button() != Qt::LeftButton) return;
    dragStart_ = onPage(event->position());
    // Moves overwrite area_, so a drag that proves too small needs this copy to go back to.
    areaBefore_ = area_;
}

void ScanAreaView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragStart_) return;
    setArea(QRectF(*dragStart_, onPage(event->position())).normalized());
}

void ScanAreaView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragStart_ || event->button() != Qt::LeftButton) return;
    QRectF chosen = QRectF(*dragStart_, onPage(event->position())).normalized();
    dragStart_.reset();
    // A click, or a drag of a few pixels, chooses nothing new.
    const QRect page = pageRect();
    // One short side is enough to drop the drag: 40 x 2 pixels restores the earlier part.
    if (chosen.width() * page.width() < 3 || chosen.height() * page.height() < 3)
        chosen = areaBefore_;
    setArea(chosen);
    emit areaChosen(chosen);
}
