// File menu: open, reload, save, save as, exit.
#include "app/winImageViewer.h"

bool winImageViewer::FileLoad_Action() { return true; }  // not built yet
bool winImageViewer::FileReload_Action() { return true; }  // not built yet
bool winImageViewer::FileSave_Action() { return true; }  // not built yet
bool winImageViewer::FileSaveAs_Action() { return true; }  // not built yet
bool winImageViewer::FileQuit_Action() { return true; }  // not built yet
