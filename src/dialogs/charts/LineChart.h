#pragma once

#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

// A series of numbers, each with a text label, drawn as a line chart onto any
// surface its owner hands to Draw: background, optional border, centred title,
// two axes, six value labels with ticks, the points joined by lines and marked
// with dots, and each point's label under the horizontal axis. It never repaints
// by itself; every Draw lays the chart out afresh from the surface's size.
class LineChart {
public:
    LineChart() = default;

    void AddDataPoint(double value, const QString& label);
    void ClearData();
    void Draw(QPainter& g, QSize surface) const;

    void SetAxisColor(QRgb color) { mAxisColor = color; }
    void SetBackgroundColor(QRgb color) { mBackgroundColor = color; }
    void SetBorder(bool show, int64_t width, QRgb color) {
        mShowBorder = show;
        mBorderWidth = width;
        mBorderColor = color;
    }
    void SetLineColor(QRgb color) { mLineColor = color; }
    // (0, 0) lets the range follow the points; any other pair fixes it.
    void SetManualMinMax(double minimum, double maximum);
    void SetPointColor(QRgb color) { mPointColor = color; }
    void SetTextColor(QRgb color) { mTextColor = color; }
    void SetTitle(const QString& title) { mTitle = title; }
    void SetTitleColor(QRgb color) { mTitleColor = color; }

    // Read access for the owner's window and tests.
    const std::vector<double>& data() const { return mData; }
    const std::vector<QString>& labels() const { return mLabels; }
    const QString& title() const { return mTitle; }
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }
    bool manualMinMax() const { return mManualMinMax; }

    // Where everything goes on a surface of a given size.
    struct Layout {
        int plotWidth = 0, baseLine = 0, plotHeight = 0, labelLine = 0;
        double low = 0, high = 0;  // the value range drawn (a zero range is widened)
        std::vector<QPoint> points;
        std::array<int, 6> tickY{};
        std::array<QString, 6> tickText;
        // Markers only where neighbouring points lie far enough apart to tell
        // them apart; a dot on each of a thousand points would make a band.
        bool markers = true;
    };
    Layout layout(QSize surface) const;

    // A value as the value labels show it: at most two decimals, no trailing zeros.
    static QString formatValue(double value);

private:
    QRgb mAxisColor = 0x000000;
    QRgb mBackgroundColor = 0xFFFFFF;
    QRgb mBorderColor = 0x000000;
    int64_t mBorderWidth = 1;
    std::vector<double> mData;
    std::vector<QString> mLabels;
    QRgb mLineColor = 0x2E86C1;
    bool mManualMinMax = false;
    double mMaxValue = 0.0;
    double mMinValue = 0.0;
    int64_t mPadding = 40;
    QRgb mPointColor = 0x2874A6;
    bool mShowBorder = false;
    QRgb mTextColor = 0x333333;
    QString mTitle;
    QRgb mTitleColor = 0x17202A;
};
