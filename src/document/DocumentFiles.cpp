#include "document/DocumentFiles.h"

#include <QFileInfo>

#include "app/winImageViewer.h"
#include "document/PictureFiles.h"

bool loadDocumentFile(winImageViewer& window, const QString& file) {
    DocumentState& doc = window.doc();
    if (!LoadPictureFromFolderItem(doc, file)) return false;
    doc.OriginalFile = file;
    doc.OriginalFileIsOurs = true;
    // The undo copy belongs to the previous document: undoing into it and saving
    // would write another picture over this file.
    doc.UndoMypict = QImage();
    showDocumentName(window, file);
    window.ShowTakenInPicture();
    window.ImageIsLoaded();
    return true;
}

void showDocumentName(winImageViewer& window, const QString& file) {
    window.setWindowTitle(window.doc().WindowTitles + QStringLiteral(" - Image Name = ") +
                          QFileInfo(file).fileName());
}
