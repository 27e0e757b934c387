/*
 * Shows the latest camera frame, or red label text in its place. A non-null frame clears the text,
 * and while text is set the frame is kept but not painted. Changes only request a repaint; the
 * scaling happens in the paint handler.
 */
#include "acquire/VideoPreview.h"

#include <QLabel>
#include <QPainter>

#include "acquire/VideoSource.h"

VideoPreview::VideoPreview(QWidget* parent) : QWidget(parent) {
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont font = message_->font();
    font.setPointSize(14);
    message_->setFont(font);
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    message_->setPalette(palette);
    message_->hide();
}

void VideoPreview::setFrame(const QImage& frame) {
    frame_ = frame;
    // A null frame drops the picture but leaves the text standing.
    if (!frame.isNull()) setText(QString());
    update();
}

void VideoPreview::setText(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    update();
}

QString VideoPreview::text() const {
    return message_->text();
}

void VideoPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    message_->setGeometry(rect().adjusted(10, 10, -10, -10));
}

void VideoPreview::paintEvent(QPaintEvent*) {
    if (!text().isEmpty() || frame_.isNull()) return;  // the label says what is wrong
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Scaled once to the device pixels of the area, so the frame is sharp at any
    // screen scale.
    const double scale = devicePixelRatioF();
    const QSize device = videoWindowRect(rect(), scale).size();
    QImage shown = frame_.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // In a 560 x 366 area at scale 1.5, a 640 x 480 frame becomes 732 x 549 pixels. With the ratio
    // set it covers 488 x 366 points, starting 36 from the left; without it, it would draw 1.5
    // times too large.
    shown.setDevicePixelRatio(scale);
    const QSizeF logical = QSizeF(shown.size()) / scale;
    painter.drawImage(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2),
                      shown);
}
