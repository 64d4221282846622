// Qt's keys to the codes quests compare with.
#include "player/ui/key_map.h"

#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

TEST(KeyMap, KeysTakeTheirWindowsCodes) {
    const struct {
        int key;
        bool keypad;
        const char16_t* text;
        int code;
    } cases[] = {
        {Qt::Key_A, false, u"a", 65},         {Qt::Key_Z, false, u"Z", 90},
        {Qt::Key_1, false, u"1", 49},         {Qt::Key_1, true, u"1", 97},
        {Qt::Key_0, true, u"0", 96},          {Qt::Key_F1, false, u"", 112},
        {Qt::Key_F12, false, u"", 123},       {Qt::Key_Return, false, u"\r", 13},
        {Qt::Key_Enter, true, u"\r", 13},     {Qt::Key_Escape, false, u"", 27},
        {Qt::Key_Space, false, u" ", 32},     {Qt::Key_Backspace, false, u"", 8},
        {Qt::Key_Left, false, u"", 37},       {Qt::Key_Down, false, u"", 40},
        {Qt::Key_Delete, false, u"", 46},     {Qt::Key_Shift, false, u"", 16},
        // Russian letters: the keys that carry them, whatever Qt calls the key.
        {Qt::Key_unknown, false, u"й", 'Q'},  {Qt::Key_unknown, false, u"Я", 'Z'},
        {Qt::Key_unknown, false, u"ж", 186},  {Qt::Key_unknown, false, u"ю", 190},
        {Qt::Key_unknown, false, u"х", 219},  {Qt::Key_unknown, false, u"э", 222},
        // No code: the game is not told.
        {Qt::Key_unknown, false, u"ё", 0},    {Qt::Key_Menu, false, u"", 0},
        {Qt::Key_unknown, false, u"ab", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyCode(c.key, c.keypad, QString::fromUtf16(c.text)), c.code)
            << c.key << " " << QString::fromUtf16(c.text).toStdString();
    }
}

}  // namespace
}  // namespace tavrin::ui
