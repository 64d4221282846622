/*
 * Answers three questions about a message box from the quest's style number: which buttons it
 * shows, which of them is the default, and what closing it without a press answers. ButtonsOf
 * picks a constant row by the low three bits, and the other two functions go through it, so an
 * unknown button set is treated as OK alone by all three.
 */
#include "player/values/msgbox.h"

#include <iterator>

namespace tavrin::msgbox {

namespace {
using R = Button::Role;
constexpr Button kOkButtons[] = {{kPressedOk, "ОК", R::kAccept}};
constexpr Button kOkCancelButtons[] = {{kPressedOk, "ОК", R::kAccept},
                                       {kPressedCancel, "Отмена", R::kReject}};
constexpr Button kAbortRetryIgnoreButtons[] = {{kPressedAbort, "Прервать", R::kReject},
                                               {kPressedRetry, "Повтор", R::kAccept},
                                               {kPressedIgnore, "Пропустить", R::kAccept}};
constexpr Button kYesNoCancelButtons[] = {{kPressedYes, "Да", R::kYes},
                                          {kPressedNo, "Нет", R::kNo},
                                          {kPressedCancel, "Отмена", R::kReject}};
constexpr Button kYesNoButtons[] = {{kPressedYes, "Да", R::kYes}, {kPressedNo, "Нет", R::kNo}};
constexpr Button kRetryCancelButtons[] = {{kPressedRetry, "Повтор", R::kAccept},
                                          {kPressedCancel, "Отмена", R::kReject}};
// Indexed by the style's buttons.
constexpr std::span<const Button> kButtonSets[] = {kOkButtons,         kOkCancelButtons,
                                                   kAbortRetryIgnoreButtons, kYesNoCancelButtons,
                                                   kYesNoButtons,      kRetryCancelButtons};
}  // namespace

std::span<const Button> ButtonsOf(int style) {
    const std::size_t set = static_cast<std::size_t>(style & kButtonsMask);
    // The mask leaves 0 to 7 but the table has six rows, so 6 and 7 take the OK row.
    return set < std::size(kButtonSets) ? kButtonSets[set] : kButtonSets[0];
}

std::size_t DefaultButtonOf(int style) {
    const int bits = style & kDefaultButtonMask;
    // Style 260 is Yes/No with bit 256 set, giving index 1; with both default bits set neither
    // constant matches and the first button is used.
    const std::size_t n = bits == kDefaultButton2 ? 1 : bits == kDefaultButton3 ? 2 : 0;
    return n < ButtonsOf(style).size() ? n : 0;
}

int ClosedAnswerOf(int style) {
    for (const Button& b : ButtonsOf(style)) {
        if (b.pressed == kPressedCancel) return kPressedCancel;
    }
    // Yes/No has no Cancel, so closing it answers Yes (6).
    return ButtonsOf(style).front().pressed;
}

}  // namespace tavrin::msgbox
