/*
 * Collects values with their labels, keeps the value range and paints the chart. Points go in one
 * at a time and widen the range unless it was fixed by hand. Draw first has layout() turn data,
 * range and surface size into pixel positions, then paints at those positions from the background
 * forward. Values and labels sit in two vectors that must stay equally long, since Draw reads both
 * by the same index.
 */
#include "dialogs/charts/LineChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMarkerSize = 6;  // diameter of a point's dot

QColor opaque(QRgb rgb) {
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// Whole view pixels, cut toward zero; values far off the surface are held at a
// distance the painter can still take.
int whole(double v) {
    // The limit comes before the cast because converting a double outside int's range is
    // undefined; a y of 1e12 becomes 16777216.
    constexpr double kFar = 1 << 24;
    return int(std::clamp(v, -kFar, kFar));
}

void setFont(QPainter& g, int points, bool bold) {
    QFont font = g.font();
    font.setPointSize(points);
    font.setBold(bold);
    g.setFont(font);
}

}  // namespace

void LineChart::AddDataPoint(double value, const QString& label) {
    mData.push_back(value);
    mLabels.push_back(label);
    if (mManualMinMax) return;
    // The first point replaces the starting 0 and 0; without this, values from 100 to 200 would be
    // drawn on a range that begins at 0.
    if (mData.size() == 1) {
        mMinValue = mMaxValue = value;
    } else {
        mMaxValue = std::max(mMaxValue, value);
        mMinValue = std::min(mMinValue, value);
    }
}

void LineChart::ClearData() {
    mData.clear();
    mLabels.clear();
    mMaxValue = std::max(mMaxValue, 0.0);
    mMinValue = std::min(mMinValue, 0.0);
}

void LineChart::SetManualMinMax(double minimum, double maximum) {
    if (minimum == 0 && maximum == 0) {
        mManualMinMax = false;
        mMinValue = mMaxValue = 0.0;
        return;
    }
    mManualMinMax = true;
    mMinValue = minimum;
    mMaxValue = maximum;
}

QString LineChart::formatValue(double value) {
    // Worked through: 12.5 gives "12.50" and then "12.5"; 3 gives "3.00", "3." and "3"; -0.001
    // gives "-0.00", "-0" and at last "0". 100 keeps its zeros because the point stops the
    // chopping.
    QString text = QString::number(value, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

LineChart::Layout LineChart::layout(QSize surface) const {
    // On a surface of 400 by 278 with the padding of 40, the plot is 320 wide and 198 high, and
    // its base line lies at y 238.
    Layout out;
    const double w = surface.width();
    const double h = surface.height();
    const double p = double(mPadding);
    out.plotWidth = int(w - 2 * p);
    out.baseLine = int(h - p);
    out.plotHeight = int(h - 2 * p);
    out.labelLine = out.baseLine + 15;

    // A range of zero width (a flat profile) is widened by one either way, so the
    // line lies mid-height instead of the scale dividing by zero.
    out.low = mMinValue;
    out.high = mMaxValue;
    if (!(out.high != out.low) || !std::isfinite(out.high - out.low)) {
        out.low -= 1.0;
        out.high += 1.0;
    }
    const size_t n = mData.size();
    const double xStep = n > 1 ? out.plotWidth / double(n - 1) : 0.0;
    // A dot needs its 6 pixels and a gap of 2: a plot 320 wide has dots for up to 41 points, 8
    // pixels apart.
    out.markers = xStep >= kMarkerSize + 2;
    const double valueScale = out.plotHeight / (out.high - out.low);
    out.points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double y = out.baseLine - (mData[i] - out.low) * valueScale;
        out.points.emplace_back(whole(double(i) * xStep + p), whole(std::isfinite(y) ? y : 0));
    }
    const double step = (out.high - out.low) / 5;
    const double pixelStep = out.plotHeight / 5.0;
    for (int j = 0; j <= 5; ++j) {
        out.tickText[size_t(j)] = formatValue(j * step + out.low);
        out.tickY[size_t(j)] = int(out.baseLine - j * pixelStep);
    }
    return out;
}

void LineChart::Draw(QPainter& g, QSize surface) const {
    // Below two points nothing is painted, not even the background.
    if (mData.size() < 2) return;
    const Layout l = layout(surface);
    const int w = surface.width();
    const int h = surface.height();
    const int p = int(mPadding);

    g.fillRect(QRect(0, 0, w, h), opaque(mBackgroundColor));
    if (mShowBorder) {
        g.setPen(opaque(mBorderColor));
        g.setBrush(Qt::NoBrush);
        for (int64_t i = 0; i < mBorderWidth; ++i) {
            const int d = int(i);
            g.drawRect(QRect(d, d, w - 2 * d, h - 2 * d).adjusted(0, 0, -1, -1));
        }
    }

    g.setPen(opaque(mTitleColor));
    setFont(g, 14, true);
    g.drawText(QPointF((w - QFontMetricsF(g.font()).horizontalAdvance(mTitle)) * 0.5, 20), mTitle);
    setFont(g, 10, false);

    g.setPen(opaque(mAxisColor));
    g.drawLine(p, l.baseLine, p + l.plotWidth, l.baseLine);
    g.drawLine(p, l.baseLine, p, p);

    const QFontMetricsF metrics(g.font());
    for (size_t i = 0; i < l.points.size(); ++i) {
        const QPoint pt = l.points[i];
        if (i > 0) {
            // Set again for each segment, because the dot or label of the point before changed the
            // pen.
            g.setPen(opaque(mLineColor));
            g.drawLine(l.points[i - 1], pt);
        }
        if (l.markers) {
            g.setPen(Qt::NoPen);
            g.setBrush(opaque(mPointColor));
            g.drawEllipse(QRect(pt.x() - kMarkerSize / 2, pt.y() - kMarkerSize / 2, kMarkerSize,
                                kMarkerSize));
            g.setBrush(Qt::NoBrush);
        }
        if (!mLabels[i].isEmpty()) {
            g.setPen(opaque(mTextColor));
            g.drawText(QPointF(pt.x() - metrics.horizontalAdvance(mLabels[i]) * 0.5, l.labelLine),
                       mLabels[i]);
        }
    }

    g.setPen(opaque(mTextColor));
    // Each value label stands on its tick: the middle of its digits at the tick's height.
    const double toBaseline = metrics.capHeight() * 0.5;
    for (size_t j = 0; j < 6; ++j) {
        g.drawText(QPointF(5, l.tickY[j] + toBaseline), l.tickText[j]);
        g.drawLine(p - 3, l.tickY[j], p, l.tickY[j]);
    }
}
