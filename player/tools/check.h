// The quest checker: reads a quest as the player loads it and reports the faults an author
// wants to know of before players meet them, at the file and line where the author wrote them.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::tools {

enum class FindingKind { kWarning, kNote };

struct Finding {
    std::string file;  // the quest path as given, or an included file's path (UTF-8)
    int line = 0;      // 1-based, in that file as the author wrote it
    FindingKind kind = FindingKind::kWarning;
    std::string text;  // UTF-8
    friend bool operator==(const Finding&, const Finding&) = default;
};

// Where a piece of quest text was written.
struct SourceSpot {
    int file = 0;    // index into CheckReport::files
    int line = 0;    // 1-based, as in Finding
    int column = 0;  // 0-based, in characters of that line as the author wrote it
};

// A label line: the key is ":" and the name, blanks at its end removed (Windows-1251).
struct LabelDefinition {
    std::string key;
    SourceSpot at;      // the ":"
    int length = 0;     // as LabelUse::length, of the key
    bool wins = false;  // the last line of this key, where jumps go
};

enum class LabelUseKind { kGoto, kProc, kBtn, kXbtn, kCommon };

// A label named by a statement the loader runs.
struct LabelUse {
    LabelUseKind kind = LabelUseKind::kGoto;
    std::string name;  // as written, blanks around it removed; for Common, its value
    std::string key;   // the label key it names (":" + name, or ":Common_" + value)
    SourceSpot at;     // the name's first character
    // The name's characters when they stand together in one line; 0 when a joined line or a
    // comment inside it splits them.
    int length = 0;
    bool dynamic = false;  // built with #...$: any label may be meant
};

struct CheckReport {
    std::vector<Finding> findings;  // by file, then by line
    std::string error;              // set when the quest cannot be read or decoded (UTF-8)
    // The logical lines the checker worked on (Windows-1251), as the loader builds them.
    std::vector<std::string> lines;
    // Every file read, the quest first, named as in Finding::file.
    std::vector<std::string> files;
    std::vector<LabelDefinition> labels;  // in the order of the quest's lines
    std::vector<LabelUse> uses;           // in the order of the quest's lines
    std::vector<std::string> variables;   // names the quest assigns, as first written
    bool HasWarnings() const;
};

// The bytes of a file as stored, or nullopt when it cannot be read.
using QuestFileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Reads the quest (decoding ".qs1" / ".qs3", splicing includes) and checks it. The reader
// stands in for the disk, as an editor's unsaved texts do; by default files are read whole
// up to the loader's size bound.
CheckReport CheckQuest(const std::filesystem::path& quest);
CheckReport CheckQuest(const std::filesystem::path& quest, const QuestFileReader& read);

// A quest checked and kept checked as its files change: a change is read by its lines, and
// only what those lines can reach is checked again (the labels they define or name, the
// variables they assign); the report stays what CheckQuest gives for the files as they are.
class QuestCheck {
  public:
    QuestCheck(const std::filesystem::path& quest, QuestFileReader read);
    ~QuestCheck();
    QuestCheck(QuestCheck&&) noexcept;
    QuestCheck& operator=(QuestCheck&&) noexcept;

    const CheckReport& report() const;
    // File number `file` of the report may read otherwise now. True when the change was
    // taken in by its lines; false when it reached further and the quest was read whole.
    bool FileChanged(int file);
    // Everything read again, as after files changed on disk.
    void Recheck();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// "FILE:LINE: warning: TEXT" lines, the form compilers report in.
std::string FindingsText(const CheckReport& report);
// What a finding is called in reports: "warning" or "note".
const char* KindName(FindingKind kind);

}  // namespace tavrin::tools
