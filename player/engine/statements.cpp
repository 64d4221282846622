// What each statement of the statement table does.
#include "engine.h"

#include "engine_internal.h"

namespace tavrin {

namespace {

using Op = StatementKind;

}  // namespace

// Sorts a table index by how its statement must be run. Assignments, jumps, procedure calls and
// labels each get a value of their own; the rest, a negative index included, run as Table.
RunAs RunAsOf(int entry) {
    if (entry < 0) return RunAs::Table;
    switch (kStatements[entry].kind) {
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

// Runs one statement: `entry` is its index in kStatements, `s` its whole text. Assignment takes
// `s` uncut and returns before the refresh, whatever its table entry says.
void Engine::Execute(int entry, std::string_view s) {
    if (entry < 0) return;  // no operator: ignored
    const StatementEntry* e = &kStatements[entry];
    if (e->kind == Op::Assign) {
        values_.AssignStatement(s);
        return;
    }
    // The refresh comes before the statement acts, so what is shown then does not yet include its
    // effect.
    if (e->refresh) RefreshDisplay();
    const std::string_view a = ArgumentOf(entry, s);
    switch (e->kind) {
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
            // This handler gets the whole statement, not the argument cut from it.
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
            // When the add throws with the inventory at kMaxItems, the screen notes that the cap
            // was met. The error is thrown on either way, so the caller still sees it.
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
            // The mark is set before control moves, so it lands on the level that is current when
            // the jump starts. A procedure call below passes true and sets no mark on its caller's
            // frame.
            Frame(state_.run.level).status = FrameStatus::Jumped;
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
            // Ending only marks the current level's frame; no control is transferred here.
            Frame(state_.run.level).status = FrameStatus::Ended;
            break;
    }
}

}  // namespace tavrin
