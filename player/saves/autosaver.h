#pragma once
// Keeps a session's game in the autosave of its quest, and continues it when the quest opens
// again; both players use it the same way. Take() takes the game's snapshot at a stop where
// the user acts (cheap: the frontend's event loop runs it, and the snapshot shares what has
// not changed since the last step); WriteAutosave() serializes it and makes it durable (a
// temporary file, fsync, rename), which the window runs on a thread of its own
// (AutosaveWriter). A snapshot's parts never change once made, so another thread may read
// them.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "player/engine/session.h"
#include "player/engine/snapshot.h"
#include "player/saves/autosave.h"

namespace tavrin {

// A stop where the user acts: the user's turn, a key or a line awaited, a question asked.
bool IsAutosaveStop(const Awaited& awaited);

// An autosave ready to be written: its file, its header and the game.
struct PendingAutosave {
    std::filesystem::path file;
    Autosave header;  // without parts
    GameSnapshot game;
};
// The bytes of the autosave file.
std::string EncodePending(const PendingAutosave& pending);
// Writes it durably, making its folder first.
std::error_code WriteAutosave(const PendingAutosave& pending);

class Autosaver {
  public:
    // `folder`: where the autosaves are kept; empty: nothing is written or continued.
    Autosaver(Session& session, std::filesystem::path folder);

    // The game as it stands, or nullopt when no quest is open, nothing is kept, or the quest
    // cannot be read to be stamped.
    std::optional<PendingAutosave> Take();

    struct Opened {
        bool ok = false;         // the quest opened
        bool continued = false;  // its game went on from the autosave
        // UTF-8, empty when all went well: why the autosave could not serve, and where it
        // was set aside.
        std::string message;
    };
    // Opens the quest (as the session does); with `resume`, its game then goes on from its
    // autosave. An autosave that cannot be read, or that was written for the quest file as
    // it was before a change, is set aside and the quest starts from the top.
    Opened OpenQuest(const std::filesystem::path& quest, bool resume);
    // The open quest from the top: its autosave is set aside first, so it never resumes.
    bool NewGame();

    // The autosave file of a quest.
    std::filesystem::path FileOf(const std::filesystem::path& quest) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    Session& session_;
    std::filesystem::path folder_;
    // The quest the stamp is of, as it was when it opened.
    std::filesystem::path stamped_;
    std::optional<QuestStamp> stamp_;
};

// Writes autosaves on a thread of its own: Post hands one over and returns at once; only the
// newest waiting autosave of a file is written. Drain waits until all posted are written.
class AutosaveWriter {
  public:
    AutosaveWriter();
    ~AutosaveWriter();  // drains, then stops
    AutosaveWriter(const AutosaveWriter&) = delete;
    AutosaveWriter& operator=(const AutosaveWriter&) = delete;

    void Post(PendingAutosave pending);
    void Drain();
    // The last write's error, if it failed.
    std::error_code last_error() const;

  private:
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<PendingAutosave> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::error_code last_error_;
    std::thread thread_;
};

}  // namespace tavrin
