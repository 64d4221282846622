#pragma once
// The autosave: a game kept for its quest between two sittings, in a versioned file of its
// own. A header names the quest (its full path) and what tells a changed quest from the one
// the game was played on (its size, modification time and a hash of its bytes); then come
// the game's parts, each tagged and sized, and a checksum of all before it. Every quest has
// one autosave file, in a folder of the player's data, named by a hash of the quest's path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

inline constexpr std::uint32_t kAutosaveVersion = 1;
// An autosave past this is refused unread; a game's pane, variables and inventory stay far
// below it.
inline constexpr std::size_t kMaxAutosaveBytes = std::size_t{512} << 20;

// What tells one state of a quest file from another.
struct QuestStamp {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t hash = 0;  // of the file's bytes
    bool operator==(const QuestStamp&) const = default;
};
// nullopt when the file cannot be read.
std::optional<QuestStamp> StampQuest(const std::filesystem::path& quest);

// One part of the game: a tag of four letters and its bytes.
struct AutosavePart {
    std::uint32_t tag = 0;
    std::string bytes;
};
constexpr std::uint32_t PartTag(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8 |
           std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

struct Autosave {
    std::filesystem::path quest;  // the quest's full path
    QuestStamp stamp;
    std::vector<AutosavePart> parts;
    // The part with that tag, or null.
    const AutosavePart* Part(std::uint32_t tag) const;
};

std::string EncodeAutosave(const Autosave& save);
// nullopt for anything malformed: another magic or version, a length past its bounds or past
// the end, a checksum that does not match, bytes after the end.
std::optional<Autosave> DecodeAutosave(std::string_view bytes);

// The autosave of a quest in `folder`: its name is a hash of the quest's full path.
std::filesystem::path AutosaveFile(const std::filesystem::path& folder,
                                   const std::filesystem::path& quest);
// Renames an autosave that cannot serve to a name of its own beside it, so that it is never
// lost silently; the new name, or empty when it could not be renamed (or did not exist).
std::filesystem::path SetAutosaveAside(const std::filesystem::path& file);

}  // namespace tavrin
