#pragma once
// Files named by quests: Windows names resolved on a case-sensitive file system.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

// True when the file's length can be read.
bool FileExists(const std::filesystem::path& path);

// Resolves a name from a quest (Windows-1251, "\" or "/" separated, relative to
// base unless absolute). Each component that does not exist exactly is matched
// ignoring letter case; components that match nothing are kept as written.
std::filesystem::path ResolveQuestPath(const std::filesystem::path& base, std::string_view name);

// The file system form of a Windows-1251 name, and back.
std::filesystem::path PathFromQuestText(std::string_view name);
std::string QuestTextFromPath(const std::filesystem::path& path);

}  // namespace tavrin
