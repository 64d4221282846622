/*
 * Turns a Qt key into a Windows virtual-key code by trying one rule after another and returning at
 * the first that fits. Keypad keys come first, then digits and Latin letters, function keys, a
 * table of named and punctuation keys, and last the typed text, matched against Russian letters.
 * The order matters because the keypad shares Qt codes with the main keys. No state is kept
 * between calls.
 */
#include "player/ui/key_map.h"

namespace tavrin::ui {

namespace {

struct KeyCode {
    int key;
    int code;
};

// Keys by what Qt calls them. A shifted character stands for the key that types it on the
// Latin layout ("!" is the key "1").
constexpr KeyCode kKeys[] = {
    {Qt::Key_Backspace, 8},     {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},        {Qt::Key_Return, 13},     {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},        {Qt::Key_Control, 17},    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},        {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},       {Qt::Key_Space, 32},      {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},           {Qt::Key_Right, 39},      {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},        {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},         {Qt::Key_Super_L, 91},    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},         {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145},
    {Qt::Key_Exclam, '1'},      {Qt::Key_At, '2'},        {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},      {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},  {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},  {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},       {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},       {Qt::Key_Less, 188},      {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},  {Qt::Key_Period, 190},    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},       {Qt::Key_Question, 191},  {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},  {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},   {Qt::Key_Bar, 220},       {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},  {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
};

// The keypad's operators, whichever character Qt reports for them.
constexpr KeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

// Russian letters and the Russian layout's own characters, in the order of the keys that
// carry them.
constexpr char16_t kRussian[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ№";
// Runs parallel to kRussian, so the two must keep the same length and order: Ж is at index 21
// there, and 186, the semicolon key, is at index 21 here.
constexpr int kRussianKeys[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219, 221,
                                'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 186, 222, 'Z',
                                'X', 'C', 'V', 'B', 'N', 'M', 188, 190, 192, '3'};

// Takes the first match. No entry has the code 0, so 0 can stand for a key not found.
int Find(const KeyCode* table, std::size_t size, int key) {
    for (std::size_t i = 0; i < size; ++i) {
        if (table[i].key == key) return table[i].code;
    }
    return 0;
}

}  // namespace

int VirtualKeyCode(int key, bool keypad, const QString& text) {
    // Keypad 7 gives 96 + 7 = 103. Further down it would match the plain digits and give 55.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    if (keypad) {
        // Looked up ahead of kKeys, where Key_Asterisk means the 8 key: keypad * gives 106, not
        // 56. Other keypad keys, such as Enter, fall through to the rules below.
        if (const int code = Find(kKeypadKeys, std::size(kKeypadKeys), key)) return code;
    }
    // Qt's codes of digits and Latin letters are the Windows ones.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    // F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    if (const int code = Find(kKeys, std::size(kKeys), key)) return code;
    // Upper case lets one list serve both cases. Text of any length but one is passed over.
    const QString upper = text.toUpper();
    if (upper.size() == 1) {
        for (std::size_t i = 0; kRussian[i]; ++i) {
            if (upper.at(0).unicode() == kRussian[i]) return kRussianKeys[i];
        }
    }
    return 0;
}

}  // namespace tavrin::ui
