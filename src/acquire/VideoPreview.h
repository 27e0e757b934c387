#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

// The camera window's live picture: the latest frame fitted into the area
// (aspect kept, drawn at the screen's device pixels), or a line of text when
// there is nothing to show (no camera, a device error). The text is a label of
// its own, so assistive technology reads it as the user sees it.
class VideoPreview : public QWidget {
    Q_OBJECT
public:
    explicit VideoPreview(QWidget* parent = nullptr);

    void setFrame(const QImage& frame);
    void setText(const QString& text);
    QString text() const;
    const QImage& frame() const { return frame_; }
    QLabel* message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage frame_;
    QLabel* message_ = nullptr;
};
