#pragma once

#include <QString>

class ViewerHost;

// Where a pasted picture is named until the user saves it: "Pasted-Image.png"
// in the user's Documents folder. Nothing is written there by pasting.
QString pastedImagePath();

// Copy Image: the picture's own pixels, without the annotations drawn over it.
void copyImageToClipboard(ViewerHost& window);

// Copy Selection: the selected picture pixels; nothing without a selection of
// at least one pixel.
void copySelectionToClipboard(ViewerHost& window);

// Paste Image: the clipboard's picture becomes the document "Pasted-Image.png",
// shown at 100 %. Says "No picture available on the clipboard." when there is none.
void pasteImage(ViewerHost& window);

// Paste Into Selection: the clipboard's picture is drawn into the selection,
// fitted and centred, and the selection ends. Without a selection or a clipboard
// picture nothing happens.
void pasteIntoSelection(ViewerHost& window);
