/*
 * Places a picture on a single Letter page, renders that page to PDF bytes in memory, and saves
 * and previews the result. The export asks for a path first, then renders, then writes through
 * QSaveFile, and opens the preview once the commit has succeeded. Placement and the resolution
 * limit come from the printing code, with points as the common unit.
 */
#include "document/PdfExport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "app/DefaultInstance.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "document/FileTypes1.h"
#include "document/Printing.h"
#include "info/winPDFView.h"

namespace {
// Keeps painter units equal to points, so the rectangle from pdfPictureRect can be drawn without
// conversion. It is also the divisor that turns the drawn size into inches: 612 / 72 = 8.5.
constexpr int kPdfDpi = 72;  // one device unit per point
}  // namespace

QRectF pdfPictureRect(QSize picture) {
    return fitAtTopLeft(QSizeF(kPdfPageWidth, kPdfPageHeight), picture, false);
}

// A null picture also ends in an empty result: its rectangle is empty and drawPictureLimited
// refuses it.
QByteArray renderPicturePdf(const QImage& picture) {
    QByteArray bytes;
    bytes.reserve(1 << 20);  // a page picture is about a megabyte: spare the regrowth
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return QByteArray();
    {
        // QPdfWriter's defaults are A4, 1200 dpi and 10 mm margins: set all three.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vexlo Image Viewer"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setResolution(kPdfDpi);
        QPainter painter;
        if (!painter.begin(&writer)) return QByteArray();
        const bool drawn =
            drawPictureLimited(painter, picture, pdfPictureRect(picture.size()), kPdfDpi);
        // end() is tested first so that the document is closed even when drawing failed.
        if (!painter.end() || !drawn) return QByteArray();
    }
    return bytes;
}

QString suggestedPdfPath(const QString& documentFile, const QString& titleBase) {
    if (documentFile.isEmpty()) return titleBase + QStringLiteral(".pdf");
    const QFileInfo picture(documentFile);
    // completeBaseName cuts at the last dot alone: "trip.day1.jpg" is offered as "trip.day1.pdf".
    return picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".pdf"));
}

void exportCurrentPictureToPdf(ViewerHost& window) {
    // Held by value, so the picture exported is the one that was current before the dialog opened.
    const QImage picture = window.picture();
    if (picture.isNull()) {
        ui().showMessage(QStringLiteral("No input image provided."));
        return;
    }
    const QString path =
        ui().chooseSaveFile(QStringLiteral("Export to PDF"),
                            suggestedPdfPath(window.documentFile(), window.titleBase()),
                            FileTypes1::Pdf().dialogFilter());
    if (path.isEmpty()) return;

    const QByteArray pdf = renderPicturePdf(picture);
    QSaveFile file(path);
    // The tests stop at the first failure, so an empty document never opens the file, and the
    // target is replaced by commit() after a full write.
    const bool written = !pdf.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(pdf) == pdf.size() && file.commit();
    if (!written) {
        const QString reason = pdf.isEmpty() ? QStringLiteral("the PDF document could not be made")
                                             : file.errorString();
        ui().showMessage(QStringLiteral("The PDF file could not be written:\n%1\n%2")
                             .arg(QDir::toNativeSeparators(path), reason));
        return;
    }

    winPDFView& preview = DefaultInstance<winPDFView>::get();
    // The preview reads from the path, so this has to follow the commit; before it, the path holds
    // the old file or none.
    preview.LoadPDF(path);
    preview.show();
    preview.raise();
    preview.activateWindow();
}
