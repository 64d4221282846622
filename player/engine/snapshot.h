#pragma once
// A snapshot of a whole game, as undo keeps it and an autosave writes it: put back, the game
// goes on exactly as it would have from where it was taken. Its parts never change once made,
// so a snapshot taken with the one before it as a hint shares every part that stayed the same,
// and a chain of snapshots costs what changed between them. Texts are Windows-1251.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "player/engine/screen.h"
#include "player/values/inventory.h"
#include "player/values/variables.h"

namespace tavrin {

// One procedure level of the run: the next line to run (from 0), the rest of a block a
// procedure call cut short, and what its running block did (0 idle, 1 running, 2 jumped,
// 3 ended).
struct FrameSnapshot {
    std::int32_t line = 0;
    std::string pending;
    std::uint8_t status = 0;
    bool operator==(const FrameSnapshot&) const = default;
};

// A button row as the game keeps it: where it leads, an xbtn's statements, the row's text.
struct ButtonSnapshot {
    std::string target, action, text;
    bool operator==(const ButtonSnapshot&) const = default;
};

// A run that returned waiting: what for, and the rest of its block.
struct SuspendedRunSnapshot {
    Awaited::Run kind = Awaited::Run::kNone;
    std::int64_t ms = 0;
    int level = 1;
    // The statements of its block still to run, the next one first.
    std::vector<std::string> statements;
    // Variables set to 0 once the run ends.
    std::vector<std::string> zero_after;
    // The block as the engine compiled it, shared within one process: put back, it runs
    // from `next`; without it a block is made from `statements`.
    std::shared_ptr<const void> block;
    std::size_t next = 0;
};

// A dialog the game waits to have answered.
struct QuestionSnapshot {
    Question question;
    std::string variable;  // the variable the answer goes to
    std::string label;     // the save dialog's: where the saved game goes on
    bool downloading = false;
};

// The state of the run: its procedure levels, waits, music, buttons and HTML block.
struct RunSnapshot {
    int level = 1;
    std::vector<FrameSnapshot> frames;  // from level 0
    std::uint64_t run_token = 0;        // 0: no run; the suspended run's when it waits
    bool html_block = false;
    std::string html_buffer;
    bool key_wait = false;
    std::string key_variable;
    bool input_wait = false;
    std::string input_variable;
    bool style_dirty = false;
    // The music the quest plays: the file as it named it, and whether it plays.
    std::string music_file;
    bool music_playing = false;
    std::vector<ButtonSnapshot> buttons;
    std::optional<SuspendedRunSnapshot> suspended;
    std::optional<QuestionSnapshot> question;
    // False once quit emptied the label list that the inventory and the picture clicks read.
    bool labels_listed = true;
};

struct GameSnapshot {
    static constexpr std::size_t kPieceVariables = 256;

    std::filesystem::path quest;  // the quest's full path; empty: none was opened
    ScreenSnapshot screen;
    // The variables in the order they came into being (visits are counted in variables), in
    // pieces of kPieceVariables.
    std::vector<SharedPart<std::vector<SavedVariable>>> variables;
    SharedPart<std::vector<InvItem>> inventory;
    SharedPart<std::mt19937> random;
    SharedPart<RunSnapshot> run;
    // The quest's lines and labels as the engine holds them, shared within one process; put
    // back when the game has opened the quest afresh since.
    std::shared_ptr<const void> script;
    std::size_t script_bytes = 0;

    // Calls f(part, bytes) for every part and about the bytes it holds; undo counts what
    // snapshots hold by it.
    template <class F>
    void ForEachPart(F f) const;
};

// About the bytes a part holds.
std::size_t HeldBytes(const std::string& text);
std::size_t HeldBytes(const std::vector<ColourAt>& colours);
std::size_t HeldBytes(const std::vector<std::string>& texts);
std::size_t HeldBytes(const Pictures& pictures);
std::size_t HeldBytes(const std::vector<SavedVariable>& variables);
std::size_t HeldBytes(const std::vector<InvItem>& items);
std::size_t HeldBytes(const RunSnapshot& run);

template <class F>
void GameSnapshot::ForEachPart(F f) const {
    for (const auto& p : screen.text) f(p.get(), HeldBytes(*p));
    for (const auto& p : screen.colours) f(p.get(), HeldBytes(*p));
    if (screen.buttons) f(screen.buttons.get(), HeldBytes(*screen.buttons));
    if (screen.inventory) f(screen.inventory.get(), HeldBytes(*screen.inventory));
    if (screen.html_page) f(screen.html_page.get(), HeldBytes(*screen.html_page));
    if (screen.pictures) f(screen.pictures.get(), HeldBytes(*screen.pictures));
    for (const auto& p : variables) f(p.get(), HeldBytes(*p));
    if (inventory) f(inventory.get(), HeldBytes(*inventory));
    if (random) f(random.get(), sizeof(std::mt19937));
    if (run) f(run.get(), HeldBytes(*run));
    // The labels' index; the quest's lines are the game's own, kept by a snapshot only past
    // a new game that read the quest again.
    if (script) f(script.get(), script_bytes);
}

}  // namespace tavrin
