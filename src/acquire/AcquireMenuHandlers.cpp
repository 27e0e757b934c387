// Camera capture and scanning.
#include "app/winImageViewer.h"
#include "menus/MenuHandlerTable.h"

static bool FileCameraCapture_Action(winImageViewer&) {
    return true;
}  // not built yet
static bool FileScanImageWindows_Action(winImageViewer&) {
    return true;
}  // not built yet

void addAcquireCommands(MenuHandlerTable& table, winImageViewer& window) {
    table.addItem(QStringLiteral("FileCameraCapture"), window, FileCameraCapture_Action);
    table.addItem(QStringLiteral("FileScanImageWindows"), window, FileScanImageWindows_Action);
}
