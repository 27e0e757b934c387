#include "menus/winImageViewerMenuBar.h"

#include <QAction>
#include <QMenu>

#include "menus/MenuEntries.h"

// Placeholder tree: every entry exists by name so the window can switch items;
// the real menus replace this.
winImageViewerMenuBar::winImageViewerMenuBar(QWidget* parent) : QMenuBar(parent) {
    auto* menu = addMenu(QStringLiteral("&File"));
#define VEXLO_ADD(name)                                                          \
    {                                                                            \
        auto* a = menu->addAction(QStringLiteral(#name));                        \
        a->setObjectName(QStringLiteral(#name));                                 \
        connect(a, &QAction::triggered, this,                                    \
                [this] { emit commandChosen(QStringLiteral(#name), -1); });      \
    }
    VEXLO_MENU_ENTRIES(VEXLO_ADD)
#undef VEXLO_ADD
}

QAction* winImageViewerMenuBar::Lookup(const QString& name) const {
    const auto all = findChildren<QAction*>(name);
    return all.isEmpty() ? nullptr : all.first();
}

QAction* winImageViewerMenuBar::Child(const QString& name) const {
    for (QAction* a : actions())
        if (a->objectName() == name) return a;
    return nullptr;
}
