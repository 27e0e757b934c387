#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

struct DocumentState;
class QDropEvent;

// The zoomable picture view. It paints the document's current picture at the
// document's scroll offsets and its own zoom factor, and reports drops, pointer
// moves, wheel turns and pointer entry/exit to its window through the hooks.
class CustomCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CustomCanvas(DocumentState& doc, QWidget* parent = nullptr);

    // Inclusive limits of the zoom factor (view pixels per picture pixel).
    double MinZoom = 0.2;
    double MaxZoom = 20.0;

    double ZoomFactor() const { return mZoomFactor; }
    // Accepted only within [MinZoom, MaxZoom]; anything else (NaN too) is ignored.
    void setZoomFactor(double zoom);

    // Makes `picture` the canvas's picture, zoomed to fit the canvas width and centred.
    void Pic(const QImage& picture);
    const QImage& picture() const { return mPic; }

    // The canvas's own drag-scroll position.
    int mXScroll = 0;
    int mYScroll = 0;

    // Window hooks (set by the main window).
    std::function<void(QDropEvent*)> onDropObject;
    std::function<void(int x, int y)> onMouseMove;
    std::function<bool(int x, int y, int deltaX, int deltaY)> onMouseWheel;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DocumentState& doc_;
    QImage mPic;
    double mZoomFactor = 1.0;
};
