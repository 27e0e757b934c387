#include "document/CropAndUndo.h"

#include "app/DocumentState.h"
#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"

ViewMapping currentViewMapping(const winImageViewer& window) {
    return window.Canvas1()->mapping();
}

std::optional<QRect> currentSelectionPictureRect(const winImageViewer& window) {
    const DocumentState& doc = window.doc();
    if (!doc.mSelectedRect || doc.mypict.isNull()) return std::nullopt;
    return selectionPictureRect(*doc.mSelectedRect, currentViewMapping(window), doc.mypict.size());
}

QImage cropPicture(const QImage& picture, const QRect& rect) {
    return picture.copy(rect);
}

bool runPictureCommand(winImageViewer& window, const ImageCommand& command) {
    const qint64 before = window.doc().mypict.cacheKey();
    runImageCommand(window, command);
    return window.doc().mypict.cacheKey() != before;
}

void clearSelection(winImageViewer& window) {
    window.doc().mDragging = false;
    window.doc().mSelectedRect.reset();
    window.Canvas1()->update();
}

void cropToSelection(winImageViewer& window) {
    ImageCommand crop;
    crop.prepare = [](winImageViewer& w) -> PictureWork {
        const std::optional<QRect> rect = currentSelectionPictureRect(w);
        if (!rect) return {};
        return [rect = *rect](const QImage& current, imaging::Progress*) {
            return cropPicture(current, rect);
        };
    };
    crop.showAtFullSize = true;
    if (!runPictureCommand(window, crop)) return;
    clearSelection(window);
}

void undoLastChange(winImageViewer& window) {
    if (window.doc().UndoMypict.isNull()) return;
    window.WorkingOn();
    // The undo copy stays: Undo again shows the same picture.
    window.ChangePicture(window.doc().UndoMypict, {});
    window.WorkingOff();
}
