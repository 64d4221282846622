#pragma once
// Message boxes as quests number them: the style (buttons, icon, default button) and the
// button pressed, with the one table of each style's buttons every frontend shows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrin {

// Message box styles: the buttons (the low three bits), an icon and the default button.
namespace msgbox {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kButtonsMask = 7;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kIconMask = 0x70;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
inline constexpr int kDefaultButtonMask = 0x300;
// The button pressed.
inline constexpr int kPressedOk = 1;
inline constexpr int kPressedCancel = 2;
inline constexpr int kPressedAbort = 3;
inline constexpr int kPressedRetry = 4;
inline constexpr int kPressedIgnore = 5;
inline constexpr int kPressedYes = 6;
inline constexpr int kPressedNo = 7;

// One button of a message box: what pressing it answers, its caption (UTF-8) and its part.
struct Button {
    enum class Role : std::uint8_t { kAccept, kReject, kYes, kNo };
    int pressed;
    std::string_view caption;
    Role role;
};
// The buttons a style shows, in order; styles past the known ones show OK alone.
std::span<const Button> ButtonsOf(int style);
// The default button's index among them (the style's 256 or 512), 0 when out of range.
std::size_t DefaultButtonOf(int style);
// A box closed without a button answers Cancel where it has one, else its first button.
int ClosedAnswerOf(int style);
}  // namespace msgbox

}  // namespace tavrin
