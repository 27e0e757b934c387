#include "menus/MenuHandlerTable.h"

#include "app/winImageViewer.h"
#include "menus/MenuCommands.h"

bool MenuHandlerTable::dispatch(const QString& itemName, int index) const {
    const auto it = handlers_.find(keyFor(itemName));
    if (it == handlers_.end()) return false;
    return it.value()(index);
}

void AddMenuHandlers(winImageViewer& window, MenuHandlerTable& table) {
#define VEXLO_REGISTER(name)                       \
    table.add(QStringLiteral("_" #name "_Action"), \
              [&window](int) { return window.name##_Action(); });
    VEXLO_MENU_COMMANDS(VEXLO_REGISTER)
#undef VEXLO_REGISTER
    table.add(QStringLiteral("_ImageBitone_Action"),
              [&window](int index) { return window.ImageBitone_Action(index); });
}
