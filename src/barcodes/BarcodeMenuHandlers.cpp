// Reading and generating barcodes.
#include "app/winImageViewer.h"
#include "menus/MenuHandlerTable.h"

static bool ImageInfoReadBarcodes_Action(winImageViewer&) {
    return true;
}  // not built yet
static bool ImageInfoGenerateBarcode_Action(winImageViewer&) {
    return true;
}  // not built yet

void addBarcodeCommands(MenuHandlerTable& table, winImageViewer& window) {
    table.addItem(QStringLiteral("ImageInfoReadBarcodes"), window, ImageInfoReadBarcodes_Action);
    table.addItem(QStringLiteral("ImageInfoGenerateBarcode"), window,
                  ImageInfoGenerateBarcode_Action);
}
