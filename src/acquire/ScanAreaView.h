#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <optional>

// The page to choose the scan area on: the preview scan fitted in, or a blank
// page before there is one, with the chosen part framed. Over a preview, a drag
// chooses another part.
class ScanAreaView : public QWidget {
    Q_OBJECT
public:
    explicit ScanAreaView(QWidget* parent = nullptr);

    void setPreview(const QImage& preview);
    const QImage& preview() const { return preview_; }
    // The chosen part, in fractions of the page's width and height.
    void setArea(const QRectF& area);
    const QRectF& area() const { return area_; }
    // Where the page stands on the view.
    QRect pageRect() const;

signals:
    void areaChosen(const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF onPage(QPointF at) const;  // a point of the view as page fractions, held to it

    QImage preview_;
    mutable QImage shown_;  // the preview fitted, made once per size
    QRectF area_{0, 0, 1, 1};
    std::optional<QPointF> dragStart_;
    QRectF areaBefore_;  // the part chosen when the drag began
};
