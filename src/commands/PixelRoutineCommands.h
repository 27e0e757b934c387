#pragma once

#include <functional>

#include "commands/CommandFrame.h"

class ViewerHost;

// The commands built on our own pixel routines, as frames for runImageCommand.
// A command whose parameter dialog is not given (an empty `dialog`) runs with
// the parameters stored in the document. A dialog returns true for OK.
namespace commands {

using ParameterDialog = std::function<bool(ViewerHost&)>;

ImageCommand autoWhiteBalance(ParameterDialog dialog = {});
ImageCommand posterize(ParameterDialog dialog = {});
ImageCommand pencilSketchGray();
ImageCommand pencilSketchColor(ParameterDialog dialog = {});
ImageCommand prismScreenEffect();
ImageCommand deskew();

// The levels dialog leaves its full-size result in HistoResult; OK makes it the
// picture when the dialog left one. Without a dialog the command ends as after
// Cancel.
ImageCommand histogram(ParameterDialog dialog);

// The matrix filter dialog hands back at OK the kernel of its last Run (in the
// store as std::optional<imaging::operations::MatrixFilter>); the frame
// applies it to the picture, so the result is the one the dialog previewed.
// None (OK before any Run) keeps the picture. Without a picture the dialog is
// not opened; without a dialog the command ends as after Cancel.
ImageCommand matrixFilter(ParameterDialog dialog);

}  // namespace commands
