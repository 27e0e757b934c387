#include "acquire/VideoPreview.h"

#include <QPainter>

#include "acquire/VideoSource.h"

VideoPreview::VideoPreview(QWidget* parent) : QWidget(parent) {}

void VideoPreview::setFrame(const QImage& frame) {
    frame_ = frame;
    if (!frame.isNull()) text_.clear();
    update();
}

void VideoPreview::setText(const QString& text) {
    text_ = text;
    update();
}

void VideoPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!text_.isEmpty()) {
        QFont font = painter.font();
        font.setPointSize(14);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                         text_);
        return;
    }
    if (frame_.isNull()) return;
    painter.fillRect(rect(), Qt::black);
    // Scaled once to the device pixels of the area, so the frame is sharp at any
    // screen scale.
    const double scale = devicePixelRatioF();
    const QSize device = videoWindowRect(rect(), scale).size();
    QImage shown = frame_.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(scale);
    const QSizeF logical = QSizeF(shown.size()) / scale;
    painter.drawImage(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2),
                      shown);
}
