#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// How the canvas lays the picture out: picture pixel (px, py) is shown at view
// position (px * zoom - scrollX, py * zoom - scrollY). Painting, pointer tracking
// and the mouse tools all go through this one mapping, so what is under the
// pointer is exactly what is drawn there.
struct ViewMapping {
    double zoom = 1.0;    // view pixels per picture pixel, never 0
    int64_t scrollX = 0;  // scrollbar values, view pixels
    int64_t scrollY = 0;

    // Picture coordinates (not truncated) of a view point.
    QPointF toPicture(QPointF view) const {
        return {(view.x() + double(scrollX)) / zoom, (view.y() + double(scrollY)) / zoom};
    }
    // View position of a picture coordinate.
    QPointF toView(QPointF picture) const {
        return {picture.x() * zoom - double(scrollX), picture.y() * zoom - double(scrollY)};
    }

    // The whole picture pixel under a view point, or nothing when the point is not
    // over a picture of `size`. Coordinates left of or above the picture count as 0.
    std::optional<QPoint> pixelAt(QPoint view, QSize size) const {
        const int64_t px = wholeNonNegative((int64_t(view.x()) + scrollX) / zoom);
        const int64_t py = wholeNonNegative((int64_t(view.y()) + scrollY) / zoom);
        if (px >= size.width() || py >= size.height()) return std::nullopt;
        return QPoint(int(px), int(py));
    }

    // A usable mapping: a positive, finite zoom.
    bool valid() const { return zoom > 0.0 && std::isfinite(zoom); }
    // Picture column/row under a view coordinate and a view length in picture
    // pixels, truncated toward zero (negative results are kept; NaN gives 0).
    int64_t column(double viewX) const { return truncated((viewX + double(scrollX)) / zoom); }
    int64_t row(double viewY) const { return truncated((viewY + double(scrollY)) / zoom); }
    int64_t length(double viewLength) const { return truncated(viewLength / zoom); }

    // Where the whole picture lands on the view: its corner at (-scrollX, -scrollY),
    // its size the zoomed size cut to whole view pixels.
    QRect pictureRect(QSize size) const {
        return QRect(int(-scrollX), int(-scrollY), int(size.width() * zoom),
                     int(size.height() * zoom));
    }

    // Truncation toward zero into a safe integer range (NaN gives 0).
    static int64_t truncated(double v) {
        static constexpr double kLimit = double(int64_t(1) << 40);  // far beyond any picture
        if (std::isnan(v)) return 0;
        return int64_t(std::clamp(v, -kLimit, kLimit));
    }

private:
    static int64_t wholeNonNegative(double v) {
        if (!(v > 0)) return 0;  // negative and NaN
        return int64_t(v);
    }
};

// A scrollbar's largest value: the whole view pixels by which the zoomed picture
// exceeds the canvas in that direction, never below 0.
inline int64_t scrollMaximum(int64_t pictureSize, double zoom, int64_t canvasSize) {
    const double over = double(pictureSize) * zoom - double(canvasSize);
    return over > 0 ? int64_t(over) : 0;
}
