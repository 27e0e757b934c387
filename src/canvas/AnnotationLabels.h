#pragma once

#include <QPointF>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

// The texts of the ruler and protractor labels and where the ruler's goes.

// The ruler's length in picture pixels, cut to a whole number: "99 px".
inline QString rulerLengthText(int64_t startX, int64_t startY, int64_t endX, int64_t endY) {
    const auto dx = double(endX - startX);
    const auto dy = double(endY - startY);
    return QString::number(int64_t(std::sqrt(dx * dx + dy * dy))) + QStringLiteral(" px");
}

// Beside the middle of the ruler (view points s and e): above a flat one, right of
// a steep one, up and right of a diagonal one; kept inside the canvas.
inline QPointF rulerLabelPoint(QPointF s, QPointF e, int64_t spanX, int64_t spanY, QSize canvas) {
    const QPointF mid((s.x() + e.x()) * 0.5, (s.y() + e.y()) * 0.5);
    QPointF p;
    if (spanX > spanY) {
        p = QPointF(mid.x(), mid.y() - 10);
    } else if (spanY > spanX) {
        p = QPointF(mid.x() + 10, mid.y());
    } else {
        p = QPointF(mid.x() + 5, mid.y() - 5);
    }
    const auto clamp = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    return QPointF(clamp(p.x(), 5, canvas.width() - 50), clamp(p.y(), 10, canvas.height() - 10));
}

// The protractor's angle with one decimal: "90.0°".
inline QString angleText(double degrees) {
    return QString::number(degrees, 'f', 1) + QChar(0x00B0);
}
