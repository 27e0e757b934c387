// Reading and generating barcodes.
#include "app/winImageViewer.h"

bool winImageViewer::ImageInfoReadBarcodes_Action() { return true; }  // not built yet
bool winImageViewer::ImageInfoGenerateBarcode_Action() { return true; }  // not built yet
