#pragma once

#include <QImage>
#include <QRect>

#include "commands/CommandFrame.h"
#include "document/SelectionMapping.h"

struct DocumentState;
class ViewerHost;

// The selection's picture rectangle on the current picture, if it covers at
// least one pixel.
std::optional<QRect> currentSelectionPictureRect(const ViewerHost& window);

// The part of `picture` inside `rect` as a picture of its own.
QImage cropPicture(const QImage& picture, const QRect& rect);

// Runs `command` in the shared command frame; true when it replaced the
// current picture.
bool runPictureCommand(ViewerHost& window, const ImageCommand& command);

// Ends the selection: no drag under way, no rectangle, canvas repainted.
void clearSelection(ViewerHost& window);

// Crop To Selection: the selected part becomes the picture, shown at 100 %.
// Without a selection of at least one picture pixel nothing changes.
void cropToSelection(ViewerHost& window);

// Undo: the picture before the last change comes back, shown at 100 %.
void undoLastChange(ViewerHost& window);
