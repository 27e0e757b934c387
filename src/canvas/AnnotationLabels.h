#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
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

// Where a label of size `text` goes beside a line through `at`: on the side the
// unit normal `away` points to, its nearest edge `gap` from the line.
inline QRectF besideLine(QPointF at, QPointF away, QSizeF text, double gap) {
    const double reach =
        (std::abs(away.x()) * text.width() + std::abs(away.y()) * text.height()) * 0.5;
    const QPointF centre = at + away * (reach + gap);
    return QRectF(centre.x() - text.width() * 0.5, centre.y() - text.height() * 0.5, text.width(),
                  text.height());
}

// The ruler's label (view points s and e), beside its middle on the side away
// from the line, so the line never runs through it: above a flat or diagonal
// ruler, right of a steep one; kept inside the canvas.
inline QRectF rulerLabelRect(QPointF s, QPointF e, QSizeF text, QSize canvas) {
    constexpr double kGap = 6;  // clear of the 2-pixel line
    const QPointF mid((s.x() + e.x()) * 0.5, (s.y() + e.y()) * 0.5);
    const QPointF d = e - s;
    const double length = std::hypot(d.x(), d.y());
    QRectF r;
    if (length < 1e-9) {
        r = QRectF(QPointF(mid.x() + 5, mid.y() - 5 - text.height()), text);  // up and right
    } else {
        QPointF away(-d.y() / length, d.x() / length);
        const bool flat = std::abs(d.x()) >= std::abs(d.y());
        if (flat ? away.y() > 0 : away.x() < 0) away = -away;
        r = besideLine(mid, away, text, kGap);
    }
    const auto clamp = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    r.moveLeft(clamp(r.left(), 5, canvas.width() - text.width() - 5));
    r.moveTop(clamp(r.top(), 5, canvas.height() - text.height() - 5));
    return r;
}

// The protractor's label, at the vertex v outside the angle between the arms
// (ends a1 and a2): opposite their bisector, clear of both arms and the vertex dot.
inline QRectF protractorLabelRect(QPointF v, QPointF a1, QPointF a2, QSizeF text) {
    constexpr double kGap = 8;  // beyond the dot's radius of 5
    const auto unit = [](QPointF p) {
        const double length = std::hypot(p.x(), p.y());
        return length < 1e-9 ? QPointF() : p / length;
    };
    const QPointF u1 = unit(a1 - v), u2 = unit(a2 - v);
    QPointF away = unit(-(u1 + u2));
    if (away.isNull()) {
        // Opposite arms (or none): the side above the line they make.
        const QPointF u = u1.isNull() ? u2 : u1;
        away = u.isNull() ? unit(QPointF(1, -1)) : QPointF(u.y(), -u.x());
        if (away.y() > 0) away = -away;
    }
    return besideLine(v, away, text, kGap);
}

// The protractor's angle with one decimal: "90.0°".
inline QString angleText(double degrees) {
    return QString::number(degrees, 'f', 1) + QChar(0x00B0);
}
