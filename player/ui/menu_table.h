#pragma once
// The player's menu bar as data: every submenu, item and separator in menu order, with its
// command, object name, caption, shortcut and state at start. The window builds its menus
// from it.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;

namespace tavrin::ui {

// What a menu entry does; the window finds its actions by it.
enum class MenuCommand {
    kNone,  // separators and ends
    kFileMenu, kNewGame, kLoadGame, kUndo, kLoadQuest, kHistoryMenu, kHistoryEmpty, kExit,
    kViewMenu, kInventory, kSchemeMenu, kDesktopScheme, kDosScheme,
    kFontMenu, kOutputFont, kInventoryFont, kButtonsFont,
    kUtilitiesMenu, kNotepad, kEditor, kEncipher, kCompress,
    kRecords, kOptionsMenu, kOneClick, kRecordGames, kMediaMenu, kSounds, kMusic, kPictures,
    kOtherMenu, kCountVisits, kPinWindows, kResume, kSaveSettings, kDeleteSettings,
    kHelpMenu, kHelp, kCommandsReport, kAbout,
    kCount
};

struct MenuEntry {
    enum Kind { kSubmenu, kItem, kSeparator, kEnd };  // kEnd closes the innermost submenu
    Kind kind;
    MenuCommand command = MenuCommand::kNone;
    const char* name = "";     // object name of the item (and of a submenu)
    const char* caption = "";  // UTF-8
    const char* shortcut = "";
    bool checkable = false;
    bool checked = false;  // at start
    bool hidden = false;   // at start
    bool disabled = false; // at start
};

// The whole menu bar in order. The recent quests (mLast1..mLast10) are added to the
// history submenu by the history code; the actions popup "inventar" is not part of the bar.
std::span<const MenuEntry> MenuTable();
// The command of the entry with this object name (the name an option of the preferences
// has too); kNone when no entry has it.
MenuCommand CommandNamed(std::string_view name);

// The menus and actions built from the table, by command.
struct PlayerMenus {
    std::array<QAction*, static_cast<std::size_t>(MenuCommand::kCount)> actions{};  // items, and each submenu's own action
    std::array<QMenu*, static_cast<std::size_t>(MenuCommand::kCount)> menus{};
    QAction* action(MenuCommand c) const { return actions[static_cast<std::size_t>(c)]; }
    QMenu* menu(MenuCommand c) const { return menus[static_cast<std::size_t>(c)]; }
};

// Fills `bar` from `table`; the actions and menus are children of the bar's menus.
PlayerMenus BuildMenuBar(QMenuBar* bar, std::span<const MenuEntry> table = MenuTable());

}  // namespace tavrin::ui
