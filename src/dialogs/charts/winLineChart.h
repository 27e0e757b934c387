#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/charts/LineChart.h"

// The modeless window that plots the luminance profile of the pixel row or column
// picked last on the main canvas, against a fixed range of 0 to 255.
class winLineChart : public QWidget {
    Q_OBJECT
public:
    winLineChart();
    ~winLineChart() override;

    // Builds the chart from the main window's pick; the window opens maximized.
    void Event_Opening();
    bool designVisible() const { return true; }

    // Builds the chart for a row pick (mode 5) or a column pick (any other mode).
    void BuildChart(int mouseMode, const QString& baseTitle, int64_t index,
                    const std::vector<double>& profile);
    // Builds it again from the main window's current pick.
    void BuildFromMainWindow();

    // Shows the chart of the pick just made: a new window, or the open one rebuilt
    // and brought to the front.
    static void ShowPick();

    const LineChart* chart() const { return chart_.get(); }
    QWidget* Canvas1() const { return Canvas1_; }

private:
    void Canvas1_Paint(QPainter& g);

    std::unique_ptr<LineChart> chart_;
    QWidget* Canvas1_ = nullptr;
};
