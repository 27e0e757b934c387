// The levels dialog's histogram control, driven by synthetic mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <string>
#include <vector>

#include "dialogs/levels/HistogramControl.h"

namespace {

using Range = imaging::operations::UInt8Range;
using Part = HistogramControl::Part;

// A control of the dialog's size (H = 366) that records its signals in order.
class HistogramControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        control.resize(276, 366);
        QObject::connect(&control, &HistogramControl::InputRangeChanged,
                         [this](uint8_t lo, uint8_t hi) { record("in", lo, hi); });
        QObject::connect(&control, &HistogramControl::OutputRangeChanged,
                         [this](uint8_t lo, uint8_t hi) { record("out", lo, hi); });
        QObject::connect(&control, &HistogramControl::UpdatePreview,
                         [this] { events.push_back("preview"); });
        give({0, 255}, {0, 255});
    }
    void record(const char* what, int lo, int hi) {
        events.push_back(std::string(what) + " " + std::to_string(lo) + "-" + std::to_string(hi));
    }
    void give(Range in, Range out) {
        input = in;
        output = out;
        control.SetHistogram(nullptr, &input, &output);
        events.clear();
    }
    bool mouse(QEvent::Type type, int x, int y) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(x, y), control.mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(&control, &event);
        return event.isAccepted();
    }
    bool press(int x, int y) { return mouse(QEvent::MouseButtonPress, x, y); }
    void drag(int x, int y) { mouse(QEvent::MouseMove, x, y); }
    void release(int x, int y) { mouse(QEvent::MouseButtonRelease, x, y); }

    HistogramControl control;
    Range input, output;
    std::vector<std::string> events;
};

TEST_F(HistogramControlTest, APressGrabsTheHandleWhoseZoneItHits) {
    struct Case {
        Range in, out;
        int x, y;
        Part grabbed;  // kNone: the press is refused
    };
    const Case cases[] = {
        // The input band is y 294..306, a handle's zone bound + 6 .. bound + 14.
        {{0, 255}, {0, 255}, 6, 294, Part::kInputMinimum},
        {{0, 255}, {0, 255}, 14, 294, Part::kInputMinimum},
        {{0, 255}, {0, 255}, 6, 306, Part::kInputMinimum},
        {{0, 255}, {0, 255}, 14, 306, Part::kInputMinimum},
        {{0, 255}, {0, 255}, 5, 294, Part::kNone},
        {{0, 255}, {0, 255}, 15, 294, Part::kNone},
        {{0, 255}, {0, 255}, 6, 293, Part::kNone},
        {{0, 255}, {0, 255}, 6, 307, Part::kNone},
        {{0, 255}, {0, 255}, 265, 300, Part::kInputMaximum},
        // Overlapping zones: the minimum wins.
        {{100, 104}, {0, 255}, 112, 300, Part::kInputMinimum},
        {{100, 104}, {0, 255}, 115, 300, Part::kInputMaximum},
        {{100, 104}, {0, 255}, 118, 300, Part::kInputMaximum},
        {{128, 128}, {0, 255}, 142, 300, Part::kInputMinimum},
        {{127, 128}, {0, 255}, 142, 300, Part::kInputMaximum},
        // The output band is y 342..354.
        {{0, 255}, {40, 200}, 46, 342, Part::kOutputMinimum},
        {{0, 255}, {40, 200}, 210, 354, Part::kOutputMaximum},
        {{0, 255}, {40, 200}, 46, 341, Part::kNone},
        {{0, 255}, {40, 200}, 46, 355, Part::kNone},
        // Between the bands and on the bars nothing is grabbed.
        {{0, 255}, {0, 255}, 10, 320, Part::kNone},
        {{0, 255}, {0, 255}, 10, 100, Part::kNone},
    };
    for (const Case& c : cases) {
        give(c.in, c.out);
        press(-100, -100);  // forget the last grab
        const bool taken = press(c.x, c.y);
        release(c.x, c.y);
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(taken, c.grabbed != Part::kNone) << where;
        if (c.grabbed != Part::kNone) {
            EXPECT_EQ(control.movingPart(), c.grabbed) << where;
        }
        EXPECT_EQ(input, c.in) << where;  // a press changes nothing
        EXPECT_EQ(output, c.out) << where;
        EXPECT_TRUE(events.empty()) << where;
    }
}

TEST_F(HistogramControlTest, ADraggedHandleFollowsThePointerWithinItsLimits) {
    struct Case {
        Range in, out;
        int pressX, pressY, dragX;
        Range inAfter, outAfter;
    };
    const Case cases[] = {
        // The offset to the pointer is kept: a press 3 right of the tip still moves by dx.
        {{0, 255}, {0, 255}, 13, 300, 53, {40, 255}, {0, 255}},
        // The minimum stops on the maximum, the maximum on the minimum.
        {{0, 200}, {0, 255}, 10, 300, 400, {200, 200}, {0, 255}},
        {{50, 255}, {0, 255}, 265, 300, -100, {50, 50}, {0, 255}},
        // The ends of 0..255, also with the pointer far outside the control.
        {{0, 250}, {0, 255}, 260, 300, 900, {0, 255}, {0, 255}},
        {{0, 255}, {100, 255}, 110, 348, -500, {0, 255}, {0, 255}},
        {{0, 255}, {0, 120}, 130, 348, 150, {0, 255}, {0, 140}},
    };
    for (const Case& c : cases) {
        give(c.in, c.out);
        ASSERT_TRUE(press(c.pressX, c.pressY)) << c.pressX;
        drag(c.dragX, c.pressY + 40);  // y does not matter while dragging
        release(c.dragX, c.pressY);
        EXPECT_EQ(input, c.inAfter) << c.pressX << " to " << c.dragX;
        EXPECT_EQ(output, c.outAfter) << c.pressX << " to " << c.dragX;
    }
    // Without a grab, moves and releases change nothing.
    give({10, 20}, {30, 40});
    EXPECT_FALSE(press(100, 100));
    drag(200, 300);
    release(200, 300);
    EXPECT_EQ(input, (Range{10, 20}));
    EXPECT_TRUE(events.empty());
}

