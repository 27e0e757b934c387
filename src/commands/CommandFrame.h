#pragma once

#include <QImage>
#include <functional>

#include "app/DefaultInstance.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"

// The one frame every picture-changing command runs in:
//   Working on -> remember the zoom -> ask the dialog (if any; Cancel ends here,
//   leaving picture, zoom and undo copy alone) -> "No input image provided." when
//   there is no picture -> compute the new picture -> undo snapshot -> make it
//   current -> redisplay at the remembered zoom -> Working off.
// Any exception becomes "Error processing image: " + its message, and the
// current picture stays as it was; so does a null result or one too large to
// show. Whatever happened, ImageWidth/ImageHeight and the size label describe
// the current picture afterwards (a dialog may have written a target size).
struct ImageCommand {
    // Shows the command's dialog; false when the user cancelled. Optional.
    std::function<bool(winImageViewer&)> askParameters;
    // Computes the new picture from the current one (never modifies it).
    std::function<QImage(const QImage& current, winImageViewer&)> apply;
    // Test for a missing picture before the dialog rather than after it.
    bool needsPictureBeforeDialog = false;
    // Show the result at 100 % (zoom and scrollbars reset) instead of at the
    // zoom it had: for results that are a new page rather than an edit.
    bool showAtFullSize = false;
    // Show the "Working" label meanwhile (the pastes leave it alone).
    bool showsWorking = true;
};

// Returns true (menu handlers' convention) whatever happened.
bool runImageCommand(winImageViewer& window, const ImageCommand& command);

// Largest side, in pixels, of a picture a command may leave as current.
constexpr int kLargestPictureSide = 32767;

// Opens the default instance of dialog class Dialog modally and reports whether
// it closed with OK. ModalResult is set to 0 first, so only the dialog's own OK
// can let the command go on.
template <class Dialog>
bool askDialog(winImageViewer& window) {
    window.doc().ModalResult = 0;
    Dialog& dialog = DefaultInstance<Dialog>::get();
    ui().runModal(dialog);
    return window.doc().ModalResult != 0;
}

// A command whose work is one operation of imaging/ (`apply(picture, Params)`),
// run with the parameters stored for it: those its dialog handed back, or
// those stored earlier when it has no dialog.
template <class Params>
ImageCommand operationCommand(std::function<bool(winImageViewer&)> askParameters = {}) {
    ImageCommand command;
    command.askParameters = std::move(askParameters);
    command.apply = [](const QImage& current, winImageViewer& window) {
        return apply(current, window.parameters().get<Params>());
    };
    return command;
}

// The operation of a parameter dialog (`Dialog::Params`), asked through that dialog.
template <class Dialog>
ImageCommand dialogCommand() {
    return operationCommand<typename Dialog::Params>(askDialog<Dialog>);
}
