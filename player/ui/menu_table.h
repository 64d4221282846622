#pragma once
// The player's menu bar as data: every submenu, item and separator in menu order, with its
// object name, caption, shortcut and state at start. The window builds its menus from it.

#include <QHash>
#include <QString>
#include <span>

class QAction;
class QMenu;
class QMenuBar;

namespace tavrin::ui {

struct MenuEntry {
    enum Kind { kSubmenu, kItem, kSeparator, kEnd };  // kEnd closes the innermost submenu
    Kind kind;
    const char* name = "";     // object name of the item (and of a submenu)
    const char* caption = "";  // UTF-8
    const char* shortcut = "";
    bool checkable = false;
    bool checked = false;  // at start
    bool hidden = false;   // at start
    bool disabled = false; // at start
};

// The whole menu bar in order. The recent quests (mLast1..mLast10) are added to "Histoti" by
// the history code; the actions popup "inventar" is not part of the bar.
std::span<const MenuEntry> MenuTable();

// The menus and actions built from the table, by object name.
struct PlayerMenus {
    QHash<QString, QAction*> actions;  // items, and each submenu's own action
    QHash<QString, QMenu*> menus;
    QAction* action(const char* name) const { return actions.value(QString::fromLatin1(name)); }
    QMenu* menu(const char* name) const { return menus.value(QString::fromLatin1(name)); }
};

// Fills `bar` from `table`; the actions and menus are children of the bar's menus.
PlayerMenus BuildMenuBar(QMenuBar* bar, std::span<const MenuEntry> table = MenuTable());

}  // namespace tavrin::ui
