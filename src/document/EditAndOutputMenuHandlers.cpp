// Edit menu, printing and PDF export.
#include "app/winImageViewer.h"

bool winImageViewer::EditCopy_Action() { return true; }  // not built yet
bool winImageViewer::EditCopyImage_Action() { return true; }  // not built yet
bool winImageViewer::EditCopySelection_Action() { return true; }  // not built yet
bool winImageViewer::EditPaste_Action() { return true; }  // not built yet
bool winImageViewer::EditPasteSelection_Action() { return true; }  // not built yet
bool winImageViewer::EditCropToSelection_Action() { return true; }  // not built yet
bool winImageViewer::EditUndo_Action() { return true; }  // not built yet
bool winImageViewer::FilePrint_Action() { return true; }  // not built yet
bool winImageViewer::FileExporttoPDF_Action() { return true; }  // not built yet
