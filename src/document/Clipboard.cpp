/*
 * Moves pictures between the clipboard, reached through ui(), and the window's document. The two
 * copies only read the window; the two pastes wrap their work in an ImageCommand and run it
 * through runPictureCommand. A plain paste renames the document only when that call reports a new
 * picture, while a paste into the selection ends the selection whatever the call returns.
 */
#include "document/Clipboard.h"

#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <utility>

#include "app/DocumentState.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "document/CropAndUndo.h"
#include "document/DocumentFiles.h"

QString pastedImagePath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("Pasted-Image.png"));
}

void copyImageToClipboard(ViewerHost& window) {
    const QImage& picture = window.picture();
    if (picture.isNull()) return;
    ui().setClipboardImage(picture);
}

void copySelectionToClipboard(ViewerHost& window) {
    const std::optional<QRect> rect = currentSelectionPictureRect(window);
    if (!rect) return;
    ui().setClipboardImage(cropPicture(window.picture(), *rect));
}

void pasteImage(ViewerHost& window) {
    ImageCommand paste = takeCommand([](ViewerHost&) -> QImage {
        QImage pasted = ui().clipboardImage();
        if (pasted.isNull()) {
            ui().showMessage(QStringLiteral("No picture available on the clipboard."));
            return pasted;
        }
        // After Copy Image the clipboard may hand back the current picture itself;
        // the paste still makes a document of its own, in pixels of its own.
        return ownHandedPicture(std::move(pasted));
    });
    paste.showsWorking = false;
    paste.showAtFullSize = true;  // a new document, shown as one
    // False means the picture was not replaced, as with an empty clipboard; the document then
    // keeps its file and title.
    if (!runPictureCommand(window, paste)) return;

    window.chosenFile() = pastedImagePath();
    // A file of that name may exist: Save asks first.
    nameDocumentFile(window, window.chosenFile(), false);
    window.ImageIsLoaded();
}

void pasteIntoSelection(ViewerHost& window) {
    const std::optional<QRectF>& selection = window.doc().mSelectedRect;
    if (!selection || window.picture().isNull()) return;
    const QImage pasted = ui().clipboardImage();
    if (pasted.isNull()) return;

    // Worked out before the command runs, because it depends on the selection, which is cleared
    // below. The work gets the rectangle and the pasted picture by value and never reads the
    // window.
    const QRect target = pasteTargetRect(*selection, window.viewMapping(), pasted.size());
    ImageCommand paste =
        workCommand([pasted, target](const QImage& current, imaging::Progress*) -> QImage {
            // A target beside the picture gives a null result: on a picture 100 pixels wide,
            // columns 0 to 99, one starting at x = 100 misses.
            if (target.isEmpty() || !target.intersects(current.rect())) return QImage();
            // Painting goes to a deep copy, so whatever shares the current pixels keeps them
            // unchanged.
            QImage result = current.copy();
            QPainter painter(&result);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, pasted);
            return result;
        });
    paste.showsWorking = false;
    runPictureCommand(window, paste);
    clearSelection(window);
    window.UpdateScrollbars();
    window.ImageIsLoaded();
}
