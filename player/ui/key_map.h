#pragma once
// Keys as quests know them: Windows virtual-key codes, from Qt's key events.

#include <QString>
#include <Qt>

namespace tavrin::ui {

// The code of a key (a Qt::Key), pressed on the keypad or not, that typed `text`; 0 for a
// key quests have no code for. Russian letters take the codes of the keys that carry them on
// the usual layout.
int VirtualKeyCode(int key, bool keypad, const QString& text);

}  // namespace tavrin::ui
