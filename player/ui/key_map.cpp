#include "player/ui/key_map.h"

namespace tavrin::ui {

namespace {

struct KeyCode {
    int key;
    int code;
};

constexpr KeyCode kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},     {Qt::Key_Pause, 19},
    {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},   {Qt::Key_Left, 37},    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},    {Qt::Key_Down, 40},    {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
};

// The Russian letters in the order of the keys that carry them.
constexpr char16_t kRussian[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
constexpr int kRussianKeys[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219,
                                221, 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 186,
                                222, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 188, 190};

}  // namespace

int VirtualKeyCode(int key, bool keypad, const QString& text) {
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    // Qt's codes of digits and Latin letters are the Windows ones.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    for (const KeyCode& k : kKeys) {
        if (k.key == key) return k.code;
    }
    const QString upper = text.toUpper();
    if (upper.size() == 1) {
        for (std::size_t i = 0; kRussian[i]; ++i) {
            if (upper.at(0).unicode() == kRussian[i]) return kRussianKeys[i];
        }
    }
    return 0;
}

}  // namespace tavrin::ui
