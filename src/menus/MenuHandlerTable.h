#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class ViewerHost;

// Menu command handlers by key ("_" + item name + "_Action").
class MenuHandlerTable {
public:
    using Handler = std::function<bool(int index)>;

    void add(const QString& key, Handler handler) { handlers_.insert(key, std::move(handler)); }
    // The handler of a menu item, run on `window`; Bitone's takes the item's index.
    void addItem(const QString& itemName, ViewerHost& window, bool (*handler)(ViewerHost&));
    void addItem(const QString& itemName, ViewerHost& window,
                 bool (*handler)(ViewerHost&, int index));
    bool has(const QString& key) const { return handlers_.contains(key); }
    QStringList keys() const { return handlers_.keys(); }

    // Calls the handler registered for the item; false when there is none.
    bool dispatch(const QString& itemName, int index) const;

    static QString keyFor(const QString& itemName) {
        return QStringLiteral("_") + itemName + QStringLiteral("_Action");
    }

private:
    QHash<QString, Handler> handlers_;
};

// Registers the handlers of the main window's menu command items under their
// keys, but for the Annotation menu's (the main window registers those). Each
// subsystem registers its own, beside their bodies.
void AddMenuHandlers(ViewerHost& window, MenuHandlerTable& table);

void addFileCommands(MenuHandlerTable& table, ViewerHost& window);
void addEditAndOutputCommands(MenuHandlerTable& table, ViewerHost& window);
void addImageCommands(MenuHandlerTable& table, ViewerHost& window);
void addPixelRoutineAndInfoCommands(MenuHandlerTable& table, ViewerHost& window);
void addStegoCommands(MenuHandlerTable& table, ViewerHost& window);
void addBarcodeCommands(MenuHandlerTable& table, ViewerHost& window);
void addAcquireCommands(MenuHandlerTable& table, ViewerHost& window);
void addHelpCommands(MenuHandlerTable& table, ViewerHost& window);
