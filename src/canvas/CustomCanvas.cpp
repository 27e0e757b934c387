// The picture view: zoom, picture, cursors and the mouse tools.
#include "canvas/CustomCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "app/DocumentState.h"
#include "app/ExceptionGuard.h"
#include "app/ProgramResources.h"

// Turns Qt's mouse, wheel and drop events into tool actions on the document and on the canvas's
// own state. Left-button events become whole view pixels and go to Event_MouseDown,
// Event_MouseDrag and Event_MouseUp, which each look up the current mode and act on it; a press
// sets up the state that later drags and the release rely on. Ruler, protractor and pick positions
// pass through mapping() into picture coordinates, while a selection stays in view pixels. The
// window is reached through hooks that are tested before use, and mouse tracking lets moves arrive
// with no button held.
CustomCanvas::CustomCanvas(DocumentState& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    // The canvas paints only the picture; the window shows wherever it does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CustomCanvas::setZoomFactor(double zoom) {
    if (!(zoom >= MinZoom && zoom <= MaxZoom)) return;  // NaN fails both tests
    mZoomFactor = zoom;
    update();
}

void CustomCanvas::Pic(const QImage& picture) {
    // Stored even when null, but zoom and scroll then stay as they were. Painting and the tools
    // read the document's picture, not this one.
    mPic = picture;
    if (picture.isNull() || picture.width() == 0) return;
    // setZoomFactor refuses a fit outside the limits and the previous zoom stays: an 800-pixel
    // canvas and an 8000-pixel picture give 0.1, below the default minimum of 0.2.
    setZoomFactor(double(width()) / picture.width());
    mXScroll = int64_t(width() * 0.5 - picture.width() * 0.5);
    mYScroll = int64_t(height() * 0.5 - picture.height() * 0.5);
    update();
}

// Built afresh on each call, so a change of zoom or of the document's scroll offsets takes effect
// at the next paint or press.
ViewMapping CustomCanvas::mapping() const {
    return ViewMapping{mZoomFactor, doc_.scrollOffsetX, doc_.scrollOffsetY};
}

int64_t CustomCanvas::GetImageWidth() const {
    return doc_.mypict.isNull() ? 0 : doc_.mypict.width();
}

int64_t CustomCanvas::GetImageHeight() const {
    return doc_.mypict.isNull() ? 0 : doc_.mypict.height();
}

bool CustomCanvas::IsPointInsideImage(double x, double y) const {
    const auto w = double(GetImageWidth());
    const auto h = double(GetImageHeight());
    // The far edges count as inside, so x may equal the width; a coordinate that passes is not
    // necessarily a valid pixel index.
    return x >= 0 && x <= w && y >= 0 && y <= h;  // NaN fails
}

void CustomCanvas::RemoveProtractor() {
    vertexX = vertexY = arm1X = arm1Y = arm2X = arm2Y = -1.0;
    // The painting goes by this count, so resetting it is what hides the protractor at the next
    // paint.
    clickCount = 0;
}

double CustomCanvas::CalculateAngle(double x1, double y1, double x2, double y2) {
    const double m1 = std::sqrt(x1 * x1 + y1 * y1);
    const double m2 = std::sqrt(x2 * x2 + y2 * y2);
    if (m1 == 0 || m2 == 0) return 0;
    // Rounding can push the cosine of a straight or a zero angle just past ±1.
    const double cosine = std::clamp((x1 * x2 + y1 * y2) / (m1 * m2), -1.0, 1.0);
    // acos yields 0 to π, so the result has no direction: swapping the arms gives the same angle,
    // and a reflex angle is never reported.
    return std::acos(cosine) * 57.29577951308238;
}

double CustomCanvas::Clamp(double value, double minimum, double maximum) {
    // The minimum wins if the limits cross, and NaN comes out as the minimum, which rulerPoint can
    // then convert to an integer.
    return std::max(minimum, std::min(value, maximum));
}

const QImage& CustomCanvas::CrosshairImage() {
    static QImage picture;
    if (picture.isNull()) {
        useProgramResources();
        picture = QImage(QStringLiteral(":/CrosshairImage.png"));
    }
    return picture;
}

