#include "canvas/CustomCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "app/DocumentState.h"

CustomCanvas::CustomCanvas(DocumentState& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
}

void CustomCanvas::setZoomFactor(double zoom) {
    if (!(zoom >= MinZoom && zoom <= MaxZoom)) return;  // NaN fails both tests
    mZoomFactor = zoom;
    update();
}

void CustomCanvas::Pic(const QImage& picture) {
    mPic = picture;
    if (picture.isNull() || picture.width() == 0) return;
    setZoomFactor(double(width()) / picture.width());
    mXScroll = int(width() * 0.5 - picture.width() * 0.5);
    mYScroll = int(height() * 0.5 - picture.height() * 0.5);
    update();
}

void CustomCanvas::paintEvent(QPaintEvent*) {
    const QImage& pict = doc_.mypict;
    if (pict.isNull()) return;
    QPainter p(this);
    const int w = int(pict.width() * mZoomFactor);
    const int h = int(pict.height() * mZoomFactor);
    p.drawImage(QRect(int(-doc_.scrollOffsetX), int(-doc_.scrollOffsetY), w, h), pict);
}

void CustomCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) onMouseMove(int(event->position().x()), int(event->position().y()));
}

void CustomCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta() / 120;
    if (onMouseWheel && onMouseWheel(int(event->position().x()), int(event->position().y()),
                                     delta.x(), -delta.y())) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CustomCanvas::enterEvent(QEnterEvent*) {
    if (onMouseEnter) onMouseEnter();
}

void CustomCanvas::leaveEvent(QEvent*) {
    if (onMouseExit) onMouseExit();
}

void CustomCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CustomCanvas::dropEvent(QDropEvent* event) {
    if (onDropObject) onDropObject(event);
}
