/*
 * Stores every handler in one form, a function taking an index, so that dispatch need not know
 * which items use theirs.
 */
#include "menus/MenuHandlerTable.h"

bool MenuHandlerTable::dispatch(const QString& itemName, int index) const {
    const auto it = handlers_.find(keyFor(itemName));
    if (it == handlers_.end()) return false;
    // The handler's own result is passed on, so false does not always mean that no handler was
    // found.
    return it.value()(index);
}

void MenuHandlerTable::addItem(const QString& itemName, ViewerHost& window,
                               bool (*handler)(ViewerHost&)) {
    // The index is dropped here. The window is held by reference and must outlive the table.
    add(keyFor(itemName), [&window, handler](int) { return handler(window); });
}

void MenuHandlerTable::addItem(const QString& itemName, ViewerHost& window,
                               bool (*handler)(ViewerHost&, int)) {
    add(keyFor(itemName), [&window, handler](int index) { return handler(window, index); });
}

void AddMenuHandlers(ViewerHost& window, MenuHandlerTable& table) {
    addFileCommands(table, window);
    addEditAndOutputCommands(table, window);
    addImageCommands(table, window);
    addPixelRoutineAndInfoCommands(table, window);
    addStegoCommands(table, window);
    addBarcodeCommands(table, window);
    addAcquireCommands(table, window);
    addHelpCommands(table, window);
}
