// A quest kept checked through random edits reports what a fresh check of the files reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "player/tools/check.h"
#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin::tools {
namespace {

namespace fs = std::filesystem;

// Everything a report holds, one item a line, for comparing and for showing the difference.
std::string Dump(const CheckReport& r) {
    // Items are written in the order the report holds them, so the same items in another order
    // count as a difference. Source lines, names and keys go through Cp1251ToUtf8 to be readable
    // in a failure message; findings and file names are added as they are.
    std::string s = "error " + r.error + "\n";
    for (const Finding& f : r.findings) {
        s += "finding " + f.file + ":" + std::to_string(f.line) + " " + KindName(f.kind) + " " +
             f.text + "\n";
    }
    for (const std::string& f : r.files) s += "file " + f + "\n";
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        s += "line " + std::to_string(i) + " " + Cp1251ToUtf8(r.lines[i]) + "\n";
    }
    const auto at = [](SourceSpot p) {
        return std::to_string(p.file) + ":" + std::to_string(p.line) + ":" +
               std::to_string(p.column);
    };
    for (const LabelDefinition& d : r.labels) {
        s += "label " + Cp1251ToUtf8(d.key) + " " + at(d.at) + " " + std::to_string(d.length) +
             (d.wins ? " wins" : "") + "\n";
    }
    for (const LabelUse& u : r.uses) {
        s += "use " + std::to_string(static_cast<int>(u.kind)) + " " + Cp1251ToUtf8(u.name) + " " +
             Cp1251ToUtf8(u.key) + " " + at(u.at) + " " + std::to_string(u.length) +
             (u.dynamic ? " dynamic" : "") + "\n";
    }
    for (const std::string& v : r.variables) s += "variable " + Cp1251ToUtf8(v) + "\n";
    return s;
}

// Lines an edit puts in: plain statements, and the ones whose reach goes past their own line.
const std::vector<std::string> kPool = {
    "pln Комната",        "p text ; a comment",   "goto room3",          "proc room7",
    "btn room5, Дальше",  "btn nowhere, Никуда",  "goto gone",           ":room3",
    ":gone",              "  :Room5  ",           "end",                 "count = count + 1",
    "Ключ = 1",           "ключ = 2",             "input name",          "inv+ lamp",
    "if a then goto room9 else proc gone",        "xbtn room2, {goto room4 & pln a}, X",
    "goto room#n$",       "Common = 3",           ":Common_3",           "hide_use_lamp = 1",
    "image = \"nothing\"",  "",                    "   ",                 "pln 😀 lost",
    "pln \x01 bad",       "pln a & goto room1",   "instr s = text",      "play \"none.wav\"",
    ";; only a comment",
};
// All of these are ASCII, the same bytes in UTF-8 and Windows-1251, so the test puts them into
// either file without W.
const std::vector<std::string> kFarReaching = {
    "_ & pln joined", "/* opened", "closed */", "<html>", "</html>", "include extra.qst",
    ":use_lamp",
};

// Line ends go between lines and not after the last: {"a", "b"} becomes a, CR, LF, b.
std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? "\r\n" : "") + lines[i];
    return out;
}

class IncrementalCheck : public ::testing::Test {
  protected:
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // when the caller goes on. Binary mode keeps the CR LF pairs as Join wrote them.
    void Save(const fs::path& file, const std::vector<std::string>& lines) const {
        std::ofstream(file, std::ios::binary) << Join(lines);
    }

    // Declared before dir, which is initialized from it; members are set up in the order of their
    // declaration.
    TempFolder temp{"tavrin-incremental"};
    const fs::path dir = temp.path();
};

