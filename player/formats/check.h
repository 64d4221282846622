// The quest checker: reads a quest as the player loads it and reports the faults an author
// wants to know of before players meet them, at the file and line where the author wrote them.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin::formats {

enum class FindingKind { kWarning, kNote };

struct Finding {
    std::string file;  // the quest path as given, or an included file's path (UTF-8)
    int line = 0;      // 1-based, in that file as the author wrote it
    FindingKind kind = FindingKind::kWarning;
    std::string text;  // UTF-8
};

struct CheckReport {
    std::vector<Finding> findings;  // by file, then by line
    std::string error;              // set when the quest cannot be read or decoded (UTF-8)
    // The logical lines the checker worked on (Windows-1251), as the loader builds them.
    std::vector<std::string> lines;
    bool HasWarnings() const;
};

// Reads the quest (decoding ".qs1" / ".qs3", splicing includes) and checks it.
CheckReport CheckQuest(const std::filesystem::path& quest);

// "FILE:LINE: warning: TEXT" lines, and the same as one JSON object for editors.
std::string FindingsText(const CheckReport& report);
std::string FindingsJson(const CheckReport& report);

// "check [--json] QUEST": exit code 0 when clean or only notes, 1 with warnings, 2 when the
// quest cannot be read or the arguments are wrong.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin::formats
