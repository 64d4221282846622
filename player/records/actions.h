#pragma once
// The user's actions, as typed at the prompt or listed in a walkthrough (UTF-8).

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::records {

struct Action {
    enum class Kind {
        kChoose,    // N: button row N
        kNew,       // new
        kOpen,      // open PATH
        kInput,     // input TEXT
        kKey,       // key CODE
        kAnswer,    // answer TEXT (next input dialog)
        kMsgBox,    // msgbox N (next message box)
        kSaveFile,  // savefile NAME (next save dialog)
        kLoad,      // load PATH
        kUse,       // use ITEM [ACTION]
        kClick,     // click N [X Y [BUTTON]]
        kSeed,      // seed N: the random numbers from here on
        kOption,    // option NAME=on|off: a switch of the preferences
        kUndo,      // undo
        kHelp,      // help | ?
        kInvalid,   // not an action; error says why
    };
    Kind kind = Kind::kInvalid;
    int number = 0;    // row, key code, message box button, picture
    int x = 0, y = 0;  // click position in pixels
    int button = 1;    // click button: 1 left, 2 right, 4 middle
    std::uint32_t seed = 0;
    bool on = false;   // the option's state
    std::string text;  // path, typed text, "ITEM [ACTION]", option name; for kInvalid the error
};

// An action of a kind that takes a number (a row, a key, a button, a picture), or a text.
Action NumberAction(Action::Kind kind, int number);
Action TextAction(Action::Kind kind, std::string text);

// One line, blanks at both ends ignored. Keywords ignore letter case.
Action ParseAction(std::string_view line);

// The list of actions, as --help and the "help" action show it.
extern const std::string_view kActionsHelp;

}  // namespace tavrin::records
