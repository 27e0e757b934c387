// Hiding and reading messages in pixels.
#include "app/winImageViewer.h"

bool winImageViewer::EncryptAMessage_Action() { return true; }  // not built yet
bool winImageViewer::DecryptAMessage_Action() { return true; }  // not built yet
