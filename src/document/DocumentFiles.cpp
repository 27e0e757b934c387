#include "document/DocumentFiles.h"

#include <QFileInfo>

#include "app/winImageViewer.h"
#include "document/PictureFiles.h"

bool loadDocumentFile(winImageViewer& window, const QString& file) {
    DocumentState& doc = window.doc();
    const bool sameFile =
        !doc.OriginalFile.isEmpty() &&
        (file == doc.OriginalFile || QFileInfo(file) == QFileInfo(doc.OriginalFile));
    const QImage picture = LoadPictureFromFolderItem(file, *window.workingStatus());
    if (picture.isNull()) return false;
    // Another file's undo copy belongs to the previous document: undoing into it
    // and saving would write another picture over this file. Reading the same
    // file again (Reload) keeps it, so the last change can still be undone.
    using Change = winImageViewer::PictureChange;
    window.ChangePicture(picture, {sameFile ? Change::Undo::Keep : Change::Undo::Drop});
    doc.OriginalFile = file;
    doc.OriginalFileIsOurs = true;
    showDocumentName(window, file);
    window.ImageIsLoaded();
    return true;
}

void showDocumentName(winImageViewer& window, const QString& file) {
    window.setWindowTitle(window.doc().WindowTitles + QStringLiteral(" - Image Name = ") +
                          QFileInfo(file).fileName());
}
