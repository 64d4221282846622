#pragma once
// The statement table: which statement a text is, tested in the order the run loop
// dispatches, so that the engine and the checker take a text for the same statement.

#include <cstddef>
#include <span>
#include <string_view>

namespace tavrin {

enum class StatementKind {
    Pln,
    P,
    Btn,
    Xbtn,
    Instr,
    HtmlBlock,
    Label,
    Input,
    InputBox,
    Cls,
    Clsb,
    Clst,
    InvAdd,
    InvRemove,
    InvKill,
    Perkill,
    Assign,
    Save,
    Goto,
    Proc,
    Pause,
    AnyKey,
    Quit,
    Tokens,
    InvVisible,
    Html,
    MsgBox,
    ForgetProcs,
    Play,
    End
};

struct StatementEntry {
    std::string_view prefix;
    std::size_t arg;  // the argument starts at this 1-based character
    StatementKind kind;
    bool refresh;  // the display is brought up to date before it runs
};

// Tested in this order; the assignment test sits between "perkill " and "save ".
inline constexpr StatementEntry kStatements[] = {
    {"pln ", 5, StatementKind::Pln, false},
    {"p ", 3, StatementKind::P, false},
    {"println ", 9, StatementKind::Pln, false},
    {"print ", 7, StatementKind::P, false},
    {"btn ", 5, StatementKind::Btn, false},
    {"xbtn ", 6, StatementKind::Xbtn, false},
    {"instr ", 7, StatementKind::Instr, false},
    {"<html> ", 1, StatementKind::HtmlBlock, false},
    {":", 2, StatementKind::Label, false},
    {"input ", 7, StatementKind::Input, true},
    {"input_box ", 11, StatementKind::InputBox, true},
    {"cls ", 1, StatementKind::Cls, false},
    {"clsb ", 1, StatementKind::Clsb, false},
    {"clst ", 1, StatementKind::Clst, false},
    {"inv+ ", 6, StatementKind::InvAdd, false},
    {"inv- ", 6, StatementKind::InvRemove, false},
    {"invkill ", 8, StatementKind::InvKill, false},
    {"perkill ", 1, StatementKind::Perkill, false},
    {"", 1, StatementKind::Assign, false},
    {"save ", 6, StatementKind::Save, true},
    {"goto ", 6, StatementKind::Goto, false},
    {"proc ", 6, StatementKind::Proc, false},
    {"pause ", 7, StatementKind::Pause, true},
    {"anykey ", 8, StatementKind::AnyKey, true},
    {"quit ", 1, StatementKind::Quit, true},
    {"tokens ", 8, StatementKind::Tokens, false},
    {"inv_visible ", 13, StatementKind::InvVisible, false},
    {"html ", 6, StatementKind::Html, false},
    {"MsgBox ", 8, StatementKind::MsgBox, true},
    {"forget_procs ", 1, StatementKind::ForgetProcs, false},
    {"play ", 6, StatementKind::Play, false},
    {"end ", 1, StatementKind::End, true},
};

// The entry of kStatements a statement (with its appended blank) matches, or -1 for none.
int ClassifyStatement(std::string_view s);

// The argument the entry's statement takes.
inline std::string_view ArgumentOf(int entry, std::string_view s) {
    const std::size_t from = kStatements[entry].arg - 1;
    return s.substr(from < s.size() ? from : s.size());
}

// A keyword an author's editor completes and explains: a statement's word (or "if",
// "include"), its form and the manual's one-line description of it (UTF-8).
struct KeywordHelp {
    std::string_view keyword;
    std::string_view usage;
    std::string_view text;
};
std::span<const KeywordHelp> StatementKeywords();
// The keyword spelled so in any letter case, if any.
const KeywordHelp* FindKeyword(std::string_view word);

}  // namespace tavrin
