#pragma once
// The loaded quest: logical lines and labels, and the preprocessing that makes them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin {

struct LabelTable {
    // ":name" (trailing blanks removed) -> line index of its last occurrence.
    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> index;
    // Every label key, from the last label line of the file to the first.
    std::vector<std::string> list;

    void Clear() {
        index.clear();
        list.clear();
    }
    std::optional<int> Find(std::string_view key) const {
        auto it = index.find(key);
        if (it == index.end()) return std::nullopt;
        return it->second;
    }
};

struct QuestScript {
    std::vector<std::string> lines;
    std::filesystem::path path;
    std::filesystem::path folder;
    bool loaded = false;
};

// Splits at CR LF and applies comments, continuations and labels.
void BuildScript(std::string_view text, QuestScript& script, LabelTable& labels);

// The largest quest, included file or saved game read, and the largest quest text with all
// its includes spliced in: a file past it is refused, an include past it splices nothing.
inline constexpr std::size_t kMaxQuestBytes = std::size_t{64} << 20;

// Text of a modern editor (valid UTF-8 with non-ASCII characters, with or without
// a byte-order mark) becomes Windows-1251; other text stays as it is.
std::string Utf8QuestToCp1251(std::string text);

struct IncludeSource {
    // Fetches a network include ("http://", "https://"); empty when declined or failed.
    std::function<std::string(const std::string& address)> fetch;
};

// Replaces every line-initial "include NAME" by the named file's text.
// Cycles are cut (a file being spliced splices nothing) and the total is bounded.
std::string SpliceIncludes(std::string text, const std::filesystem::path& folder,
                           const IncludeSource& source);

}  // namespace tavrin
