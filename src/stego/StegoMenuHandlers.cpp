// Hiding and reading messages in pixels.
#include "app/winImageViewer.h"
#include "menus/MenuHandlerTable.h"

static bool EncryptAMessage_Action(winImageViewer&) {
    return true;
}  // not built yet
static bool DecryptAMessage_Action(winImageViewer&) {
    return true;
}  // not built yet

void addStegoCommands(MenuHandlerTable& table, winImageViewer& window) {
    table.addItem(QStringLiteral("EncryptAMessage"), window, EncryptAMessage_Action);
    table.addItem(QStringLiteral("DecryptAMessage"), window, DecryptAMessage_Action);
}
