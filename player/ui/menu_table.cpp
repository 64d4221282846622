#include "player/ui/menu_table.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace tavrin::ui {
namespace {

using E = MenuEntry;

MenuEntry Sub(const char* name, const char* caption) { return {E::kSubmenu, name, caption}; }
MenuEntry End() { return {E::kEnd}; }
MenuEntry Sep() { return {E::kSeparator}; }
MenuEntry Item(const char* name, const char* caption, const char* shortcut = "") {
    return {E::kItem, name, caption, shortcut};
}
MenuEntry Check(const char* name, const char* caption, bool checked, const char* shortcut = "") {
    return {E::kItem, name, caption, shortcut, true, checked};
}
MenuEntry Hidden(MenuEntry e) {
    e.hidden = true;
    return e;
}
MenuEntry Disabled(MenuEntry e) {
    e.disabled = true;
    return e;
}

const std::vector<MenuEntry>& Table() {
    static const std::vector<MenuEntry> table = {
        Sub("mFileF", "&Файл"),
        Disabled(Item("mFileNewgame", "Новая игра", "Ctrl+N")),
        Disabled(Item("mFileLoadgame", "Загрузить игру", "Ctrl+L")),
        Sep(),
        Item("mFileLoadquest", "Загрузить квест", "Ctrl+Q"),
        Sub("Histoti", "История"),
        Disabled(Item("mFileP5", "(пусто)")),
        End(),
        Sep(),
        Item("mFileExit", "Выход", "Ctrl+X"),
        End(),

        Sub("vid", "Вид"),
        Check("inv", "Инвентарь", false, "F6"),
        Sep(),
        Sub("svet", "Цвет"),
        Check("svet1", "Таврин", true),
        Check("svet3", "Дос", false),
        End(),
        Sub("Ihban", "Шрифт"),
        Item("shr3", "Главное окно"),
        Item("shr1", "Окно инвентаря"),
        Item("shr2", "Кнопки"),
        End(),
        End(),

        Sub("mnuUtil", "Утилиты"),
        Item("notepad", "Блокнот", "Ctrl+B"),
        Hidden(Item("editor", "Редактор", "F4")),
        Sep(),
        Item("mnuUtilsShifr1", "Шифрование (.qs1)"),
        Item("Compress1", "Сжатие (.qs3)"),
        End(),

        Sub("Parametr", "Опции"),
        Check("clk", "Один клик", false),
        Sep(),
        Sub("media", "Мультимедиа"),
        Check("Zvuk", "Звук", true),
        Check("Music", "Музыка", true),
        Check("pic", "Рисунки", true),
        End(),
        Sub("other", "Разное"),
        // Visits counted in the variable named like the label itself.
        Check("mark", "Простой подсчет заходов на метку", false),
        Check("clocwindow", "Закрепить окна", false),
        End(),
        Sep(),
        Item("ss", "Сохранить настройки"),
        Item("delini", "Удалить .ini файл"),
        End(),

        Sub("mHelp", "?"),
        Hidden(Item("help", "Помощь")),
        Item("Sk", "СК [команда Tavrin]", "F1"),
        Sep(),
        Item("mHelpAbout", "О программе"),
        End(),
    };
    return table;
}

}  // namespace

std::span<const MenuEntry> MenuTable() { return Table(); }

PlayerMenus BuildMenuBar(QMenuBar* bar, std::span<const MenuEntry> table) {
    PlayerMenus out;
    std::vector<QMenu*> open;  // the submenus being filled, innermost last
    for (const MenuEntry& e : table) {
        const QString name = QString::fromLatin1(e.name);
        switch (e.kind) {
            case E::kEnd:
                if (!open.empty()) open.pop_back();
                continue;
            case E::kSeparator:
                if (!open.empty()) open.back()->addSeparator();
                continue;
            case E::kSubmenu: {
                QMenu* menu = open.empty() ? bar->addMenu(QString::fromUtf8(e.caption))
                                           : open.back()->addMenu(QString::fromUtf8(e.caption));
                menu->setObjectName(name);
                menu->menuAction()->setObjectName(name);
                out.menus.insert(name, menu);
                out.actions.insert(name, menu->menuAction());
                open.push_back(menu);
                continue;
            }
            case E::kItem:
                break;
        }
        QMenu* parent = open.empty() ? nullptr : open.back();
        auto* action = parent ? parent->addAction(QString::fromUtf8(e.caption))
                              : bar->addAction(QString::fromUtf8(e.caption));
        action->setObjectName(name);
        if (*e.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            // The window's keys reach the menu wherever the focus is.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        action->setCheckable(e.checkable);
        action->setChecked(e.checked);
        action->setVisible(!e.hidden);
        action->setEnabled(!e.disabled);
        out.actions.insert(name, action);
    }
    return out;
}

}  // namespace tavrin::ui
