/*
 * Turns a row or column pick into a LineChart and shows it in a window. ShowPick rebuilds an open
 * window at once, while Event_Opening builds the chart of an opening one. Both go through
 * BuildFromMainWindow, which reads the host's document, to BuildChart, which replaces chart_ and
 * asks the canvas for a repaint. The canvas holds no chart itself: its paint event calls back to
 * Canvas1_Paint, which draws whatever chart_ then holds.
 */
#include "dialogs/charts/winLineChart.h"

#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

#include "app/DefaultInstance.h"
#include "app/DocumentState.h"
#include "app/ViewerHost.h"

// A trace of the chart's repaints, off unless asked for (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcLineChart, "vexlo.linechart", QtWarningMsg)

namespace {

// BuildFromMainWindow chooses the index and BuildChart the wording by this same test, so the two
// must agree.
constexpr int kRowMode = 5;

// The chart's drawing area: hands each paint to its window.
class ChartCanvas : public QWidget {
public:
    ChartCanvas(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), paint_(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        paint_(g);
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace

winLineChart::winLineChart() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - Line Chart"));
    setMinimumSize(64, 64);
    resize(420, 298);
    Canvas1_ = new ChartCanvas(this, [this](QPainter& g) { Canvas1_Paint(g); });
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(Canvas1_);
}

winLineChart::~winLineChart() = default;

void winLineChart::Event_Opening() {
    BuildFromMainWindow();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void winLineChart::BuildFromMainWindow() {
    ViewerHost& host = viewerHost();
    const DocumentState& doc = host.doc();
    const int mode = host.mouseMode();
    BuildChart(mode, doc.WindowTitles,
               mode == kRowMode ? doc.ScanLineSelected : doc.ScanColumnSelected, doc.ScanLine);
}

void winLineChart::BuildChart(int mouseMode, const QString& baseTitle, int64_t index,
                              const std::vector<double>& profile) {
    const bool row = mouseMode == kRowMode;
    setWindowTitle(baseTitle + (row ? QStringLiteral(" - Image Line Chart")
                                    : QStringLiteral(" - Image Column Chart")));
    auto chart = std::make_unique<LineChart>();
    chart->SetTitle((row ? QStringLiteral("Pixel Row Chart - Row ")
                         : QStringLiteral("Pixel Column Chart - Column ")) +
                    QString::number(index));
    chart->SetBorder(true, 1, 0x000000);
    chart->SetBackgroundColor(0xFFFFFF);
    chart->SetLineColor(0x2ECC71);
    chart->SetPointColor(0x27AE60);
    chart->SetAxisColor(0x95A5A6);
    chart->SetTextColor(0x2C3E50);
    chart->SetTitleColor(0x34495E);
    // Fixed before the points are added, so AddDataPoint leaves the range alone and the charts of
    // all picks share one scale.
    chart->SetManualMinMax(0.0, 255.0);
    // Only each hundredth point is labelled: 250 values get 0, 100 and 200, and Draw skips the
    // empty labels.
    for (size_t i = 0; i < profile.size(); ++i)
        chart->AddDataPoint(profile[i], i % 100 == 0 ? QString::number(i) : QString());
    // The old chart is destroyed here, so a pointer taken earlier from chart() is no longer valid.
    chart_ = std::move(chart);
    Canvas1_->update();
}

void winLineChart::Canvas1_Paint(QPainter& g) {
    qCDebug(lcLineChart) << "Paint event fired";
    // A paint may come before the first build, while chart_ is still empty.
    if (!chart_) {
        qCDebug(lcLineChart) << "Chart is nil";
        return;
    }
    qCDebug(lcLineChart) << "Chart is not nil";
    chart_->Draw(g, Canvas1_->size());
}

void winLineChart::ShowPick() {
    if (winLineChart* open = DefaultInstance<winLineChart>::existing()) {
        open->BuildFromMainWindow();
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    winLineChart& created = DefaultInstance<winLineChart>::get();
    created.raise();
    created.activateWindow();
}
