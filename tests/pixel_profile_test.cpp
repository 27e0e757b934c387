// Row and column luminance profiles, the line chart and its window.
#include <QComboBox>
#include <QPainter>

#include "app/DocumentState.h"
#include "canvas/CustomCanvas.h"
#include "canvas/PixelProfile.h"
#include "dialogs/charts/LineChart.h"
#include "dialogs/charts/winLineChart.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

using fixtures::filled;

}  // namespace

TEST(PixelProfileTest, LuminanceIsWeightedInOrder) {
    QImage picture(6, 2, QImage::Format_ARGB32);
    const QRgb row[] = {qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(255, 0, 0),
                        qRgb(0, 255, 0), qRgb(0, 0, 255),     qRgba(128, 128, 128, 7)};
    for (int x = 0; x < 6; ++x) {
        picture.setPixel(x, 0, row[x]);
        picture.setPixel(x, 1, qRgb(0, 0, 0));
    }
    const std::vector<double> profile = rowProfile(picture, 0);
    ASSERT_EQ(profile.size(), 6u);
    EXPECT_EQ(profile[0], 0.0);
    EXPECT_EQ(profile[1], 255.0);
    EXPECT_EQ(profile[2], 76.5);
    EXPECT_EQ(profile[3], 150.45);
    EXPECT_EQ(profile[4], 28.05);
    EXPECT_EQ(profile[5], 127.99999999999999);  // the order of the sums shows; alpha does not

    const std::vector<double> column = columnProfile(picture, 2);
    ASSERT_EQ(column.size(), 2u);
    EXPECT_EQ(column[0], 76.5);
    EXPECT_EQ(column[1], 0.0);
}

TEST(PixelProfileTest, IndexOutsideThePictureGivesNoProfile) {
    const QImage picture = filled(640, 480, qRgb(1, 1, 1));
    EXPECT_EQ(rowProfile(picture, 10).size(), 640u);
    EXPECT_EQ(columnProfile(picture, 10).size(), 480u);
    for (int64_t bad : {-1, 480, 100000}) EXPECT_TRUE(rowProfile(picture, bad).empty()) << bad;
    for (int64_t bad : {-1, 640}) EXPECT_TRUE(columnProfile(picture, bad).empty()) << bad;
    EXPECT_TRUE(rowProfile(QImage(), 0).empty());
}

// --- Line chart ---

TEST(LineChartTest, LayoutOnAFixedSurface) {
    LineChart chart;
    chart.AddDataPoint(3, "a");
    chart.AddDataPoint(1, "");
    chart.AddDataPoint(2, "c");
    EXPECT_EQ(chart.minValue(), 1);
    EXPECT_EQ(chart.maxValue(), 3);
    const LineChart::Layout l = chart.layout(QSize(800, 600));
    EXPECT_EQ(l.plotWidth, 720);
    EXPECT_EQ(l.baseLine, 560);
    EXPECT_EQ(l.plotHeight, 520);
    EXPECT_EQ(l.labelLine, 575);
    EXPECT_EQ(l.points, (std::vector<QPoint>{{40, 40}, {400, 560}, {760, 300}}));
    EXPECT_EQ(l.tickY, (std::array<int, 6>{560, 456, 352, 248, 144, 40}));

    chart.SetManualMinMax(0, 255);
    const LineChart::Layout manual = chart.layout(QSize(800, 600));
    EXPECT_EQ(manual.tickText, (std::array<QString, 6>{"0", "51", "102", "153", "204", "255"}));
    chart.SetManualMinMax(0, 1);
    EXPECT_EQ(chart.layout(QSize(800, 600)).tickText,
              (std::array<QString, 6>{"0", "0.2", "0.4", "0.6", "0.8", "1"}));
}

