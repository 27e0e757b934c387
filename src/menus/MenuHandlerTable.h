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

// Registers the handlers of the main window's 74 menu command items under their keys.
void AddMenuHandlers(winImageViewer& window, MenuHandlerTable& table);
