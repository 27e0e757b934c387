// Zoom, scrolling, pointer tracking and pixel profiles of the main window.
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

#include "app/DocumentState.h"
#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"
#include "canvas/PixelProfile.h"
#include "canvas/ViewMapping.h"

// With no picture loaded the scrollbars keep the ranges they had. Otherwise each range follows
// from the picture's size, the canvas's zoom and the canvas's own size, so a change to any of
// these needs another call.
void winImageViewer::UpdateScrollbars() {
    if (doc_->mypict.isNull()) return;
    const double zoom = Canvas1_->ZoomFactor();
    // The maximum is worked out in 64 bits and capped, since a scrollbar takes an int.
    hScrollbar_->setMaximum(int(std::min<int64_t>(
        INT32_MAX, scrollMaximum(doc_->mypict.width(), zoom, Canvas1_->width()))));
    vScrollbar_->setMaximum(int(std::min<int64_t>(
        INT32_MAX, scrollMaximum(doc_->mypict.height(), zoom, Canvas1_->height()))));
}

void winImageViewer::sldZoom_ValueChanged() {
    // The slider counts in percent: 150 gives a factor of 1.5. This comes before UpdateScrollbars,
    // which reads the zoom back from the canvas.
    Canvas1_->setZoomFactor(sldZoom_->value() / 100.0);
    UpdateScrollbars();
    Canvas1_->update();
    // The zoom in force, read back from the canvas; 57 % reads "57%", not 56.99999999999999.
    lblZoom_->setText(QString::number(Canvas1_->ZoomFactor() * 100.0, 'g', 12) +
                      QStringLiteral("%"));
}

void winImageViewer::btnSet1to1_Pressed() {
    // Qt signals a slider only when its value changes, so at 100 already this does nothing.
    sldZoom_->setValue(100);
}

// One percent per wheel event, however large deltaY is; the slider's own range stops it at either
// end.
bool winImageViewer::Canvas1_MouseWheel(int, int, int, int deltaY) {
    if (deltaY < 0) {
        sldZoom_->setValue(sldZoom_->value() + 1);
    } else if (deltaY > 0) {
        sldZoom_->setValue(sldZoom_->value() - 1);
    }
    return false;
}

void winImageViewer::Canvas1_MouseMove(int x, int y) {
    const ViewMapping mapping = Canvas1_->mapping();
    // Empty without a picture, so the pixel read below never touches a null image.
    const auto pixel =
        doc_->mypict.isNull() ? std::nullopt : mapping.pixelAt(QPoint(x, y), doc_->mypict.size());
    if (pixel) {
        const QRgb c = doc_->mypict.pixel(*pixel);  // one pixel, straight from the picture
        lblStatusLine_->setText(QStringLiteral("Pixel X = %1, Y = %2, RGB = (%3, %4, %5)")
                                    .arg(pixel->x())
                                    .arg(pixel->y())
                                    .arg(qRed(c))
                                    .arg(qGreen(c))
                                    .arg(qBlue(c)));
        doc_->PointerImgX = pixel->x();
        doc_->PointerImgY = pixel->y();
    } else {
        lblStatusLine_->setText(QStringLiteral("Pixel X = , Y = , RGB = ( , )"));
        // Pixel 0, 0 leaves the same values, so these two alone don't tell whether the pointer is
        // on the picture.
        doc_->PointerImgX = 0;
        doc_->PointerImgY = 0;
    }
    const int mode = mouseMode();
    if (mode == CustomCanvas::Drag) {
        Canvas1_->setCursor(Qt::OpenHandCursor);
    } else if (mode >= CustomCanvas::Select && mode <= CustomCanvas::GetPixelColumn) {
        // In a mode outside both tests the cursor stays as it was.
        Canvas1_->setCursor(Canvas1_->CrosshairCursor());
    }
}

void winImageViewer::Canvas1_MouseExit() {
    Canvas1_->unsetCursor();
}

void winImageViewer::hScrollbar_ValueChanged() {
    doc_->scrollOffsetX = hScrollbar_->value();
    Canvas1_->update();
}

void winImageViewer::vScrollbar_ValueChanged() {
    doc_->scrollOffsetY = vScrollbar_->value();
    Canvas1_->update();
}

// Shares ScanLine with GetScanColumn: the later call replaces the earlier profile.
void winImageViewer::GetScanLine(int64_t row) {
    doc_->ScanLine = rowProfile(doc_->mypict, row);
}

void winImageViewer::GetScanColumn(int64_t column) {
    doc_->ScanLine = columnProfile(doc_->mypict, column);
}