// Made once and reused: every cursor from the same picture looks the same.
const QCursor& CustomCanvas::CrosshairCursor() const {
    if (!crosshairMade_) {
        const QImage& picture = CrosshairImage();
        crosshair_ = picture.isNull() ? QCursor(Qt::CrossCursor)
                                      : QCursor(QPixmap::fromImage(picture), picture.width() / 2,
                                                picture.height() / 2);
        // Set only once the picture has loaded; until then callers get the plain cross cursor and
        // each call tries the picture again.
        crosshairMade_ = !picture.isNull();
    }
    return crosshair_;
}

int CustomCanvas::currentMode() const {
    // Without a hook the mode is CrosshairsOnly, which no tool or overlay handles.
    return mouseMode ? mouseMode() : CrosshairsOnly;
}

// --- Mouse tools ---

void CustomCanvas::Event_MouseDown(int x, int y) {
    switch (currentMode()) {
        case Drag:
            setCursor(Qt::ClosedHandCursor);
            break;
        case Select:
            // Start and current point begin equal, so a paint before the first move sees an empty
            // rectangle and not the end of an earlier drag.
            doc_.mStartX = doc_.mCurrentX = x;
            doc_.mStartY = doc_.mCurrentY = y;
            doc_.mDragging = true;
            break;
        case DrawRuler:
            rulerPoint(x, y, doc_.startX, doc_.startY);
            doc_.endX = doc_.startX;
            doc_.endY = doc_.startY;
            doc_.isDrawing = true;
            break;
        case DrawProtractor:
            protractorPress(x, y);
            break;
        case GetPixelRow:
            pick(x, y, true);
            break;
        case GetPixelColumn:
            pick(x, y, false);
            break;
        default:
            break;
    }
    // Recorded in every mode; dragStep measures the first travel from here.
    PrevMouseX = x;
    PrevMouseY = y;
}

void CustomCanvas::Event_MouseDrag(int x, int y) {
    switch (currentMode()) {
        case Drag:
            dragStep(x, y);
            break;
        case Select:
            // Moves count only after a press in this mode, so switching modes with the button held
            // does not start a selection.
            if (!doc_.mDragging) break;
            doc_.mCurrentX = x;
            doc_.mCurrentY = y;
            update();
            break;
        case DrawRuler:
            if (!doc_.isDrawing) break;
            rulerPoint(x, y, doc_.endX, doc_.endY);
            update();
            break;
        default:
            break;
    }
}

void CustomCanvas::Event_MouseUp(int x, int y) {
    switch (currentMode()) {
        case Drag:
            setCursor(Qt::OpenHandCursor);
            break;
        case Select:
            setCursor(CrosshairCursor());
            if (!doc_.mDragging) break;
            doc_.mCurrentX = x;
            doc_.mCurrentY = y;
            // The smaller coordinate becomes the corner, so any drag direction works: press
            // (80,50), release (30,90) gives left 30, top 50, 50 by 40. A click without movement
            // stores a rectangle of size zero.
            doc_.mSelectedRect = QRectF(double(std::min(doc_.mStartX, doc_.mCurrentX)),
                                        double(std::min(doc_.mStartY, doc_.mCurrentY)),
                                        double(std::abs(doc_.mCurrentX - doc_.mStartX)),
                                        double(std::abs(doc_.mCurrentY - doc_.mStartY)));
            doc_.mDragging = false;
            update();
            break;
        case DrawRuler:
            doc_.isDrawing = false;
            break;
        default:
            break;
    }
}

// The picture moves with the hand: the pointer's travel in view pixels is taken
// off the scrollbars' current values, within their ranges.
void CustomCanvas::dragStep(int x, int y) {
    if (x == PrevMouseX && y == PrevMouseY) return;
    const ScrollBars bars = scrollBars ? scrollBars() : ScrollBars{};
    // With the bar at 100, moving the pointer from 50 to 70 gives 80. The upper limit is held at 0
    // or more because std::clamp needs its limits in order.
    mXScroll = std::clamp<int64_t>(bars.x - (x - PrevMouseX), 0, std::max<int64_t>(0, bars.maxX));
    mYScroll = std::clamp<int64_t>(bars.y - (y - PrevMouseY), 0, std::max<int64_t>(0, bars.maxY));
    if (setScrollBars) setScrollBars(mXScroll, mYScroll);
    update();
    // Moves on even when the bars are at their limit, so reversing the drag takes effect at once.
    PrevMouseX = x;
    PrevMouseY = y;
}

