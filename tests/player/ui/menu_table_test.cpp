// The menu bar against the player's menu table: order, captions, shortcuts, separators,
// check marks and the items hidden or disabled at start.
#include "player/ui/menu_table.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "menus_test_support.h"
#include "player/prefs/preferences.h"

namespace tavrin::ui {
namespace {

// One line per entry: indentation by depth, the object name, the caption, then the shortcut
// and the start state.
void Render(const QList<QAction*>& actions, int depth, QString& out) {
    for (QAction* a : actions) {
        out += QString(depth * 2, QLatin1Char(' '));
        if (a->isSeparator()) {
            out += QStringLiteral("---\n");
            continue;
        }
        out += a->objectName() + QLatin1Char(' ') + a->text();
        if (!a->shortcut().isEmpty()) out += QLatin1Char(' ') + a->shortcut().toString();
        if (a->isCheckable()) out += a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (!a->isVisible())
            out += QStringLiteral(" hidden");  // a hidden action also reads as disabled
        else if (!a->isEnabled())
            out += QStringLiteral(" disabled");
        out += QLatin1Char('\n');
        if (a->menu()) Render(a->menu()->actions(), depth + 1, out);
    }
}

TEST(MenuTable, TheMenuBarFollowsTheTable) {
    QMainWindow window;
    const PlayerMenus menus = BuildMenuBar(window.menuBar());
    QString got;
    Render(window.menuBar()->actions(), 0, got);
    const QString expected = QStringLiteral(R"(mFileF &Файл
  mFileNewgame Новая игра Ctrl+N disabled
  mFileLoadgame Загрузить игру Ctrl+L disabled
  mFileUndo Отменить ход Ctrl+Z disabled
  ---
  mFileLoadquest Загрузить квест Ctrl+Q
  Histoti История
    mFileP5 (пусто) disabled
  mFileRecords Записи игр…
  ---
  mFileExit Выход Ctrl+X
vid Вид
  inv Инвентарь F6 [ ]
  ---
  svet Цвет
    svet1 Таврин [x]
    svet3 Дос [ ]
  Ihban Шрифт
    shr3 Главное окно
    shr1 Окно инвентаря
    shr2 Кнопки
mnuUtil Утилиты
  notepad Блокнот Ctrl+B
  editor Редактор F4 hidden
  ---
  mnuUtilsShifr1 Шифрование (.qs1)
  Compress1 Сжатие (.qs3)
Parametr Опции
  clk Один клик [ ]
  records Записывать игры [x]
  ---
  media Мультимедиа
    Zvuk Звук [x]
    Music Музыка [x]
    pic Рисунки [x]
  other Разное
    mark Простой подсчет заходов на метку [ ]
    clocwindow Закрепить окна [ ]
  resume Продолжать игру с места выхода [x]
  ---
  ss Сохранить настройки
  delini Удалить .ini файл
mHelp ?
  help Помощь hidden
  Sk СК [команда Tavrin] F1
  ---
  mHelpAbout О программе
)");
    EXPECT_EQ(got.toStdString(), expected.toStdString());

    // Every entry's action is found by its command, and carries its object name.
    for (const MenuEntry& e : MenuTable()) {
        if (e.command == MenuCommand::kNone) continue;
        QAction* by_name = window.findChild<QAction*>(QString::fromLatin1(e.name));
        ASSERT_NE(by_name, nullptr) << e.name;
        EXPECT_EQ(by_name, menus.action(e.command)) << e.name;
        EXPECT_EQ(CommandNamed(e.name), e.command) << e.name;
        if (e.kind == MenuEntry::kSubmenu) {
            EXPECT_EQ(by_name->menu(), menus.menu(e.command)) << e.name;
        }
    }
    EXPECT_EQ(window.findChild<QMenu*>(QStringLiteral("vid")), menus.menu(MenuCommand::kViewMenu));
    EXPECT_EQ(CommandNamed("Vid"), MenuCommand::kNone);  // object names are exact
}

// Each option of the preferences has its menu item, named as the option.
TEST(MenuTable, EveryOptionHasItsCheckableItem) {
    for (const Switch& sw : Switches()) {
        const MenuCommand command = CommandNamed(sw.name);
        ASSERT_NE(command, MenuCommand::kNone) << sw.name;
        for (const MenuEntry& e : MenuTable()) {
            if (e.command == command) {
                EXPECT_TRUE(e.checkable) << sw.name;
            }
        }
    }
}

}  // namespace
}  // namespace tavrin::ui
