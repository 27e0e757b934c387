/*
 * Fits a picture to a surface, reduces it when it has more pixels than the output needs, and draws
 * it on a printer page. Sizes travel from surface units through inches to a pixel limit, so the
 * same drawing code also serves devices with other resolutions. The dialogs sit behind replaceable
 * functions that adjust one QPrinter before it is used.
 */
#include "document/Printing.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "imaging/PictureDownscale.h"

QRectF fitAtTopLeft(QSizeF surface, QSize picture, bool enlarge) {
    if (picture.isEmpty() || surface.isEmpty()) return QRectF();
    double scale = std::min(surface.width() / picture.width(), surface.height() / picture.height());
    // For a 300 x 200 picture on a 612 x 792 surface the smaller ratio is 2.04: enlarged it takes
    // 612 x 408, otherwise it stays 300 x 200.
    if (!enlarge && scale >= 1.0) scale = 1.0;
    return QRectF(0.0, 0.0, picture.width() * scale, picture.height() * scale);
}

QImage pictureForDrawing(const QImage& picture, QSizeF drawnInches, double maxDpi) {
    // Rounded up so that a thin picture keeps at least one pixel. At 300 dpi, 8.5 x 6.375 inches
    // gives 2550 x 1913, so a 4000 x 3000 picture is reduced. An empty limit returns the picture
    // unchanged.
    const QSize limit(int(std::ceil(drawnInches.width() * maxDpi)),
                      int(std::ceil(drawnInches.height() * maxDpi)));
    if (limit.isEmpty() ||
        (picture.width() <= limit.width() && picture.height() <= limit.height())) {
        return picture;
    }
    return downscaleToFit(picture, limit);
}

bool drawPictureLimited(QPainter& painter, const QImage& picture, const QRectF& target,
                        double deviceDpi, double maxDpi) {
    if (picture.isNull() || target.isEmpty() || deviceDpi <= 0.0) return false;
    const QImage drawn = pictureForDrawing(picture, target.size() / deviceDpi, maxDpi);
    if (drawn.isNull()) return false;  // out of memory
    // The image is still stretched to the target, whose size does not depend on the reduction;
    // smoothing applies to that last step.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, drawn);
    return true;
}

bool printPicture(QPrinter& printer, const QImage& picture) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The painter's origin is the top-left corner of the printable area. The
    // printer gets every pixel it can print: the picture is reduced only where it
    // is finer than the printer's own resolution.
    const QSizeF page(printer.width(), printer.height());
    // Passed as both device and maximum resolution, so the pixel limit equals the target's size in
    // device pixels.
    const double dpi = printer.resolution();
    const bool drawn =
        drawPictureLimited(painter, picture, fitAtTopLeft(page, picture.size(), true), dpi, dpi);
    // end() comes first so that the print job is closed even when nothing was drawn.
    return painter.end() && drawn;
}

namespace {

PrintDialogs qtPrintDialogs() {
    PrintDialogs dialogs;
    dialogs.pageSetup = [](QPrinter& printer) {
        QPageSetupDialog dialog(&printer);
        return ui().runModal(dialog) == QDialog::Accepted;
    };
    dialogs.choosePrinter = [](QPrinter& printer) {
        QPrintDialog dialog(&printer);
        return ui().runModal(dialog) == QDialog::Accepted;
    };
    return dialogs;
}

// Returns a reference so that setPrintDialogs can exchange the stored functions in place.
PrintDialogs& currentPrintDialogs() {
    static PrintDialogs dialogs = qtPrintDialogs();
    return dialogs;
}

}  // namespace

PrintDialogs setPrintDialogs(PrintDialogs dialogs) {
    // After the swap the parameter holds the previous dialogs, which the caller can keep and
    // install again.
    std::swap(currentPrintDialogs(), dialogs);
    return dialogs;
}

void printCurrentPicture(ViewerHost& window) {
    const QImage picture = window.picture();
    if (picture.isNull()) return;
    QPrinter printer(QPrinter::HighResolution);
    const PrintDialogs& dialogs = currentPrintDialogs();
    // Both dialogs change the same printer object, so their choices reach printPicture. A refusal
    // in the first skips the second.
    if (!dialogs.pageSetup(printer)) return;
    if (!dialogs.choosePrinter(printer)) return;
    if (!printPicture(printer, picture))
        ui().showMessage(QStringLiteral("The picture could not be printed."));
}
