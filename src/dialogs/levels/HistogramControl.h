#pragma once

#include <QWidget>
#include <cstdint>

#include "imaging/operations/Levels.h"

class QPainter;

// The levels dialog's interactive histogram: one channel's bars, an input ramp
// under them and an output ramp along the bottom, each with a handle for its
// range's Minimum and Maximum. Dragging a handle edits, in place, the range its
// owner handed over; every change is reported through the signals. Level v
// stands at x = v + 10; the rows are measured up from the bottom edge.
class HistogramControl : public QWidget {
    Q_OBJECT
public:
    using Range = imaging::operations::UInt8Range;
    using Histogram = imaging::operations::ChannelHistogram;

    // Which handle the latest press grabbed.
    enum Part { kNone = 0, kInputMinimum, kInputMaximum, kOutputMinimum, kOutputMaximum };

    explicit HistogramControl(QWidget* parent = nullptr);

    // Colour scheme: 0 grey ramps and black bars, 1 red, 2 green, other blue.
    int Type() const { return type_; }
    void setType(int type);
    // On: every change of a range also asks for a preview.
    bool LivePreview() const { return livePreview_; }
    void setLivePreview(bool on) { livePreview_ = on; }

    // Takes the histogram (may be null: no bars) and the two ranges, which stay
    // the owner's, then reports both ranges.
    void SetHistogram(const Histogram* histogram, Range* input, Range* output);
    Range* InputRange() const { return input_; }
    Range* OutputRange() const { return output_; }

    // Report a range as it stands: its signal, a repaint, and UpdatePreview when
    // live. An owner that writes a bound itself calls the matching one.
    void NotifyInputValueChanged();
    void NotifyOutputValueChanged();
    // Asks for a preview whatever LivePreview says.
    void NotifyUpdatePreview();

    Part movingPart() const { return movingPart_; }

signals:
    void InputRangeChanged(uint8_t lower, uint8_t upper);
    void OutputRangeChanged(uint8_t lower, uint8_t upper);
    void UpdatePreview();
    void PrePaint(QPainter& painter);
    void PostPaint(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // One handle: a black triangle 7 wide and 5 high, its tip at (x, y).
    virtual void DrawArrow(QPainter& painter, int x, int y);

private:
    bool Event_MouseDown(int x, int y);  // true: a handle is grabbed
    void Event_MouseDrag(int x);
    void Event_MouseUp();
    uint8_t* grabbedBound() const;

    int type_ = 0;
    bool livePreview_ = false;
    const Histogram* histogram_ = nullptr;  // the owner's
    Range* input_ = nullptr;                // the owner's
    Range* output_ = nullptr;               // the owner's
    int mouseDownX_ = 0;
    Part movingPart_ = kNone;
    int currentValue_ = 0;  // the grabbed bound at the press
    bool dragging_ = false;
};
