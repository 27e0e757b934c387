#include "commands/CommandFrame.h"

#include <optional>
#include <stdexcept>

#include "app/ExceptionGuard.h"
#include "app/WorkingIndicator.h"
#include "app/WorkingStatus.h"
#include "canvas/CustomCanvas.h"
#include "dialogs/common/PreviewDialogBase.h"
#include "imaging/PictureMemory.h"

namespace {
void syncImageSize(ViewerHost& window) {
    if (window.picture().isNull()) return;
    window.showImageSize(window.picture().size());
}

// One message per failure: the dialog's preview may have told of this one.
bool toldByPreview(ViewerHost& window, std::exception_ptr error) {
    const QString& told = window.parameters().get<PreviewFailureShown>().message;
    return !told.isEmpty() &&
           told == QStringLiteral("Error processing image: ") + describeException(error);
}

bool hasPicture(ViewerHost& window) {
    if (!window.picture().isNull()) return true;
    ui().showMessage(QStringLiteral("No input image provided."));
    return false;
}

// The work's result as the current picture takes it: refused when too large,
// else in the picture format (converted still off the interface thread).
QImage acceptedResult(QImage result, const QImage& current) {
    if (result.isNull()) return result;  // the command found nothing to change
    // Only a side that grows past the limit is refused: an opened panorama may
    // already be wider, and flipping it must still work.
    const bool tooWide = result.width() > kLargestPictureSide && result.width() > current.width();
    const bool tooHigh =
        result.height() > kLargestPictureSide && result.height() > current.height();
    if (tooWide || tooHigh)
        throw std::runtime_error("The result would be wider or higher than 32767 pixels.");
    result = imaging::asArgb32(result);
    if (result.isNull()) throw std::bad_alloc();
    return result;
}
}  // namespace

bool runImageCommand(ViewerHost& window, const ImageCommand& command) {
    std::optional<WorkingIndicator> working;
    if (command.showsWorking) working.emplace(window);
    bool replaced = false;
    window.parameters().get<PreviewFailureShown>() = {};
    runGuarded([&] {
        const double zoom = window.zoom();
        if (command.needsPictureBeforeDialog && !hasPicture(window)) return;
        // Closed while the dialog was open: the program is ending.
        if (command.askParameters && (!command.askParameters(window) || !stillOpen(window))) return;
        if (!hasPicture(window)) return;
        const QImage current = window.picture();
        const PictureWork work = command.prepare ? command.prepare(window) : PictureWork();
        if (!work) return;
        QImage result;
        try {
            result = runWhileWorking(*window.workingStatus(), [&](WorkProgress& progress) {
                return acceptedResult(work(current, &progress), current);
            });
        } catch (...) {
            if (!stillOpen(window) || toldByPreview(window, std::current_exception())) return;
            throw;
        }
        // Closed during the work: the program is ending, and a picture taken now
        // would be seen by nobody.
        if (result.isNull() || !stillOpen(window)) return;
        using Change = ViewerHost::PictureChange;
        window.ChangePicture(
            result,
            {Change::Undo::SnapshotOld,
             command.showAtFullSize ? Change::View::FullSize : Change::View::KeepZoom, zoom});
        replaced = true;
    });
    // A dialog may have written a target size: without a new picture, the size
    // fields and label go back to the picture's own.
    if (!replaced && stillOpen(window)) runGuarded([&] { syncImageSize(window); });
    return true;
}

ImageCommand workCommand(PictureWork work) {
    ImageCommand command;
    command.prepare = [work = std::move(work)](ViewerHost&) { return work; };
    return command;
}

ImageCommand takeCommand(std::function<QImage(ViewerHost&)> take) {
    ImageCommand command;
    command.prepare = [take = std::move(take)](ViewerHost& window) -> PictureWork {
        return [taken = take(window)](const QImage&, imaging::Progress*) { return taken; };
    };
    return command;
}
