#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QPainter;
class QPrinter;
class ViewerHost;

// Where a picture of `picture` size goes on a surface of `surface` size: at the
// top-left corner, scaled by the smaller of the two ratios so that it reaches the
// right or the bottom edge. With `enlarge` false a smaller picture keeps its own
// size (one picture pixel per surface unit).
QRectF fitAtTopLeft(QSizeF surface, QSize picture, bool enlarge);

// Draws `picture` into `target` (surface units of a device with `deviceDpi`
// units per inch). A picture finer than `maxDpi` at its drawn size is first
// scaled down to `maxDpi`: pages and PDF files need no more, and carrying all of
// a 24 MP picture would make them slow and large. False when nothing could be drawn.
bool drawPictureLimited(QPainter& painter, const QImage& picture, const QRectF& target,
                        double deviceDpi, double maxDpi = 300.0);

// The picture as it is drawn by drawPictureLimited: scaled down when finer than
// `maxDpi` at a drawn size of `drawnInches`, otherwise the picture itself; null
// when memory ran out.
QImage pictureForDrawing(const QImage& picture, QSizeF drawnInches, double maxDpi);

// Prints `picture` on one page of `printer`, scaled to the page at its top-left
// corner, at the printer's resolution. False when the printer could not be
// started or finished.
bool printPicture(QPrinter& printer, const QImage& picture);

// The two dialogs of Print. Each returns false when the user cancels. The
// program uses Qt's page-setup and printer dialogs; tests put their own in.
struct PrintDialogs {
    std::function<bool(QPrinter&)> pageSetup;
    std::function<bool(QPrinter&)> choosePrinter;
};
// Installs new dialogs and returns the previous ones.
PrintDialogs setPrintDialogs(PrintDialogs dialogs);

// File > Print: page setup, printer dialog, then the current picture on one page.
// A fresh page setup every time; cancelling either dialog ends quietly.
void printCurrentPicture(ViewerHost& window);
