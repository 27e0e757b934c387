/*
 * Paints one channel's histogram above two level ramps and lets the user drag the bounds of two
 * ranges. SetHistogram stores pointers to the owner's data; a press picks a bound, a drag writes
 * the new level straight into the owner's range, and the matching Notify method reports it. The
 * press also records its x and the bound's value, which drag and release both measure against. The
 * pointed-to data must stay alive for as long as the control holds it.
 */
#include "dialogs/levels/HistogramControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/ExceptionGuard.h"

namespace {
// Level v stands at x = v + 10; rows are counted up from the bottom edge (H).
constexpr int kLeft = 10;
constexpr int kBarsBase = 75;    // bars stand on H - 75
constexpr int kBarsSpare = 112;  // a full bar is H - 110 long: 2 + (H - 112)
constexpr int kInputRampTop = 60, kInputRampBottom = 50;
constexpr int kOutputRampTop = 12, kOutputRampBottom = 2;
constexpr int kInputTip = 62, kOutputTip = 14;
// Each band starts at its ramp's top edge and reaches 12 rows higher, which takes in the arrow:
// the input arrow fills rows 62 to 66, inside 60 to 72.
constexpr int kInputBandTop = 72, kInputBandBottom = 60;
constexpr int kOutputBandTop = 24, kOutputBandBottom = 12;

QColor rampColour(int type, int v) {
    switch (type) {
        case 0:
            return QColor(v, v, v);
        case 1:
            return QColor(v, 0, 0);
        case 2:
            return QColor(0, v, 0);
        default:
            return QColor(0, 0, v);
    }
}

QColor barColour(int type) {
    switch (type) {
        case 0:
            return QColor(0, 0, 0);
        case 1:
            return QColor(255, 0, 0);
        case 2:
            return QColor(0, 255, 0);
        default:
            return QColor(0, 0, 255);
    }
}

// The handle of `bound` takes a press from bound + 6 to bound + 14.
bool onHandle(int x, uint8_t bound) {
    return x >= bound + 6 && x <= bound + 14;
}
}  // namespace

HistogramControl::HistogramControl(QWidget* parent) : QWidget(parent) {
    // A press here leaves the keyboard focus where it is, so a level field being edited is not
    // committed by it; the dialog reads its fields when they lose focus.
    setFocusPolicy(Qt::NoFocus);
}

void HistogramControl::setType(int type) {
    type_ = type;
    update();
}

// All three pointers are replaced before the first report, so a listener never meets a mix of old
// and new. With live preview on, one call emits UpdatePreview twice, once for each range.
void HistogramControl::SetHistogram(const Histogram* histogram, Range* input, Range* output) {
    histogram_ = histogram;
    input_ = input;
    output_ = output;
    NotifyInputValueChanged();
    NotifyOutputValueChanged();
    update();
}

void HistogramControl::NotifyInputValueChanged() {
    // The range goes out before UpdatePreview because the dialog's slot copies it to all three
    // channels in the RGB view; a preview requested earlier would use outdated green and blue
    // ranges.
    if (input_) emit InputRangeChanged(input_->Minimum, input_->Maximum);
    update();
    if (livePreview_) emit UpdatePreview();
}

void HistogramControl::NotifyOutputValueChanged() {
    if (output_) emit OutputRangeChanged(output_->Minimum, output_->Maximum);
    update();
    if (livePreview_) emit UpdatePreview();
}

void HistogramControl::NotifyUpdatePreview() {
    emit UpdatePreview();
}

void HistogramControl::paintEvent(QPaintEvent*) {
    // PrePaint listeners draw beneath the control's own content and PostPaint listeners on top,
    // both with this painter, which is gone once the lambda returns.
    runGuarded([this] {
        QPainter g(this);
        emit PrePaint(g);
        const int h = height();
        for (int v = 0; v < 256; ++v) {
            g.setPen(rampColour(type_, v));
            g.drawLine(v + kLeft, h - kInputRampTop, v + kLeft, h - kInputRampBottom);
            g.drawLine(v + kLeft, h - kOutputRampTop, v + kLeft, h - kOutputRampBottom);
        }
        if (input_ && output_) {
            DrawArrow(g, input_->Minimum + kLeft, h - kInputTip);
            DrawArrow(g, input_->Maximum + kLeft, h - kInputTip);
            DrawArrow(g, output_->Minimum + kLeft, h - kOutputTip);
            DrawArrow(g, output_->Maximum + kLeft, h - kOutputTip);
        }
        // A histogram whose counts are all 0 has Maximum 0 and draws nothing.
        if (histogram_ && histogram_->Maximum > 0) {
            g.setPen(barColour(type_));
            const double base = h - kBarsBase;
            const double scale = double(h - kBarsSpare) / double(histogram_->Maximum);
            for (int i = 0; i < 256; ++i) {
                const uint64_t count = histogram_->Value(i);
                if (count == 0) continue;
                // At a height of 366 the base is 291 and the scale 254 / Maximum: with a Maximum
                // of 1000, a count of 500 is 127 + 2 long and tops out at 162. The extra 2 keeps
                // rare levels visible, and is why zero counts are skipped above.
                const double top = base - (double(count) * scale + 2.0);
                g.drawLine(QPointF(i + kLeft, top), QPointF(i + kLeft, base));
            }
        }
        emit PostPaint(g);
    });
}

