// Camera capture and scanning.
#include "app/winImageViewer.h"

bool winImageViewer::FileCameraCapture_Action() { return true; }  // not built yet
bool winImageViewer::FileScanImageWindows_Action() { return true; }  // not built yet
