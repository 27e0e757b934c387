#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class winImageViewer;

// Menu command handlers by key ("_" + item name + "_Action").
class MenuHandlerTable {
public:
    using Handler = std::function<bool(int index)>;

    void add(const QString& key, Handler handler) { handlers_.insert(key, std::move(handler)); }
    // The handler of a menu item, run on `window`; Bitone's takes the item's index.
    void addItem(const QString& itemName, winImageViewer& window, bool (*handler)(winImageViewer&));
    void addItem(const QString& itemName, winImageViewer& window,
                 bool (*handler)(winImageViewer&, int index));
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

// Registers the handlers of the main window's 74 menu command items under their
// keys. Each subsystem registers its own, beside their bodies.
void AddMenuHandlers(winImageViewer& window, MenuHandlerTable& table);

void addFileCommands(MenuHandlerTable& table, winImageViewer& window);
void addEditAndOutputCommands(MenuHandlerTable& table, winImageViewer& window);
void addAnnotationCommands(MenuHandlerTable& table, winImageViewer& window);
void addImageCommands(MenuHandlerTable& table, winImageViewer& window);
void addPixelRoutineAndInfoCommands(MenuHandlerTable& table, winImageViewer& window);
void addStegoCommands(MenuHandlerTable& table, winImageViewer& window);
void addBarcodeCommands(MenuHandlerTable& table, winImageViewer& window);
void addAcquireCommands(MenuHandlerTable& table, winImageViewer& window);
void addHelpCommands(MenuHandlerTable& table, winImageViewer& window);
