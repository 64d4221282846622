// Qt's keys to the codes quests compare with.
#include "player/ui/key_map.h"

#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

// Each row is one key press as Qt reports it, with the Windows virtual-key code expected for it.
// The rows show which of the three inputs decides: the key alone for arrows and function keys, the
// keypad flag for digits and operators, and the typed text for Russian letters.
TEST(KeyMap, KeysTakeTheirWindowsCodes) {
    const struct {
        int key;
        // Tells apart keys that share a Qt code: Key_1 gives 49 on the main block and 97 on the
        // keypad, and Key_Plus gives 187 and 107. Return and Enter both give 13.
        bool keypad;
        // What the press typed, in either case: "й" maps to 'Q' and "Я" to 'Z' although both rows
        // carry Key_unknown. Two characters at once, as in "ab", give no code.
        const char16_t* text;
        // Letters and digits have their ASCII capital or digit as code, so some rows use a
        // character literal: "!" expects '1', which is 49. Zero means that the key has no code.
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
        {Qt::Key_CapsLock, false, u"", 20},   {Qt::Key_NumLock, false, u"", 144},
        {Qt::Key_Menu, false, u"", 93},       {Qt::Key_Print, false, u"", 44},
        {Qt::Key_Clear, true, u"", 12},       {Qt::Key_Insert, true, u"", 45},
        // Punctuation on the Latin layout, shifted or not: the key that types it.
        {Qt::Key_Semicolon, false, u";", 186}, {Qt::Key_Colon, false, u":", 186},
        {Qt::Key_Equal, false, u"=", 187},    {Qt::Key_Plus, false, u"+", 187},
        {Qt::Key_Comma, false, u",", 188},    {Qt::Key_Less, false, u"<", 188},
        {Qt::Key_Minus, false, u"-", 189},    {Qt::Key_Underscore, false, u"_", 189},
        {Qt::Key_Period, false, u".", 190},   {Qt::Key_Greater, false, u">", 190},
        {Qt::Key_Slash, false, u"/", 191},    {Qt::Key_Question, false, u"?", 191},
        {Qt::Key_QuoteLeft, false, u"`", 192}, {Qt::Key_AsciiTilde, false, u"~", 192},
        {Qt::Key_BracketLeft, false, u"[", 219}, {Qt::Key_BraceLeft, false, u"{", 219},
        {Qt::Key_Backslash, false, u"\\", 220}, {Qt::Key_Bar, false, u"|", 220},
        {Qt::Key_BracketRight, false, u"]", 221}, {Qt::Key_BraceRight, false, u"}", 221},
        {Qt::Key_Apostrophe, false, u"'", 222}, {Qt::Key_QuoteDbl, false, u"\"", 222},
        {Qt::Key_Exclam, false, u"!", '1'},   {Qt::Key_ParenRight, false, u")", '0'},
        {Qt::Key_Asterisk, false, u"*", '8'},
        // The keypad's operators are keys of their own.
        {Qt::Key_Asterisk, true, u"*", 106},  {Qt::Key_Plus, true, u"+", 107},
        {Qt::Key_Minus, true, u"-", 109},     {Qt::Key_Period, true, u".", 110},
        {Qt::Key_Comma, true, u",", 110},     {Qt::Key_Slash, true, u"/", 111},
        // Russian letters: the keys that carry them, whatever Qt calls the key.
        {Qt::Key_unknown, false, u"й", 'Q'},  {Qt::Key_unknown, false, u"Я", 'Z'},
        {Qt::Key_unknown, false, u"ж", 186},  {Qt::Key_unknown, false, u"ю", 190},
        {Qt::Key_unknown, false, u"х", 219},  {Qt::Key_unknown, false, u"э", 222},
        {Qt::Key_unknown, false, u"ё", 192},  {0x2116, false, u"№", '3'},
        // No code: the game is not told.
        {Qt::Key_unknown, false, u"ab", 0},   {Qt::Key_unknown, false, u"§", 0},
        {Qt::Key_VolumeUp, false, u"", 0},
    };
    for (const auto& c : cases) {
        // An EXPECT lets the remaining rows run after a mismatch; the key and its text are printed
        // to identify the row.
        EXPECT_EQ(VirtualKeyCode(c.key, c.keypad, QString::fromUtf16(c.text)), c.code)
            << c.key << " " << QString::fromUtf16(c.text).toStdString();
    }
}

}  // namespace
}  // namespace tavrin::ui
