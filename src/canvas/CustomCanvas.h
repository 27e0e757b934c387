#pragma once

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "canvas/PictureLayer.h"
#include "canvas/ViewMapping.h"

struct DocumentState;
class QDropEvent;
class QPainter;

// The zoomable picture view. It paints the document's current picture at the
// document's scroll offsets and its own zoom factor, with the overlay of the
// current mouse mode (selection, ruler or protractor), and runs the mouse tools.
// Drops, pointer moves, wheel turns and pointer entry/exit go to its window
// through the hooks; so do the window's controls that the tools read or drive.
class CustomCanvas : public QWidget {
    Q_OBJECT
public:
    // Rows of the window's mouse-mode chooser.
    enum MouseMode {
        Drag = 0,
        Select = 1,
        CrosshairsOnly = 2,
        DrawRuler = 3,
        DrawProtractor = 4,
        GetPixelRow = 5,
        GetPixelColumn = 6
    };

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

    // The mapping between view and picture in force now.
    ViewMapping mapping() const;

    // Size of the document's current picture (0 without one).
    int64_t GetImageWidth() const;
    int64_t GetImageHeight() const;
    // Whether a picture coordinate lies on the current picture, edges included.
    bool IsPointInsideImage(double x, double y) const;

    // The drag tool's scroll position, in scrollbar units.
    int64_t mXScroll = 0;
    int64_t mYScroll = 0;
    // Last press or drag-step position, view pixels.
    int64_t PrevMouseX = 0;
    int64_t PrevMouseY = 0;

    // Protractor: vertex and arm ends in picture coordinates; -1 when not placed.
    double vertexX = -1.0, vertexY = -1.0;
    double arm1X = -1.0, arm1Y = -1.0;
    double arm2X = -1.0, arm2Y = -1.0;
    int64_t clickCount = 0;  // points placed, 0 to 3
    void RemoveProtractor();

    // Angle in degrees (0 to 180) between two vectors; 0 when either has length 0.
    static double CalculateAngle(double x1, double y1, double x2, double y2);
    static double Clamp(double value, double minimum, double maximum);

    // The crosshair cursor picture, read once from the program's resources, and
    // the cursor made from it with its hot spot at the picture's centre.
    static const QImage& CrosshairImage();
    const QCursor& CrosshairCursor() const;

    // Window hooks (set by the main window).
    std::function<void(QDropEvent*)> onDropObject;
    std::function<void(int x, int y)> onMouseMove;
    std::function<bool(int x, int y, int deltaX, int deltaY)> onMouseWheel;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    // The mouse mode in force (a MouseMode row; anything else draws and does nothing).
    std::function<int()> mouseMode;
    // The scrollbars: current values and maxima (minima are 0), and moving them.
    struct ScrollBars {
        int64_t x = 0, y = 0, maxX = 0, maxY = 0;
    };
    std::function<ScrollBars()> scrollBars;
    std::function<void(int64_t x, int64_t y)> setScrollBars;
    // A picked pixel row or column (already stored in the document).
    std::function<void(int64_t row)> onPickRow;
    std::function<void(int64_t column)> onPickColumn;

    // Draws what the canvas shows into `painter` for the area `area` (view pixels).
    void paintCanvas(QPainter& painter, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    // The mouse tools, in view pixels (the Qt events above call these).
    void Event_MouseDown(int x, int y);
    void Event_MouseDrag(int x, int y);
    void Event_MouseUp(int x, int y);

private:
    int currentMode() const;
    void dragStep(int x, int y);
    void rulerPoint(int x, int y, int64_t& px, int64_t& py) const;
    void protractorPress(int x, int y);
    void pick(int x, int y, bool row);

    void drawSelection(QPainter& g) const;
    void drawRuler(QPainter& g, const ViewMapping& m) const;
    void drawProtractor(QPainter& g, const ViewMapping& m) const;
    void DrawArrow(QPainter& g, double x, double y, double angle) const;
    void DrawClickMarker(QPainter& g, double x, double y) const;

    DocumentState& doc_;
    QImage mPic;
    double mZoomFactor = 1.0;
    PictureLayer layer_;
    mutable QCursor crosshair_;
    mutable bool crosshairMade_ = false;
};
