#pragma once

#include <QImage>
#include <functional>
#include <type_traits>
#include <utility>

#include "app/DefaultInstance.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "imaging/Progress.h"

// The one frame every picture-changing command runs in:
//   Working on -> remember the zoom -> ask the dialog (if any; Cancel ends here,
//   leaving picture, zoom and undo copy alone) -> "No input image provided." when
//   there is no picture -> compute the new picture -> undo snapshot -> make it
//   current -> redisplay at the remembered zoom -> Working off.
// The new picture is computed off the interface thread (app/WorkingStatus.h):
// meanwhile the windows repaint, the main window shows the work's progress, and
// no other command, menu choice, drop or canvas gesture is taken.
// Any exception becomes "Error processing image: " + its message, and the
// current picture stays as it was; so does a null result or one too large to
// show. Whatever happened, ImageWidth/ImageHeight and the size label describe
// the current picture afterwards (a dialog may have written a target size).

// The pure part of a command: the new picture made from the current one, or a
// null picture when there is nothing to change. It runs off the interface
// thread, so it touches no window; work with steps tells them to `progress`
// (never null).
using PictureWork = std::function<QImage(const QImage& current, imaging::Progress* progress)>;

struct ImageCommand {
    // Shows the command's dialog; false when the user cancelled. Optional.
    std::function<bool(ViewerHost&)> askParameters;
    // Takes from the window what the work needs (the parameters its dialog
    // stored, the selection, a picture a window left) on the interface thread,
    // and hands back the work; no work: nothing to change.
    std::function<PictureWork(ViewerHost&)> prepare;
    // Test for a missing picture before the dialog rather than after it.
    bool needsPictureBeforeDialog = false;
    // Show the result at 100 % (zoom and scrollbars reset) instead of at the
    // zoom it had: for results that are a new page rather than an edit.
    bool showAtFullSize = false;
    // Show the "Working" label meanwhile (the pastes leave it alone).
    bool showsWorking = true;
};

// Returns true (menu handlers' convention) whatever happened.
bool runImageCommand(ViewerHost& window, const ImageCommand& command);

// A command whose work needs nothing from the window.
ImageCommand workCommand(PictureWork work);

// A command whose result is a picture at hand when the work is prepared (one a
// window left, say): `take` runs on the interface thread.
ImageCommand takeCommand(std::function<QImage(ViewerHost&)> take);

// Largest side, in pixels, of a picture a command may leave as current.
constexpr int kLargestPictureSide = 32767;

// Opens the default instance of dialog class Dialog modally and reports whether
// it closed with OK. ModalResult is set to 0 first, so only the dialog's own OK
// can let the command go on.
template <class Dialog>
bool askDialog(ViewerHost& window) {
    window.setModalResult(0);
    Dialog& dialog = DefaultInstance<Dialog>::get();
    ui().runModal(dialog);
    return window.modalResult() != 0;
}

namespace command_frame_detail {
// Whether an operation's `apply` takes a progress as its last argument.
template <class Params, class = void>
struct TakesProgress : std::false_type {};
template <class Params>
struct TakesProgress<
    Params, std::void_t<decltype(apply(std::declval<const QImage&>(), std::declval<const Params&>(),
                                       std::declval<imaging::Progress*>()))>> : std::true_type {};
}  // namespace command_frame_detail

// Runs an operation of imaging/ on `picture`, handing it `progress` when it
// takes one.
template <class Params>
QImage applyOperation(const QImage& picture, const Params& params, imaging::Progress* progress) {
    if constexpr (command_frame_detail::TakesProgress<Params>::value)
        return apply(picture, params, progress);
    else
        return apply(picture, params);
}

// A command whose work is one operation of imaging/ (`apply(picture, Params)`,
// or `apply(picture, Params, progress)` for one with steps), run with the
// parameters stored for it: those its dialog handed back, or those stored
// earlier when it has no dialog.
template <class Params>
ImageCommand operationCommand(std::function<bool(ViewerHost&)> askParameters = {}) {
    ImageCommand command;
    command.askParameters = std::move(askParameters);
    command.prepare = [](ViewerHost& window) -> PictureWork {
        return [params = window.parameters().get<Params>()](const QImage& current,
                                                            imaging::Progress* progress) {
            return applyOperation(current, params, progress);
        };
    };
    return command;
}

// The operation of a parameter dialog (`Dialog::Params`), asked through that dialog.
template <class Dialog>
ImageCommand dialogCommand() {
    return operationCommand<typename Dialog::Params>(askDialog<Dialog>);
}
