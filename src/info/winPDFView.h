#pragma once

#include <QString>
#include <QWidget>

class QPdfDocument;
class QPdfView;

// The preview of a PDF file just exported: one resizable window whose PDF view
// fills it. Export reuses the open window; closing it destroys it.
class winPDFView : public QWidget {
    Q_OBJECT
public:
    winPDFView();
    ~winPDFView() override;

    // Sets the title from the main window's base title.
    void Event_Opening();
    bool designVisible() const { return true; }

    // Shows `file` in place of the document shown so far. An empty name is ignored.
    void LoadPDF(const QString& file);

    QPdfView* PDFViewer() const { return PDFViewer_; }
    QPdfDocument* document() const { return document_; }
    const QString& loadedFile() const { return loadedFile_; }

private:
    QPdfDocument* document_ = nullptr;
    QPdfView* PDFViewer_ = nullptr;
    QString loadedFile_;
};