// A ruler end: the picture point under the pointer, kept on the picture, in whole pixels.
void CustomCanvas::rulerPoint(int x, int y, int64_t& px, int64_t& py) const {
    const QPointF p = mapping().toPicture(QPointF(x, y));
    // The width itself can be reached, so a ruler across a 100-pixel picture runs from 0 to 100
    // and reads 100 px. Without a picture both ends fall to 0.
    px = int64_t(Clamp(p.x(), 0, double(GetImageWidth())));
    py = int64_t(Clamp(p.y(), 0, double(GetImageHeight())));
}

void CustomCanvas::protractorPress(int x, int y) {
    const QPointF p = mapping().toPicture(QPointF(x, y));
    // A press after the third point starts over; clearing comes before the inside test, so a press
    // beside the picture also drops the old protractor.
    if (clickCount == 3) RemoveProtractor();
    if (!IsPointInsideImage(p.x(), p.y())) return;
    if (clickCount == 0) {
        // Fractions are kept here, unlike the ruler's whole pixels, so the angle stays precise at
        // high zoom.
        vertexX = p.x();
        vertexY = p.y();
    } else if (clickCount == 1) {
        arm1X = p.x();
        arm1Y = p.y();
    } else {
        arm2X = p.x();
        arm2Y = p.y();
    }
    ++clickCount;
    update();
}

// A row or column pick takes the pixel under the press; beside the picture it is ignored.
void CustomCanvas::pick(int x, int y, bool row) {
    if (doc_.mypict.isNull()) return;
    const auto pixel = mapping().pixelAt(QPoint(x, y), doc_.mypict.size());
    if (!pixel) return;
    if (row) {
        // Stored before the hook runs, so the hook finds the document already up to date.
        doc_.ScanLineSelected = pixel->y();
        if (onPickRow) onPickRow(doc_.ScanLineSelected);
    } else {
        doc_.ScanColumnSelected = pixel->x();
        if (onPickColumn) onPickColumn(doc_.ScanColumnSelected);
    }
}

// --- Qt events ---

void CustomCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // Qt does not support exceptions leaving an event handler, hence the guard around the tool
    // code.
    runGuarded([&] { Event_MouseDown(p.x(), p.y()); });
    event->accept();
}

void CustomCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // While the left button is held, moves go to the tools and the hover hook is not called.
    if (event->buttons() & Qt::LeftButton) {
        runGuarded([&] { Event_MouseDrag(p.x(), p.y()); });
    } else if (onMouseMove) {
        runGuarded([&] { onMouseMove(p.x(), p.y()); });
    }
}

void CustomCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    runGuarded([&] { Event_MouseUp(p.x(), p.y()); });
}

void CustomCanvas::wheelEvent(QWheelEvent* event) {
    // Only the direction counts: one zoom step per wheel event, whatever its size.
    const QPoint delta = event->angleDelta();
    // Stays false when there is no hook, and the ignored event then passes on to the parent
    // widget.
    bool handled = false;
    if (onMouseWheel) {
        runGuarded([&] {
            handled = onMouseWheel(int(event->position().x()), int(event->position().y()),
                                   delta.x(), -delta.y());
        });
    }
    if (handled) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CustomCanvas::enterEvent(QEnterEvent*) {
    if (onMouseEnter) runGuarded([this] { onMouseEnter(); });
}

void CustomCanvas::leaveEvent(QEvent*) {
    if (onMouseExit) runGuarded([this] { onMouseExit(); });
}

void CustomCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only if the drag was accepted on entry, so other kinds of data never
    // reach dropEvent.
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CustomCanvas::dropEvent(QDropEvent* event) {
    if (onDropObject) onDropObject(event);
}
