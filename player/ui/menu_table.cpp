/*
 * Holds the menu bar as one flat list and turns such a list into Qt menus. Nesting is expressed by
 * order alone: a submenu entry opens a level, an end entry closes it, and what lies between
 * belongs to it. The builder walks the list once with a stack of open menus and files the
 * resulting actions and menus under their commands, so that callers can look them up without
 * knowing the layout. The object names in the list also serve to find a command by name.
 */
#include "player/ui/menu_table.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace tavrin::ui {
namespace {

using E = MenuEntry;
using C = MenuCommand;

// Opens a level: the entries after it go into this submenu until the matching End(), so the two
// must be kept in pairs.
MenuEntry Sub(C command, const char* name, const char* caption) {
    return {E::kSubmenu, command, name, caption};
}
MenuEntry End() { return {E::kEnd}; }
MenuEntry Sep() { return {E::kSeparator}; }
// The shortcut defaults to an empty string rather than null, because the builder reads its first
// character to see whether there is one.
MenuEntry Item(C command, const char* name, const char* caption, const char* shortcut = "") {
    return {E::kItem, command, name, caption, shortcut};
}
// The two values after the shortcut are checkable and checked, in the field order of MenuEntry;
// reordering its fields would change their meaning here.
MenuEntry Check(C command, const char* name, const char* caption, bool checked,
                const char* shortcut = "") {
    return {E::kItem, command, name, caption, shortcut, true, checked};
}
// Takes a copy and returns it changed, so it can wrap the other helpers inside the table, as
// Disabled does.
MenuEntry Hidden(MenuEntry e) {
    e.hidden = true;
    return e;
}
MenuEntry Disabled(MenuEntry e) {
    e.disabled = true;
    return e;
}

const std::vector<MenuEntry>& Table() {
    // Built on the first call and kept until the program ends, so the spans and references given
    // out stay valid.
    static const std::vector<MenuEntry> table = {
        Sub(C::kFileMenu, "mFileF", "&Файл"),
        Disabled(Item(C::kNewGame, "mFileNewgame", "Новая игра", "Ctrl+N")),
        Disabled(Item(C::kLoadGame, "mFileLoadgame", "Загрузить игру", "Ctrl+L")),
        // Enabled while there is a step to take back.
        Disabled(Item(C::kUndo, "mFileUndo", "Отменить ход", "Ctrl+Z")),
        Sep(),
        Item(C::kLoadQuest, "mFileLoadquest", "Загрузить квест", "Ctrl+Q"),
        Sub(C::kHistoryMenu, "Histoti", "История"),
        Disabled(Item(C::kHistoryEmpty, "mFileP5", "(пусто)")),
        End(),
        Item(C::kRecords, "mFileRecords", "Записи игр…"),
        Sep(),
        Item(C::kExit, "mFileExit", "Выход", "Ctrl+X"),
        End(),

        Sub(C::kViewMenu, "vid", "Вид"),
        Check(C::kInventory, "inv", "Инвентарь", false, "F6"),
        Sep(),
        Sub(C::kSchemeMenu, "svet", "Цвет"),
        Check(C::kDesktopScheme, "svet1", "Таврин", true),
        Check(C::kDosScheme, "svet3", "Дос", false),
        End(),
        Sub(C::kFontMenu, "Ihban", "Шрифт"),
        Item(C::kOutputFont, "shr3", "Главное окно"),
        Item(C::kInventoryFont, "shr1", "Окно инвентаря"),
        Item(C::kButtonsFont, "shr2", "Кнопки"),
        End(),
        End(),

        Sub(C::kUtilitiesMenu, "mnuUtil", "Утилиты"),
        Item(C::kNotepad, "notepad", "Блокнот", "Ctrl+B"),
        Hidden(Item(C::kEditor, "editor", "Редактор", "F4")),
        Sep(),
        Item(C::kEncipher, "mnuUtilsShifr1", "Шифрование (.qs1)"),
        Item(C::kCompress, "Compress1", "Сжатие (.qs3)"),
        End(),

        Sub(C::kOptionsMenu, "Parametr", "Опции"),
        Check(C::kOneClick, "clk", "Один клик", false),
        // A readable transcript, a walkthrough and the JSON of its stops for every game.
        Check(C::kRecordGames, "records", "Записывать игры", true),
        Sep(),
        Sub(C::kMediaMenu, "media", "Мультимедиа"),
        Check(C::kSounds, "Zvuk", "Звук", true),
        Check(C::kMusic, "Music", "Музыка", true),
        Check(C::kPictures, "pic", "Рисунки", true),
        End(),
        Sub(C::kOtherMenu, "other", "Разное"),
        // Visits counted in the variable named like the label itself.
        Check(C::kCountVisits, "mark", "Простой подсчет заходов на метку", false),
        Check(C::kPinWindows, "clocwindow", "Закрепить окна", false),
        End(),
        Check(C::kResume, "resume", "Продолжать игру с места выхода", true),
        Sep(),
        Item(C::kSaveSettings, "ss", "Сохранить настройки"),
        Item(C::kDeleteSettings, "delini", "Удалить .ini файл"),
        End(),

        Sub(C::kHelpMenu, "mHelp", "?"),
        Hidden(Item(C::kHelp, "help", "Помощь")),
        Item(C::kCommandsReport, "Sk", "СК [команда Tavrin]", "F1"),
        Sep(),
        Item(C::kAbout, "mHelpAbout", "О программе"),
        End(),
    };
    return table;
}

}  // namespace

