// Zoom, scrolling, pointer tracking and pixel profiles of the main window.
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"

void winImageViewer::UpdateScrollbars() {
    if (doc_.mypict.isNull()) return;
    const double zoom = Canvas1_->ZoomFactor();
    const auto maxH = int64_t(doc_.mypict.width() * zoom - Canvas1_->width());
    const auto maxV = int64_t(doc_.mypict.height() * zoom - Canvas1_->height());
    hScrollbar_->setMaximum(int(std::max<int64_t>(0, maxH)));
    vScrollbar_->setMaximum(int(std::max<int64_t>(0, maxV)));
}

void winImageViewer::sldZoom_ValueChanged() {
    Canvas1_->setZoomFactor(sldZoom_->value() / 100.0);
    lblZoom_->setText(QString::number(sldZoom_->value()) + QStringLiteral("%"));
    UpdateScrollbars();
    Canvas1_->update();
}

void winImageViewer::btnSet1to1_Pressed() { sldZoom_->setValue(100); }

bool winImageViewer::Canvas1_MouseWheel(int, int, int, int) { return false; }

void winImageViewer::Canvas1_MouseMove(int, int) {}

void winImageViewer::Canvas1_MouseExit() {}

void winImageViewer::hScrollbar_ValueChanged() {
    doc_.scrollOffsetX = hScrollbar_->value();
    Canvas1_->update();
}

void winImageViewer::vScrollbar_ValueChanged() {
    doc_.scrollOffsetY = vScrollbar_->value();
    Canvas1_->update();
}

void winImageViewer::GetScanLine(int64_t) {}

void winImageViewer::GetScanColumn(int64_t) {}