void HistogramControl::DrawArrow(QPainter& g, int x, int y) {
    g.setPen(QColor(0, 0, 0));
    // Seven vertical lines share the top row and stop |dx| rows short of the tip: the middle one
    // covers 5 pixels, the outermost 2.
    for (int dx = -3; dx <= 3; ++dx) g.drawLine(x + dx, y - 4, x + dx, y - std::abs(dx));
}

// A miss leaves movingPart_ naming the previous handle; it is dragging_, set from the result, that
// keeps later moves from acting on it.
bool HistogramControl::Event_MouseDown(int x, int y) {
    mouseDownX_ = x;
    const int h = height();
    auto grab = [&](Range* range, Part minimum, Part maximum) {
        if (!range) return false;
        // Where the two zones overlap the minimum wins.
        if (onHandle(x, range->Minimum)) {
            movingPart_ = minimum;
            currentValue_ = range->Minimum;
            return true;
        }
        // With a range of 100..104, x from 106 to 114 has already gone to the minimum, so the
        // maximum is left 115 to 118.
        if (onHandle(x, range->Maximum)) {
            movingPart_ = maximum;
            currentValue_ = range->Maximum;
            return true;
        }
        return false;
    };
    if (y >= h - kInputBandTop && y <= h - kInputBandBottom)
        return grab(input_, kInputMinimum, kInputMaximum);
    if (y >= h - kOutputBandTop && y <= h - kOutputBandBottom)
        return grab(output_, kOutputMinimum, kOutputMaximum);
    return false;
}

// Looked up anew on each call instead of being kept from the press, so a range replaced by
// SetHistogram is followed and a null one yields null.
uint8_t* HistogramControl::grabbedBound() const {
    switch (movingPart_) {
        case kInputMinimum:
            return input_ ? &input_->Minimum : nullptr;
        case kInputMaximum:
            return input_ ? &input_->Maximum : nullptr;
        case kOutputMinimum:
            return output_ ? &output_->Minimum : nullptr;
        case kOutputMaximum:
            return output_ ? &output_->Maximum : nullptr;
        default:
            return nullptr;
    }
}

void HistogramControl::Event_MouseDrag(int x) {
    uint8_t* bound = grabbedBound();
    if (!bound) return;
    // The handle follows the pointer's whole movement since the press, held
    // within 0..255 and never past its partner.
    int n = std::clamp(currentValue_ + (x - mouseDownX_), 0, 255);
    const bool input = movingPart_ == kInputMinimum || movingPart_ == kInputMaximum;
    // The dereference relies on the check above: a non-null bound means its range is set.
    Range& range = input ? *input_ : *output_;
    if (movingPart_ == kInputMinimum || movingPart_ == kOutputMinimum)
        n = std::min<int>(n, range.Maximum);
    else
        n = std::max<int>(n, range.Minimum);
    // Movement beyond a limit changes nothing and so emits nothing.
    if (n == *bound) return;
    *bound = uint8_t(n);
    if (input)
        NotifyInputValueChanged();
    else
        NotifyOutputValueChanged();
}

void HistogramControl::Event_MouseUp() {
    const uint8_t* bound = grabbedBound();
    // Asks for a preview even when live preview is off, but not after a plain click or a drag that
    // ended where it began.
    if (bound && *bound != currentValue_) emit UpdatePreview();
}

void HistogramControl::mousePressEvent(QMouseEvent* event) {
    runGuarded([&] {
        // Cleared before the button test, so pressing another button ends a drag in progress.
        dragging_ = false;
        if (event->button() != Qt::LeftButton) return;
        const QPoint p = event->position().toPoint();
        dragging_ = Event_MouseDown(p.x(), p.y());
    });
    if (!dragging_) event->ignore();
}

void HistogramControl::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return event->ignore();
    runGuarded([&] { Event_MouseDrag(event->position().toPoint().x()); });
}

void HistogramControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return event->ignore();
    // Cleared before the listeners run, while movingPart_ is kept because Event_MouseUp still
    // needs it to find the bound.
    dragging_ = false;
    runGuarded([&] { Event_MouseUp(); });
}