TEST(LineChartTest, RangeModes) {
    LineChart chart;
    chart.SetManualMinMax(10, 20);
    chart.AddDataPoint(50, "");
    EXPECT_EQ(chart.maxValue(), 20);  // manual: points do not move it
    chart.ClearData();
    EXPECT_EQ(chart.minValue(), 0);
    EXPECT_EQ(chart.maxValue(), 20);
    EXPECT_TRUE(chart.manualMinMax());

    chart.SetManualMinMax(0, 0);  // back to following the points
    EXPECT_FALSE(chart.manualMinMax());
    chart.AddDataPoint(5, "");
    EXPECT_EQ(chart.minValue(), 5);
    chart.AddDataPoint(7, "");
    EXPECT_EQ(chart.minValue(), 5);
    EXPECT_EQ(chart.maxValue(), 7);
}

TEST(LineChartTest, FlatSeriesIsDrawnMidHeightWithoutDividingByZero) {
    LineChart chart;
    for (int i = 0; i < 5; ++i) chart.AddDataPoint(128, "");
    const LineChart::Layout l = chart.layout(QSize(800, 600));
    for (const QPoint& p : l.points) EXPECT_EQ(p.y(), 300);
    for (const QString& t : l.tickText) EXPECT_FALSE(t.contains("nan", Qt::CaseInsensitive));
    LineChart manual;
    manual.SetManualMinMax(7, 7);
    manual.AddDataPoint(7, "");
    manual.AddDataPoint(7, "");
    EXPECT_EQ(manual.layout(QSize(800, 600)).points[1].y(), 300);
}

TEST(LineChartTest, DrawsNothingBelowTwoPointsThenTheWholeChart) {
    QImage surface(400, 300, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::red);
    LineChart chart;
    chart.SetBorder(true, 3, 0x0000FF);
    chart.AddDataPoint(1, "0");
    {
        QPainter g(&surface);
        chart.Draw(g, surface.size());
    }
    EXPECT_EQ(surface.pixel(200, 150), qRgb(255, 0, 0));

    chart.AddDataPoint(0, "");
    {
        QPainter g(&surface);
        chart.Draw(g, surface.size());
    }
    EXPECT_EQ(surface.pixel(0, 0), qRgb(0, 0, 255));  // three border outlines
    EXPECT_EQ(surface.pixel(2, 150), qRgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(3, 150), qRgb(255, 255, 255));
    EXPECT_EQ(surface.pixel(399, 299), qRgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(200, 100), qRgb(255, 255, 255));  // background
    EXPECT_EQ(surface.pixel(100, 260), qRgb(0, 0, 0));        // the horizontal axis
}

// Draws `chart` on a white surface of `size` and returns it.
QImage drawn(const LineChart& chart, QSize size) {
    QImage surface(size, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    QPainter g(&surface);
    chart.Draw(g, surface.size());
    return surface;
}

TEST(LineChartTest, MarkersOnlyWhereThePointsCanBeToldApart) {
    const QRgb point = qRgb(0xFF, 0x00, 0x00);
    for (const int n : {10, 1680}) {
        LineChart chart;
        chart.SetPointColor(point);
        chart.SetLineColor(0x0000FF);
        chart.SetManualMinMax(0, 255);
        for (int i = 0; i < n; ++i) chart.AddDataPoint(128, "");
        const QImage surface = drawn(chart, QSize(1760, 600));
        // Dots of the point colour above and below the flat line, or none at all.
        const int lineY = chart.layout(surface.size()).points[0].y();
        int dotPixels = 0;
        for (int x = 40; x < 1720; ++x)
            if (surface.pixel(x, lineY - 2) == point || surface.pixel(x, lineY + 2) == point)
                ++dotPixels;
        if (n == 10) {
            EXPECT_GT(dotPixels, 0) << n;
        } else {
            EXPECT_EQ(dotPixels, 0) << n;
        }
    }
}

TEST(LineChartTest, ValueLabelsStandOnTheirTicks) {
    LineChart chart;
    chart.SetTextColor(0x000000);
    chart.SetLineColor(0xFFFFFF);
    chart.SetPointColor(0xFFFFFF);
    chart.SetAxisColor(0xFFFFFF);
    chart.SetManualMinMax(0, 255);
    chart.AddDataPoint(0, "");
    chart.AddDataPoint(0, "");
    const QImage surface = drawn(chart, QSize(800, 600));
    const LineChart::Layout l = chart.layout(surface.size());
    // The ink of the label's digits (left of the ticks) is centred on the tick.
    for (const int tick : l.tickY) {
        int top = -1, bottom = -1;
        for (int y = tick - 20; y <= tick + 20; ++y)
            for (int x = 0; x < 34; ++x)
                if (qGray(surface.pixel(x, y)) < 128) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << tick;
        EXPECT_NEAR((top + bottom) * 0.5, tick, 1.5) << tick;
    }
}

// --- Row and column picks and the chart window ---

class ProfilePickTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winLineChart>::destroy();
        MainWindowFixture::TearDown();
    }
};

