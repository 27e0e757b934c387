// Edit menu, printing and PDF export.
#include "app/ViewerHost.h"
#include "document/Clipboard.h"
#include "document/CropAndUndo.h"
#include "document/PdfExport.h"
#include "document/Printing.h"
#include "menus/MenuHandlerTable.h"

// Returns true even when there is no picture and nothing was copied. The handlers below do the
// same, so their result says nothing about the outcome.
static bool EditCopyImage_Action(ViewerHost& window) {
    copyImageToClipboard(window);
    return true;
}

static bool EditCopySelection_Action(ViewerHost& window) {
    copySelectionToClipboard(window);
    return true;
}

static bool EditPaste_Action(ViewerHost& window) {
    pasteImage(window);
    return true;
}

// Without a selection, a current picture or a clipboard picture the call returns early, and this
// is still true.
static bool EditPasteSelection_Action(ViewerHost& window) {
    pasteIntoSelection(window);
    return true;
}

static bool EditCropToSelection_Action(ViewerHost& window) {
    cropToSelection(window);
    return true;
}

static bool EditUndo_Action(ViewerHost& window) {
    undoLastChange(window);
    return true;
}

static bool FilePrint_Action(ViewerHost& window) {
    printCurrentPicture(window);
    return true;
}

static bool FileExporttoPDF_Action(ViewerHost& window) {
    exportCurrentPictureToPdf(window);
    return true;
}

// The handlers are static, so other files can reach them only through this registration. A new
// command needs both a handler with the same signature and a line here. The names are plain
// strings: a misspelt one still compiles.
void addEditAndOutputCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("EditCopyImage"), window, EditCopyImage_Action);
    table.addItem(QStringLiteral("EditCopySelection"), window, EditCopySelection_Action);
    table.addItem(QStringLiteral("EditPaste"), window, EditPaste_Action);
    table.addItem(QStringLiteral("EditPasteSelection"), window, EditPasteSelection_Action);
    table.addItem(QStringLiteral("EditCropToSelection"), window, EditCropToSelection_Action);
    table.addItem(QStringLiteral("EditUndo"), window, EditUndo_Action);
    table.addItem(QStringLiteral("FilePrint"), window, FilePrint_Action);
    table.addItem(QStringLiteral("FileExporttoPDF"), window, FileExporttoPDF_Action);
}