TEST_F(HistogramControlTest, EventsComeInOrderWithLivePreviewOnAndOff) {
    // A drag of the output maximum in two steps, one of which changes nothing.
    auto dragOutputMaximum = [this] {
        events.clear();
        press(265, 348);
        drag(255, 348);
        drag(255, 348);
        drag(245, 348);
        release(245, 348);
    };
    control.setLivePreview(true);
    give({0, 255}, {0, 255});
    dragOutputMaximum();
    EXPECT_EQ(events, (std::vector<std::string>{"out 0-245", "preview", "out 0-235", "preview",
                                                "preview"}));
    control.setLivePreview(false);
    give({0, 255}, {0, 255});
    dragOutputMaximum();
    EXPECT_EQ(events, (std::vector<std::string>{"out 0-245", "out 0-235", "preview"}));

    // Away and back: the steps report, the release asks for no preview.
    give({0, 255}, {0, 255});
    press(10, 300);
    drag(30, 300);
    drag(10, 300);
    release(10, 300);
    EXPECT_EQ(events, (std::vector<std::string>{"in 20-255", "in 0-255"}));

    // Handing over the ranges reports both, with a preview each only when live.
    Range in{5, 6}, out{7, 8};
    control.SetHistogram(nullptr, &in, &out);
    EXPECT_EQ(events, (std::vector<std::string>{"in 20-255", "in 0-255", "in 5-6", "out 7-8"}));
    events.clear();
    control.setLivePreview(true);
    control.SetHistogram(nullptr, &in, &out);
    EXPECT_EQ(events, (std::vector<std::string>{"in 5-6", "preview", "out 7-8", "preview"}));
    events.clear();
    control.setLivePreview(false);
    control.NotifyUpdatePreview();
    EXPECT_EQ(events, std::vector<std::string>{"preview"});
}

QImage painted(HistogramControl& control) {
    QImage image(control.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // no background
    return image;
}

TEST_F(HistogramControlTest, RampsAndBarsTakeTheChannelsColour) {
    imaging::operations::ChannelHistogram histogram;
    histogram.counts[50] = 10;
    histogram.counts[60] = 5;
    histogram.Maximum = 10;
    give({0, 255}, {0, 255});
    control.SetHistogram(&histogram, &input, &output);
    struct Case {
        int type;
        QRgb ramp200, bar;
    };
    const Case cases[] = {{0, qRgb(200, 200, 200), qRgb(0, 0, 0)},
                          {1, qRgb(200, 0, 0), qRgb(255, 0, 0)},
                          {2, qRgb(0, 200, 0), qRgb(0, 255, 0)},
                          {3, qRgb(0, 0, 200), qRgb(0, 0, 255)},
                          {7, qRgb(0, 0, 200), qRgb(0, 0, 255)}};
    for (const Case& c : cases) {
        control.setType(c.type);
        const QImage image = painted(control);
        EXPECT_EQ(image.pixel(210, 310), c.ramp200) << c.type;  // input ramp, y 306..316
        EXPECT_EQ(image.pixel(210, 360), c.ramp200) << c.type;  // output ramp, y 354..364
        // The full count reaches 256 pixels up from y 291, half of it 2 + 127.
        EXPECT_EQ(image.pixel(60, 291), c.bar) << c.type;
        EXPECT_EQ(image.pixel(60, 36), c.bar) << c.type;
        EXPECT_EQ(image.pixel(60, 33), qRgb(255, 255, 255)) << c.type;
        EXPECT_EQ(image.pixel(70, 165), c.bar) << c.type;
        EXPECT_EQ(image.pixel(70, 158), qRgb(255, 255, 255)) << c.type;
        EXPECT_EQ(image.pixel(61, 200), qRgb(255, 255, 255)) << c.type;  // a count of 0
        // The handles are black whatever the channel: tips on the ramps' top edge.
        EXPECT_EQ(image.pixel(10, 304), qRgb(0, 0, 0)) << c.type;
        EXPECT_EQ(image.pixel(265, 352), qRgb(0, 0, 0)) << c.type;
    }
    // Counts all 0 draw no bars at all.
    const imaging::operations::ChannelHistogram empty;
    control.setType(0);
    control.SetHistogram(&empty, &input, &output);
    const QImage image = painted(control);
    for (int y = 0; y < 292; ++y)
        for (int x = 0; x < 276; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << y;
}

}  // namespace
