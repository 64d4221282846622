#pragma once
// The record of every game a player plays: a readable transcript (".txt"), the walkthrough
// that replays it (".walk", starting with the game's random seed and options) and the JSON
// transcript of its stops (".json"), three files with one base name, the quest's name and
// the time the game began. Files are appended at every stop, so a game that ends abruptly
// keeps its record up to its last stop.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/screen.h"
#include "player/records/actions.h"

namespace tavrin {
class Session;
}

namespace tavrin::records {

class Transcript;
class WalkRecorder;

// The newest records kept of each quest.
inline constexpr std::size_t kKeptRecords = 20;

// The base name of a record: the quest's file name without its extension, the date and the
// time ("demo 2026-12-18 07-55-03").
std::string RecordBaseName(const std::filesystem::path& quest, std::time_t when);
// Removes the oldest records of the quest in `folder` past `keep`, all three files of each.
void PruneRecords(const std::filesystem::path& folder, const std::filesystem::path& quest,
                  std::size_t keep);
// The base names of the quest's records in `folder`, oldest first.
std::vector<std::string> RecordsOf(const std::filesystem::path& folder,
                                   const std::filesystem::path& quest);

class GameRecorder : private ScreenObserver {
  public:
    // Records the games of `session` into `folder` (made when first needed).
    GameRecorder(Session& session, std::filesystem::path folder);
    ~GameRecorder() override;
    GameRecorder(const GameRecorder&) = delete;
    GameRecorder& operator=(const GameRecorder&) = delete;

    // Off ends the record being written; on records from the next game.
    void SetEnabled(bool on);
    bool enabled() const { return enabled_; }
    // A game begins (a quest opens, before its run): the record of the last one ends, and
    // the session's random numbers are seeded afresh for the new one, whose record starts
    // with that seed.
    void GameStarting(const std::filesystem::path& quest);
    // The game just begun goes on where an earlier one was left (a resumed game): the
    // record begun for it goes, and the quest's newest record goes on instead, so that its
    // walkthrough still replays the whole game.
    void GameResumed(const std::filesystem::path& quest);
    // A user's action, told just before the session is asked to take it, then whether the
    // session took it; one refused is not recorded.
    void Taking(const Action& action);
    void Taken(bool accepted);
    // The last action was undone.
    void Undone();
    // An option that reaches the game was switched during the game.
    void OptionSwitched(const char* name, bool on);
    // Ends the record being written.
    void End();

    const std::filesystem::path& folder() const { return folder_; }
    // The record being written, without extension; empty when none.
    const std::filesystem::path& base() const { return base_; }

  private:
    void ScreenChanged(unsigned parts) override;
    // Opens the record's files at base_ (truncated or appended); false, and no record, when
    // one cannot be written.
    bool Open(std::ios::openmode mode);
    // Writes what the screen shows now: a question newly asked, the stop that is due.
    void Follow();

    Session& session_;
    std::filesystem::path folder_;
    bool enabled_ = true;
    std::filesystem::path base_;
    std::ofstream text_file_, walk_file_, json_file_;
    std::unique_ptr<Transcript> transcript_;
    std::unique_ptr<WalkRecorder> walk_;
    struct Pending {
        Action action;
        std::string text;  // as the player took it
    };
    std::optional<Pending> pending_;
    bool stop_due_ = false;
    std::uint64_t announced_ = 0;  // the wait whose question was last written
    unsigned told_caps_ = 0;
};

// Takes a user's action through `verb`, which is true when the session took it; recorded when
// there is a recorder.
template <class Verb>
bool TakeAction(GameRecorder* recorder, const Action& action, Verb&& verb) {
    if (recorder) recorder->Taking(action);
    const bool taken = verb();
    if (recorder) recorder->Taken(taken);
    return taken;
}

}  // namespace tavrin::records
