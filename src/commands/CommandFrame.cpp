#include "commands/CommandFrame.h"

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"

namespace {
// Switches the Working label off however the command ends.
class WorkingScope {
public:
    explicit WorkingScope(winImageViewer& window) : window_(window) { window_.WorkingOn(); }
    ~WorkingScope() { window_.WorkingOff(); }

private:
    winImageViewer& window_;
};
}  // namespace

void replaceCurrentPicture(winImageViewer& window, const QImage& picture, double zoom) {
    DocumentState& doc = window.doc();
    // The old picture object becomes the undo copy: the command built a new
    // picture, so nothing else writes into the old pixels.
    doc.UndoMypict = doc.mypict;
    doc.mypict = picture;
    if (doc.ImageWidth != picture.width() || doc.ImageHeight != picture.height()) {
        doc.ImageWidth = picture.width();
        doc.ImageHeight = picture.height();
        window.ShowImageSize();
    }
    window.Redisplay(zoom);
}

bool runImageCommand(winImageViewer& window, const ImageCommand& command) {
    WorkingScope working(window);
    runGuarded([&] {
        const double zoom = window.Canvas1()->ZoomFactor();
        window.doc().ModalResult = 0;
        if (command.askParameters && !command.askParameters(window)) return;
        const QImage current = window.doc().mypict;
        if (current.isNull()) {
            ui().showMessage(QStringLiteral("No input image provided."));
            return;
        }
        QImage result = command.apply(current, window);
        if (result.isNull()) return;
        if (result.format() != QImage::Format_ARGB32)
            result = result.convertToFormat(QImage::Format_ARGB32);
        replaceCurrentPicture(window, result, zoom);
    });
    return true;
}
