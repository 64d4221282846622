// The statement table: which statement a line is, and what each one does.
#include "engine.h"

#include "engine_internal.h"

namespace tavrin {

namespace {

enum class Op {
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

struct Entry {
    std::string_view prefix;
    std::size_t arg;  // argument starts at this 1-based character
    Op op;
    bool refresh;
};

// Tested in this order; the assignment test sits between "perkill " and "save ".
constexpr Entry kEntries[] = {
    {"pln ", 5, Op::Pln, false},
    {"p ", 3, Op::P, false},
    {"println ", 9, Op::Pln, false},
    {"print ", 7, Op::P, false},
    {"btn ", 5, Op::Btn, false},
    {"xbtn ", 6, Op::Xbtn, false},
    {"instr ", 7, Op::Instr, false},
    {"<html> ", 1, Op::HtmlBlock, false},
    {":", 2, Op::Label, false},
    {"input ", 7, Op::Input, true},
    {"input_box ", 11, Op::InputBox, true},
    {"cls ", 1, Op::Cls, false},
    {"clsb ", 1, Op::Clsb, false},
    {"clst ", 1, Op::Clst, false},
    {"inv+ ", 6, Op::InvAdd, false},
    {"inv- ", 6, Op::InvRemove, false},
    {"invkill ", 8, Op::InvKill, false},
    {"perkill ", 1, Op::Perkill, false},
    {"", 1, Op::Assign, false},
    {"save ", 6, Op::Save, true},
    {"goto ", 6, Op::Goto, false},
    {"proc ", 6, Op::Proc, false},
    {"pause ", 7, Op::Pause, true},
    {"anykey ", 8, Op::AnyKey, true},
    {"quit ", 1, Op::Quit, true},
    {"tokens ", 8, Op::Tokens, false},
    {"inv_visible ", 13, Op::InvVisible, false},
    {"html ", 6, Op::Html, false},
    {"MsgBox ", 8, Op::MsgBox, true},
    {"forget_procs ", 1, Op::ForgetProcs, false},
    {"play ", 6, Op::Play, false},
    {"end ", 1, Op::End, true},
};

}  // namespace

int ClassifyStatement(std::string_view s) {
    const char first = s.empty() ? 0 : LowerChar(s[0]);
    for (int i = 0; i < static_cast<int>(std::size(kEntries)); ++i) {
        const Entry& e = kEntries[i];
        if (e.op == Op::Assign) {
            if (s.find('=') != std::string_view::npos || s.find("++") != std::string_view::npos ||
                s.find("--") != std::string_view::npos)
                return i;
            continue;
        }
        if (LowerChar(e.prefix[0]) == first && StartsWithNoCase(s, e.prefix)) return i;
    }
    return -1;
}

RunAs RunAsOf(int entry) {
    if (entry < 0) return RunAs::Table;
    switch (kEntries[entry].op) {
        case Op::Assign:
            return RunAs::Assign;
        case Op::Goto:
            return RunAs::Goto;
        case Op::Proc:
            return RunAs::Proc;
        case Op::Label:
            return RunAs::Label;
        default:
            return RunAs::Table;
    }
}

std::string_view ArgumentOf(int entry, std::string_view s) {
    return s.substr(std::min(kEntries[entry].arg - 1, s.size()));
}

void Engine::Execute(int entry, std::string_view s) {
    if (entry < 0) return;  // no operator: ignored
    const Entry* e = &kEntries[entry];
    if (e->op == Op::Assign) {
        values_.AssignStatement(s);
        return;
    }
    if (e->refresh) RefreshDisplay();
    const std::string_view a = ArgumentOf(entry, s);
    switch (e->op) {
        case Op::Assign:
            break;
        case Op::Pln:
            PrintWithBreak(a);
            break;
        case Op::P:
            Print(a);
            break;
        case Op::Btn:
            AddButtonStatement(a, false);
            break;
        case Op::Xbtn:
            AddButtonStatement(a, true);
            break;
        case Op::Instr:
            Instr(a);
            break;
        case Op::HtmlBlock:
            HtmlBlock(s);
            break;
        case Op::Label:
            EnterLocation(a);
            break;
        case Op::Input:
            Input(a);
            break;
        case Op::InputBox:
            InputBox(a);
            break;
        case Op::Cls:
            screen_.ClearOutput();
            ClearButtonList();
            break;
        case Op::Clsb:
            ClearButtonList();
            break;
        case Op::Clst:
            screen_.ClearOutput();
            break;
        case Op::InvAdd:
            try {
                values_.InvAdd(a);
            } catch (...) {
                if (values_.InvItems().size() >= Inventory::kMaxItems)
                    screen_.NoteCap(Screen::kCapItems);
                throw;
            }
            break;
        case Op::InvRemove:
            values_.InvRemove(a);
            break;
        case Op::InvKill:
            values_.InvKill(a);
            break;
        case Op::Perkill:
            values_.ResetVars();
            break;
        case Op::Save:
            SaveGame(a);
            break;
        case Op::Goto:
            Frame(state_.level).status = FrameStatus::Jumped;
            TransferControl(a, false);
            break;
        case Op::Proc:
            TransferControl(a, true);
            break;
        case Op::Pause:
            Pause(a);
            break;
        case Op::AnyKey:
            AnyKey(a);
            break;
        case Op::Quit:
            Quit();
            break;
        case Op::Tokens:
            Tokens(a);
            break;
        case Op::InvVisible:
            InvVisible(a);
            break;
        case Op::Html:
            Html(a);
            break;
        case Op::MsgBox:
            MsgBox(a);
            break;
        case Op::ForgetProcs:
            ForgetProcs();
            break;
        case Op::Play:
            Play(a);
            break;
        case Op::End:
            Frame(state_.level).status = FrameStatus::Ended;
            break;
    }
}

}  // namespace tavrin
