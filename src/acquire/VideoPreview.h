#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The camera window's live picture: the latest frame fitted into the area
// (aspect kept, drawn at the screen's device pixels), or a line of text when
// there is nothing to show (no camera, a device error).
class VideoPreview : public QWidget {
    Q_OBJECT
public:
    explicit VideoPreview(QWidget* parent = nullptr);

    void setFrame(const QImage& frame);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    const QImage& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    QString text_;
};
