#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

class ViewerHost;

// The one page of an exported PDF: US Letter, portrait, in points.
constexpr double kPdfPageWidth = 612.0;
constexpr double kPdfPageHeight = 792.0;

// Where the picture goes on the page: top-left, scaled down to fit, never enlarged.
QRectF pdfPictureRect(QSize picture);

// A one-page PDF document with `picture` on it, embedded at no more than 300 dpi
// of its drawn size. Empty when the document could not be made.
QByteArray renderPicturePdf(const QImage& picture);

// The file name offered in the save dialog: the picture's base name + ".pdf",
// in the picture's folder; the base title + ".pdf" when there is no document file.
QString suggestedPdfPath(const QString& documentFile, const QString& titleBase);

// File > Export to PDF: asks where, writes the PDF and shows it in the preview
// window. A failed write says so and opens no preview.
void exportCurrentPictureToPdf(ViewerHost& window);
