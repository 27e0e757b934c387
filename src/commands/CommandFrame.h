#pragma once

#include <QImage>
#include <functional>

class winImageViewer;

// The one frame every picture-changing command runs in:
//   Working on -> remember the zoom -> ask the dialog (if any; Cancel ends here,
//   leaving picture, zoom and undo copy alone) -> "No input image provided." when
//   there is no picture -> compute the new picture -> undo snapshot -> make it
//   current -> redisplay at the remembered zoom -> Working off.
// Any exception becomes "Error processing image: " + its message, and the
// current picture stays as it was. A null result also keeps the picture.
struct ImageCommand {
    // Shows the command's dialog; false when the user cancelled. Optional.
    std::function<bool(winImageViewer&)> askParameters;
    // Computes the new picture from the current one (never modifies it).
    std::function<QImage(const QImage& current, winImageViewer&)> apply;
};

// Returns true (menu handlers' convention) whatever happened.
bool runImageCommand(winImageViewer& window, const ImageCommand& command);

// Makes `picture` the current picture after a command: undo snapshot of the old
// one, ImageWidth/ImageHeight and the size label, redisplay at `zoom`.
void replaceCurrentPicture(winImageViewer& window, const QImage& picture, double zoom);