std::span<const MenuEntry> MenuTable() { return Table(); }

// Exact and case-sensitive, submenus included: "svet3" gives kDosScheme, while "Svet3" gives
// kNone. The first match wins, so object names should stay unique.
MenuCommand CommandNamed(std::string_view name) {
    for (const MenuEntry& e : Table()) {
        if (e.command != MenuCommand::kNone && name == e.name) return e.command;
    }
    return MenuCommand::kNone;
}

// Example: after "mFileF" the stack is [File]; "Histoti" makes it [File, History], so "(пусто)"
// lands in the history submenu; the end entry pops it, and "mFileRecords" goes into File again.
PlayerMenus BuildMenuBar(QMenuBar* bar, std::span<const MenuEntry> table) {
    PlayerMenus out;
    std::vector<QMenu*> open;  // the submenus being filled, innermost last
    for (const MenuEntry& e : table) {
        // Names and shortcuts are read as Latin-1, captions as UTF-8; Cyrillic text belongs only
        // in captions.
        const QString name = QString::fromLatin1(e.name);
        switch (e.kind) {
            case E::kEnd:
                // An end entry with no submenu open is ignored, and so is a separator at the top
                // level.
                if (!open.empty()) open.pop_back();
                continue;
            case E::kSeparator:
                if (!open.empty()) open.back()->addSeparator();
                continue;
            case E::kSubmenu: {
                QMenu* menu = open.empty() ? bar->addMenu(QString::fromUtf8(e.caption))
                                           : open.back()->addMenu(QString::fromUtf8(e.caption));
                menu->setObjectName(name);
                // The menu and its own action share the name, so a search by object name finds
                // either type.
                menu->menuAction()->setObjectName(name);
                // The command is the index. A command with no entry keeps its null pointer, and if
                // two entries had the same command the later one would replace the earlier.
                out.menus[static_cast<std::size_t>(e.command)] = menu;
                out.actions[static_cast<std::size_t>(e.command)] = menu->menuAction();
                open.push_back(menu);
                continue;
            }
            // Only items leave the switch this way; the other kinds have moved on to the next
            // entry with continue.
            case E::kItem:
                break;
        }
        // With no submenu open, the item becomes an action directly on the bar.
        QMenu* parent = open.empty() ? nullptr : open.back();
        auto* action = parent ? parent->addAction(QString::fromUtf8(e.caption))
                              : bar->addAction(QString::fromUtf8(e.caption));
        action->setObjectName(name);
        if (*e.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            // The window's keys reach the menu wherever the focus is.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // These are the states at start only. No handler is connected to the new action yet, so
        // setting the mark here triggers no command.
        action->setCheckable(e.checkable);
        action->setChecked(e.checked);
        action->setVisible(!e.hidden);
        action->setEnabled(!e.disabled);
        out.actions[static_cast<std::size_t>(e.command)] = action;
    }
    return out;
}

}  // namespace tavrin::ui