// One QuestCheck lives through all 400 steps. Each step changes a file in memory, saves it, tells
// the QuestCheck, and compares its report with that of a CheckQuest started from nothing.
TEST_F(IncrementalCheck, RandomEditsKeepTheReportOfAFreshCheck) {
    // A quest in UTF-8, as an editor holds it, long enough that most edits fall past its head,
    // and a file it includes in Windows-1251.
    std::vector<std::string> quest = {":start", "pln Начало", "btn room0, Войти", "end"};
    // Room n leads to rooms n + 1 and n + 2, so the last ones, 78 and 79, name room80 and room81,
    // which no line defines: the first report already has uses without a label.
    for (int n = 0; n < 80; ++n) {
        const std::string r = std::to_string(n);
        for (const std::string& l : std::vector<std::string>
             {":room" + r, "pln Вы в комнате " + r + ".", "btn room" + std::to_string(n + 1) + ", Дальше",
              "if key then goto room" + std::to_string(n + 2), "count = count + 1", "end"}) {
            quest.push_back(l);
        }
        if (n == 40) quest.push_back("include part.qst");
    }
    // The label room40 is also in the quest, so the two files define it twice, and an edit in one
    // can matter to the other.
    std::vector<std::string> part = {":part", W("pln Часть"), "goto room5", "end", ":room40", "end"};
    for (int n = 0; n < 300; ++n) part.push_back("pln line " + std::to_string(n));
    const fs::path main = dir / "quest.qst", included = dir / "part.qst";
    Save(main, quest);
    Save(included, part);
    std::ofstream(dir / "extra.qst", std::ios::binary) << ":extra\r\nend\r\n";

    QuestCheck check(main, [](const fs::path& p) { return ReadWholeFile(p, 1 << 24); });
    // The seed is fixed, so a failing step comes up again when the same build is run again.
    std::mt19937 random(33);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap around to the largest size_t.
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    int taken = 0;
    std::string gone;  // a far-reaching line to take out again
    bool gone_part = false;
    for (int step = 0; step < 400; ++step) {
        // About one edit in four goes to the included file. While a far-reaching line waits to be
        // removed, the step has to return to the file that got it.
        const bool in_part = gone.empty() ? pick(4) == 0 : gone_part;
        std::vector<std::string>& lines = in_part ? part : quest;
        std::string line = kPool[pick(kPool.size())];
        if (in_part) line = W(line);
        std::size_t at = pick(lines.size());
        std::string what;
        // A line that reaches past itself comes, and goes again at the next step, so that it
        // does not reach over the rest of the test.
        const bool far = pick(8) == 0;
        int edit = static_cast<int>(pick(5));
        // A waiting removal comes before anything drawn for this step. A far-reaching line is thus
        // there for exactly one comparison, and the next one checks that its effect is gone again.
        if (!gone.empty() || far) edit = 5;
        switch (edit) {
            case 5:
                if (!gone.empty()) {
                    // The line is looked up by its text, and at is set to where it was found, so
                    // that the trace below names the right place.
                    const auto it = std::find(lines.begin(), lines.end(), gone);
                    if (it != lines.end()) {
                        at = static_cast<std::size_t>(it - lines.begin());
                        lines.erase(it);
                    }
                    what = "remove " + gone;
                    gone.clear();
                } else {
                    gone = kFarReaching[pick(kFarReaching.size())];
                    gone_part = in_part;
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), gone);
                    what = "insert " + gone;
                }
                break;
            case 0:
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
                what = "insert " + line;
                break;
            case 1:
                // The last line is never deleted, so pick(lines.size()) has something to choose
                // from. The text is noted before erase, while lines[at] is still that line.
                if (lines.size() > 1) {
                    what = "delete " + lines[at];
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 2: {  // a label renamed, or a name in a use changed
                std::string& l = lines[at];
                // "goto room5" becomes "goto roomx5". The search is case-sensitive, so ":Room5"
                // stays as it is, and a line without "room" is saved and checked unchanged.
                const std::size_t room = l.find("room");
                if (room != std::string::npos) l.insert(room + 4, "x");
                what = "rename in " + l;
                break;
            }
            case 3:
                lines[at] = line;
                what = "replace by " + line;
                break;
            default: {  // one character typed
                std::string& l = lines[at];
                // The place runs from 0 to l.size(), so the character can also go after the last
                // one. It counts bytes: in the UTF-8 quest the character may land between the two
                // bytes of a Cyrillic letter, so broken text is checked too.
                l.insert(pick(l.size() + 1), 1, "a:_&/*; "[pick(8)]);
                what = "type into " + l;
                break;
            }
        }
        // Has to come before FileChanged, which is given a number and no text, and before
        // CheckQuest, which starts from the path on disk.
        Save(in_part ? included : main, lines);
        SCOPED_TRACE("step " + std::to_string(step) + (in_part ? " part.qst: " : " quest.qst: ") +
                     Cp1251ToUtf8(what) + " at line " + std::to_string(at + 1));
        // The number is the file's place in the current report's list. It is looked up anew at
        // each step, since edits can add or break include lines; with no match it stays 0.
        int file = 0;
        const std::vector<std::string>& files = check.report().files;
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (fs::path(files[f]) == (in_part ? included : main)) file = static_cast<int>(f);
        }
        // The reports must agree whatever FileChanged returns; its result is just counted. The
        // first difference ends the test, as later steps would build on a wrong report.
        taken += check.FileChanged(file);
        ASSERT_EQ(Dump(check.report()), Dump(CheckQuest(main)));
    }
    // Most edits are taken in by their lines.
    EXPECT_GT(taken, 200);
}

}  // namespace
}  // namespace tavrin::tools
