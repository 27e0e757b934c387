#pragma once

#include <QMenuBar>
#include <QString>

#include "menus/MenuEntries.h"

class QAction;

// The main menu bar: eight menus with their command items, submenus and
// separators, every entry named (QAction::objectName) so it can be found by name.
// Choosing a command item emits commandChosen with the item's name and index
// (-1 when the item has none). The one indexed item keeps its index in
// QAction::data().
class winImageViewerMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit winImageViewerMenuBar(QWidget* parent = nullptr);

    // The entry of that name anywhere in the tree (a menu or submenu as its
    // menuAction()), or nullptr.
    QAction* Lookup(const QString& name) const;
    // The entry of that name whose index is `index`, or nullptr.
    QAction* Lookup(const QString& name, int index) const;
    // The bar's own menu of that name, or nullptr.
    QAction* Child(const QString& name) const;

    // The index of an entry, -1 when it has none.
    static int indexOf(const QAction* entry);

    // One accessor per entry, named as the entry (nullptr if it is missing).
#define VEXLO_DECLARE_ENTRY_ACCESSOR(name)    \
    QAction* name() const {                   \
        return Lookup(QStringLiteral(#name)); \
    }
    VEXLO_MENU_ENTRIES(VEXLO_DECLARE_ENTRY_ACCESSOR)
#undef VEXLO_DECLARE_ENTRY_ACCESSOR
    QAction* ImageBitone(int index) const {
        return Lookup(QStringLiteral("ImageBitone"), index);
    }

signals:
    void commandChosen(const QString& itemName, int index);
};
