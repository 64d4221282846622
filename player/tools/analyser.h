// The quest analyser: keyword counts, three grades and a short introduction, as plain text.
#pragma once

#include <string>
#include <string_view>

namespace tavrin::tools {

struct QuestAnalysis {
    // True for an empty quest file: `text` is then the message to show, titled `title`,
    // with an error icon, instead of a report.
    bool empty_file = false;
    std::string text;   // Windows-1251, lines separated by CR LF
    std::string title;  // set for the empty-file message only
};

// Analyses the stored bytes of a quest file (coded quests as they are stored); `quest_path`
// heads the report.
QuestAnalysis AnalyseQuest(std::string_view file_bytes, std::string_view quest_path);

}  // namespace tavrin::tools
