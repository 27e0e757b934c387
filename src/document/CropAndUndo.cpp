/*
 * Turns the selection into a rectangle of picture pixels and replaces the window's picture with a
 * cropped or an earlier one. Cropping goes through the command frame, while undo changes the
 * picture directly between WorkingOn and WorkingOff.
 */
#include "document/CropAndUndo.h"

#include "app/DocumentState.h"
#include "app/ViewerHost.h"

std::optional<QRect> currentSelectionPictureRect(const ViewerHost& window) {
    const std::optional<QRectF>& selection = window.doc().mSelectedRect;
    if (!selection || window.picture().isNull()) return std::nullopt;
    return selectionPictureRect(*selection, window.viewMapping(), window.picture().size());
}

QImage cropPicture(const QImage& picture, const QRect& rect) {
    return picture.copy(rect);
}

bool runPictureCommand(ViewerHost& window, const ImageCommand& command) {
    // QImage gives new pixel data a new key, and copies sharing the same data have the same key.
    // Comparing keys thus detects a replacement without comparing pixels.
    const qint64 before = window.picture().cacheKey();
    runImageCommand(window, command);
    return window.picture().cacheKey() != before;
}

void clearSelection(ViewerHost& window) {
    window.doc().mDragging = false;
    window.doc().mSelectedRect.reset();
    window.updateCanvas();
}

void cropToSelection(ViewerHost& window) {
    ImageCommand crop;
    crop.prepare = [](ViewerHost& w) -> PictureWork {
        const std::optional<QRect> rect = currentSelectionPictureRect(w);
        if (!rect) return {};
        // The rectangle is captured by value, since the optional it comes from ends with the outer
        // lambda.
        return [rect = *rect](const QImage& current, imaging::Progress*) {
            return cropPicture(current, rect);
        };
    };
    crop.showAtFullSize = true;
    // Without a new picture the selection stays; after a crop it would refer to the old picture.
    if (!runPictureCommand(window, crop)) return;
    clearSelection(window);
}

void undoLastChange(ViewerHost& window) {
    if (window.undoPicture().isNull()) return;
    window.WorkingOn();
    // The undo copy stays: Undo again shows the same picture.
    window.ChangePicture(window.undoPicture(), {});
    window.WorkingOff();
}
