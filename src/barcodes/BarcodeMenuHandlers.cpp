// Reading and generating barcodes.
#include <utility>

#include "app/DefaultInstance.h"
#include "app/ViewerHost.h"
#include "barcodes/winBarcode.h"
#include "barcodes/winBarcodeGenerator.h"
#include "commands/CommandFrame.h"
#include "document/CropAndUndo.h"
#include "menus/MenuHandlerTable.h"

static bool ImageInfoReadBarcodes_Action(ViewerHost&) {
    // A reader already open comes forward as it is: no new search.
    winBarcode& reader = DefaultInstance<winBarcode>::get();
    if (DefaultInstance<winBarcode>::existing() == &reader) {
        reader.show();
        reader.raise();
        reader.activateWindow();
    }
    return true;
}

static bool ImageInfoGenerateBarcode_Action(ViewerHost& window) {
    ImageCommand generate = takeCommand([](ViewerHost& w) {
        return std::exchange(w.parameters().get<GeneratedBarcode>().picture, QImage());
    });
    generate.askParameters = askDialog<winBarcodeGenerator>;
    if (!runPictureCommand(window, generate)) return true;
    // A generated barcode has no file: Save asks where to put it and never
    // overwrites the picture opened before.
    window.setDocumentFile(QString(), false);
    window.setTitle(window.titleBase() + QStringLiteral(" - Image Name = Barcode"));
    window.ImageIsLoaded();
    return true;
}

void addBarcodeCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("ImageInfoReadBarcodes"), window, ImageInfoReadBarcodes_Action);
    table.addItem(QStringLiteral("ImageInfoGenerateBarcode"), window,
                  ImageInfoGenerateBarcode_Action);
}