TEST_F(ProfilePickTest, RowPickOpensTheChartOfThatRow) {
    QImage picture = filled(250, 60, qRgb(255, 255, 255));
    for (int x = 0; x < 250; ++x) picture.setPixel(x, 37, qRgb(255, 0, 0));
    placePicture(picture);
    window->ShowTakenInPicture();
    window->popMouseAction()->setCurrentIndex(CustomCanvas::GetPixelRow);
    window->Canvas1()->Event_MouseDown(30, 37);

    EXPECT_EQ(doc().ScanLineSelected, 37);
    ASSERT_EQ(doc().ScanLine.size(), 250u);
    EXPECT_EQ(doc().ScanLine[0], 76.5);
    winLineChart* chart = DefaultInstance<winLineChart>::existing();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle(), "Vexlo Image Viewer - Image Line Chart");
    EXPECT_TRUE(chart->windowState() & Qt::WindowMaximized);
    const LineChart* c = chart->chart();
    EXPECT_EQ(c->title(), "Pixel Row Chart - Row 37");
    ASSERT_EQ(c->data().size(), 250u);
    EXPECT_EQ(c->minValue(), 0);
    EXPECT_EQ(c->maxValue(), 255);
    for (size_t i = 0; i < 250; ++i)
        EXPECT_EQ(c->labels()[i], i % 100 == 0 ? QString::number(i) : QString()) << i;

    // A column pick while it is open rebuilds the same window.
    window->popMouseAction()->setCurrentIndex(CustomCanvas::GetPixelColumn);
    window->Canvas1()->Event_MouseDown(12, 5);
    EXPECT_EQ(DefaultInstance<winLineChart>::existing(), chart);
    EXPECT_EQ(chart->windowTitle(), "Vexlo Image Viewer - Image Column Chart");
    EXPECT_EQ(chart->chart()->title(), "Pixel Column Chart - Column 12");
    EXPECT_EQ(chart->chart()->data().size(), 60u);
    EXPECT_EQ(chart->chart()->labels()[0], "0");
}

TEST_F(ProfilePickTest, PickBesideThePictureIsIgnored) {
    placePicture(filled(100, 50, qRgb(0, 0, 0)));
    window->ShowTakenInPicture();
    doc().ScanLineSelected = 7;
    window->popMouseAction()->setCurrentIndex(CustomCanvas::GetPixelRow);
    window->Canvas1()->Event_MouseDown(100, 10);  // one past the last column
    window->Canvas1()->Event_MouseDown(10, 400);
    EXPECT_EQ(doc().ScanLineSelected, 7);
    EXPECT_TRUE(doc().ScanLine.empty());
    EXPECT_EQ(DefaultInstance<winLineChart>::existing(), nullptr);

    // A stale index from a larger picture reads nothing outside the current one.
    window->GetScanColumn(500);
    EXPECT_TRUE(doc().ScanLine.empty());
}
