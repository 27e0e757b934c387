/*
 * Binds one Qt PDF view to one document object for the life of the window, so that loading another
 * file into the document changes what the view shows.
 */
#include "info/winPDFView.h"

#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ViewerHost.h"

winPDFView::winPDFView() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - PDF View"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(870, 600);

    // Document and view are children of the window and are destroyed with it.
    document_ = new QPdfDocument(this);
    PDFViewer_ = new QPdfView(this);
    PDFViewer_->setObjectName(QStringLiteral("PDFViewer"));
    PDFViewer_->setPageMode(QPdfView::PageMode::SinglePage);
    PDFViewer_->setZoomMode(QPdfView::ZoomMode::FitInView);
    PDFViewer_->setDocument(document_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PDFViewer_);

    // Placed like the main window: centred on the main screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // A rectangle of the window's size is centred on the area free of panels: 870 x 600 on a
        // free area of 1920 x 1040 at the origin starts at (525, 220).
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

winPDFView::~winPDFView() = default;

void winPDFView::Event_Opening() {
    const ViewerHost* host = existingViewerHost();
    // With no main window, or an empty base title, the program's name stands in.
    const QString base = host ? host->titleBase() : QString();
    setWindowTitle((base.isEmpty() ? QStringLiteral("Vexlo Image Viewer") : base) +
                   QStringLiteral(" - PDF View"));
}

void winPDFView::LoadPDF(const QString& file) {
    if (file.isEmpty()) return;
    document_->close();
    document_->load(file);
    loadedFile_ = file;
}
