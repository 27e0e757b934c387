// Edit menu, printing and PDF export.
#include "app/winImageViewer.h"
#include "document/Clipboard.h"
#include "document/CropAndUndo.h"
#include "document/PdfExport.h"
#include "document/Printing.h"

// No menu item carries this name: the Edit menu's copying is Copy Image and Copy Selection.
bool winImageViewer::EditCopy_Action() {
    return true;
}

bool winImageViewer::EditCopyImage_Action() {
    copyImageToClipboard(*this);
    return true;
}

bool winImageViewer::EditCopySelection_Action() {
    copySelectionToClipboard(*this);
    return true;
}

bool winImageViewer::EditPaste_Action() {
    pasteImage(*this);
    return true;
}

bool winImageViewer::EditPasteSelection_Action() {
    pasteIntoSelection(*this);
    return true;
}

bool winImageViewer::EditCropToSelection_Action() {
    cropToSelection(*this);
    return true;
}

bool winImageViewer::EditUndo_Action() {
    undoLastChange(*this);
    return true;
}

bool winImageViewer::FilePrint_Action() {
    printCurrentPicture(*this);
    return true;
}

bool winImageViewer::FileExporttoPDF_Action() {
    exportCurrentPictureToPdf(*this);
    return true;
}
