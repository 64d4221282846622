/*
 * Runs CheckQuest on small quests in a temporary folder and compares its findings, labels, label
 * uses and variables with what each quest must give. The fixture holds the folder: Write takes
 * readable UTF-8 and passes it through Bytes, while WriteRaw stores bytes untouched, for tests of
 * line ends, encodings and packed quests. A table covers single faults, a larger quest must give
 * no findings in three stored forms, another pins positions for an editor, and the samples in the
 * source tree are checked last. Describe puts a report into failure messages.
 */
#include "player/tools/check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "player/formats/quest_file.h"
#include "player/values/text.h"
#include "player/values/files.h"

namespace tavrin::tools {
namespace {

namespace fs = std::filesystem;

// Quest text written in the tests as UTF-8 with "\n"; stored as Windows-1251 with CR LF.
std::string Bytes(std::string_view utf8) {
    // Each "\n" gains a "\r", so callers write "\n" alone; "\r\n" passed in would come out as
    // "\r\r\n".
    std::string out;
    for (char c : W(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class Check : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running. With an empty dir, the paths built
    // from it would be relative and the files would land in the working directory.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // Parent folders are made first, so a name such as "pics/back.bmp" works. Binary mode keeps CR
    // and LF as given on every platform, and the temporary stream closes at the end of its
    // statement, so the file is complete before a check reads it.
    fs::path WriteRaw(const std::string& name, const std::string& bytes) const {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path Write(const std::string& name, std::string_view utf8) const {
        return WriteRaw(name, Bytes(utf8));
    }

    // Failure messages would be blank for a report with neither error nor findings, hence the
    // placeholder.
    static std::string Describe(const CheckReport& r) {
        std::string s = r.error + FindingsText(r);
        return s.empty() ? "(no findings)" : s;
    }

    // Must stay declared before dir: members are initialised in the order of declaration, and dir
    // takes its value from temp.path().
    TempFolder temp{"tavrin-check"};
    const fs::path dir = temp.path();
};

// One row of the fault table. Both quest and files hold final bytes, so a row wraps its text in
// Bytes unless the line ends or the encoding are the point.
struct FaultCase {
    const char* name;
    std::string quest;  // raw bytes of quest.qst
    std::vector<std::pair<std::string, std::string>> files;  // further files: name, raw bytes
    const char* file;                                         // where the finding is
    // Counted from 1 within the file named above, not in the text joined from all includes.
    int line;
    FindingKind kind;
    const char* text;  // part of the finding's text
};

// Every quest holds exactly one fault and must give exactly its finding.
TEST_F(Check, EachFaultGivesItsFinding) {
    const FindingKind kW = FindingKind::kWarning;
    const std::vector<FaultCase> cases = {
        {"goto to a missing label", Bytes(":start\ngoto nowhere\n"), {}, "quest.qst", 2, kW,
         "goto names the label \"nowhere\", which does not exist"},
        {"proc after other statements", Bytes(":start\npln a & proc Sub & end\n"), {},
         "quest.qst", 2, kW, "proc names the label \"Sub\""},
        {"btn to a missing label", Bytes(":start\nbtn away, Go\nend\n"), {}, "quest.qst", 2, kW,
         "btn leads to the label \"away\", which does not exist"},
        {"xbtn to a missing label", Bytes(":start\nxbtn gone, {pln x & pln y}, Go\nend\n"), {},
         "quest.qst", 2, kW, "xbtn leads to the label \"gone\""},
        {"goto inside an xbtn action",
         Bytes(":start\nxbtn start, {goto nowhere}, Go\nend\n"), {}, "quest.qst", 2, kW,
         "goto names the label \"nowhere\""},
        {"button inside an if branch",
         Bytes(":start\nif a = 1 then pln x else btn lost, Back\nend\n"), {}, "quest.qst", 2, kW,
         "btn leads to the label \"lost\""},
        {"button without a comma", Bytes(":start\nbtn start Go\nend\n"), {}, "quest.qst", 2, kW,
         "btn has no comma"},
        {"Common naming a missing location",
         Bytes(":start\nCommon = 2\nbtn start, Again\nend\n:common\nend\n"), {}, "quest.qst", 2,
         kW, "label \":Common_2\" does not exist"},
        {"hiding an inventory action that does not exist",
         Bytes(":start\ninv+ фонарь\nhide_use_фонарь_Выключит = 1\nend\n:use_фонарь_Выключить\n"
               "end\n"),
         {}, "quest.qst", 3, kW,
         "hide_use_фонарь_Выключит names the inventory action of the label "
         "\":use_фонарь_Выключит\", which does not exist"},
        {"duplicate label: the earlier one is reported",
         Bytes(":start\ngoto Room\n:room\nend\n:ROOM\nend\n"), {}, "quest.qst", 3, kW,
         "label \":room\" is defined again at"},
        {"missing picture", Bytes(":start\nImage = \"forest.jpg\"\nend\n"), {}, "quest.qst", 2,
         kW, "picture \"forest.jpg\" does not exist beside the quest"},
        {"picture without extension and no file for any ImageType",
         Bytes(":start\nimage3 = \"sea\"\nend\n"), {}, "quest.qst", 2, kW,
         "picture \"sea\" does not exist beside the quest with any extension"},
        {"picture stored with instr", Bytes(":start\ninstr image2 = boat.gif\nend\n"), {},
         "quest.qst", 2, kW, "picture \"boat.gif\" does not exist"},
        {"picture found only ignoring case", Bytes(":start\nImage = \"forest.jpg\"\nend\n"),
         {{"Forest.JPG", "x"}}, "quest.qst", 2, kW,
         "picture \"forest.jpg\" is found only by ignoring letter case"},
        {"picture found only with its backslash read as a slash",
         Bytes(":start\nstyle_formpicture = \"pics\\back.bmp\"\nend\n"), {{"pics/back.bmp", "x"}},
         "quest.qst", 2, kW, "is found only by reading \"\\\" as \"/\""},
        {"missing sound", Bytes(":start\nplay door\nend\n"), {}, "quest.qst", 2, kW,
         "sound \"door.wav\" does not exist"},
        {"missing music", Bytes(":start\nmusic = \"theme\"\nend\n"), {}, "quest.qst", 2, kW,
         "music \"theme.mid\" does not exist"},
        {"missing include", Bytes(":start\nend\ninclude extra.qst\n"), {}, "quest.qst", 3, kW,
         "included file \"extra.qst\" does not exist"},
        {"include found only ignoring case", Bytes(":start\nend\ninclude \"Extra.qst\"\n"),
         {{"extra.qst", Bytes("pln more\n")}}, "quest.qst", 3, kW,
         "included file \"Extra.qst\" is found only by ignoring letter case"},
        {"a fault inside an included file keeps that file's line",
         Bytes(":start\ninclude extra.qst\nend\n"), {{"extra.qst", Bytes("pln a\ngoto away\n")}},
         "extra.qst", 2, kW, "goto names the label \"away\""},
        {"a fault after an include keeps the quest's own line",
         Bytes(":start\ninclude extra.qst\ngoto away\n"), {{"extra.qst", Bytes("pln a\npln b\n")}},
         "quest.qst", 3, kW, "goto names the label \"away\""},
        {"a fault in a file whose first line includes another keeps its own line",
         Bytes("include extra.qst\nend\n"),
         {{"extra.qst", Bytes("include inner.qst\ngoto away\n")},
          {"inner.qst", Bytes(":start\npln a\n")}},
         "extra.qst", 2, kW, "goto names the label \"away\""},
        {"a network include is a note", Bytes(":start\ninclude http://example.org/a.qst\nend\n"),
         {}, "quest.qst", 2, FindingKind::kNote, "is not fetched by the checker"},
        {"a fault on a continuation line keeps that line",
         Bytes(":start\nbtn start, Go\n_ & goto away\nend\n"), {}, "quest.qst", 3, kW,
         "goto names the label \"away\""},
        {"an include cycle", Bytes(":start\ninclude extra.qst\nend\n"),
         {{"extra.qst", Bytes("pln a\ninclude extra.qst\n")}}, "extra.qst", 2, kW,
         "is already being included"},
        {"label nothing names is a note", Bytes(":start\nend\n:lonely\nend\n"), {}, "quest.qst",
         3, FindingKind::kNote, "label \":lonely\" is not named by any goto, proc or button"},
        {"\"*/\" without \"/*\"", Bytes(":start\npln a\n*/\nend\n"), {}, "quest.qst", 3, kW,
         "every line above it, to the start of the quest, is dropped (2 with text)"},
        {"continuation after a line comment", Bytes(":start\npln a ; note\n_ b\nend\n"), {},
         "quest.qst", 3, kW, "continuation line (\"_\") after a comment"},
        {"continuation after a comment-only line", Bytes(":start\n; note\n_pln b\nend\n"), {},
         "quest.qst", 3, kW, "continuation line (\"_\") after a comment"},
        {"bare LF line ends", ":start\r\npln a\nend\n", {}, "quest.qst", 2, kW,
         "bare LF (2 in this file)"},
        {"a byte that is no Windows-1251 text", Bytes(":start\nend\npln a") + "\x98\r\n", {},
         "quest.qst", 3, kW, "byte 0x98 is not Windows-1251 text"},
        {"UTF-8 with a character Windows-1251 lacks",
         ":start\r\npln \xD0\x90\r\npln \xE2\x98\x83\r\nend\r\n", {}, "quest.qst", 3, kW,
         "no Windows-1251 form"},
        {"an included file in the DOS code page", Bytes(":start\ninclude dos.qst\nend\n"),
         {{"dos.qst", "pln \x9D\xE2\xAE \xE1\xAB\xAE\xA2\xAE\r\n"}}, "dos.qst", 1, kW,
         "DOS code page 866"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one folder, and a file left by an earlier row could supply a name that the
        // next row needs to be missing.
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path quest = WriteRaw("quest.qst", c.quest);
        for (const auto& [name, bytes] : c.files) WriteRaw(name, bytes);
        const CheckReport r = CheckQuest(quest);
        // Fatal, because findings[0] is read next. It ends the whole test, so later rows do not
        // run; the trace above tells which row stopped it.
        ASSERT_EQ(r.findings.size(), 1u) << Describe(r);
        const Finding& f = r.findings[0];
        // The report's file may carry the path of the temporary folder, which differs from run to
        // run, so only the last part is compared.
        EXPECT_EQ(fs::path(f.file).filename(), c.file);
        EXPECT_EQ(f.line, c.line) << Describe(r);
        EXPECT_EQ(f.kind, c.kind) << Describe(r);
        EXPECT_NE(f.text.find(c.text), std::string::npos) << Describe(r);
        // With a single finding this holds both ways: a warning must set it, and a note alone must
        // not.
        EXPECT_EQ(r.HasWarnings(), c.kind == FindingKind::kWarning);
    }
}

// Nothing to report on a quest whose names all resolve, including ones that only look like
// faults: computed targets, labels reached by running on, common and inventory locations.
TEST_F(Check, CleanQuestWithIncludesAndCodedPartsHasNoFindings) {
    // Several lines come close to a finding. The picture has no extension and is matched by
    // forest.jpg, the music by theme.mid. "btn Кухня" finds ":кухня" in another letter case, and
    // "btn start ," has a blank before its comma. Nothing names ":image_click", yet it gets no
    // note, and "Common = 0" asks for no ":Common_0".
    const std::string body = Bytes(
        "/* a block comment\n"
        "   over lines */\n"
        ":start\n"
        "Common = 0 & ImageType = 6\n"
        "Image = \"pics/forest\"\n"
        "music = \"theme\" & play door.wav\n"
        "inv+ ключ\n"
        "btn Кухня, На кухню & xbtn start, {pln ещё & goto start}, Ещё\n"
        "if a = 1 then goto #dest$ else proc helper\n"
        "pln a & goto kitchen2\n"
        "btn start , Обратно ; a comment\n"
        "pln one line\n"
        "_ continued\n"
        "end\n"
        ":common\n"
        "end\n"
        ":use_ключ_Осмотреть\n"
        "end\n"
        "hide_use_ключ = 0 & hide_use_ключ_Осмотреть = 0\n"
        ":image_click\n"
        "end\n"
        "include parts\\extra.qst\n");
    // One byte of content is enough for the checker here: the names only have to lead to existing
    // files.
    Write("pics/forest.jpg", "x");
    Write("theme.mid", "x");
    Write("door.wav", "x");
    // Holds the targets of the quest's btn, goto and proc. If the include were not followed, those
    // three names would turn into findings.
    Write("parts/extra.qst",
          ":кухня\n"
          "pln Кухня\n"
          ":kitchen2\n"
          "pln runs on from the kitchen\n"
          "end\n"
          ":helper\n"
          "end\n");
    // The include's folder has a backslash: on Linux that is a lenient match, so the quest
    // names it with a slash instead.
    std::string plain = body;
    ReplaceAll(plain, "include parts\\extra.qst", "include parts/extra.qst");
    WriteRaw("plain.qst", plain);
    // The same text again, compressed and enciphered. All three lie in one folder, so their
    // pictures, sounds and include resolve alike, and any difference in the result comes from
    // reading the container.
    WriteRaw("packed.qs3", formats::CompressedQuestFile(plain));
    WriteRaw("secret.qs1", formats::EncipheredQuestFile(plain));
    for (const char* name : {"plain.qst", "packed.qs3", "secret.qs1"}) {
        SCOPED_TRACE(name);
        const CheckReport r = CheckQuest(dir / name);
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_TRUE(r.findings.empty()) << Describe(r);
        // Describe relies on this: only an empty text for an empty report brings up its
        // placeholder.
        EXPECT_EQ(FindingsText(r), "");
    }
}

// Editors jump to labels and rename them from these spots, so each must point at the name's
// first character in the line as written: past indents, comments, "&" chains and if
// branches, in characters (not bytes) of an editor's UTF-8 text, and in an included file.
TEST_F(Check, LabelsAndUsesKeepTheirFileLineAndColumn) {
    // The quest comes from the reader alone (an editor's unsaved UTF-8 text); the include is
    // read from disk in Windows-1251.
    const std::string quest =
        ":start\r\n"
        "  goto дом & proc sub\r\n"
        "pln a /* x */ & goto  far\r\n"
        "if x then btn sub, Go else goto #d$\r\n"
        "xbtn far, {goto дом}, Go\r\n"
        "Common = \"2\"\r\n"
        "goto fa\r\n"
        "_r\r\n"
        "счёт += 1 & n++ & input имя & СЧЁТ = 2\r\n"
        ":дом\r\n"
        "end\r\n"
        ":дом\r\n"
        "include extra.qst\r\n";
    Write("extra.qst",
          "\tpln Привет & goto дом\n:far\nend\n  :sub\nend\n:Common_2\nend\n:lo\n_ng\n");
    const fs::path path = dir / "quest.qst";
    // The quest is never written to disk, so its text can come only from this reader. The checker
    // must ask the reader for the include too, and cope with UTF-8 in one file and Windows-1251 in
    // the other.
    const CheckReport r = CheckQuest(path, [&](const fs::path& p) -> std::optional<std::string> {
        if (p == path) return quest;
        return ReadWholeFile(p);
    });
    ASSERT_TRUE(r.error.empty()) << r.error;
    // Fatal, since files[1] is read below. The positions refer to this list by index: 0 is the
    // quest, 1 the include.
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[0], path.string());
    EXPECT_EQ(fs::path(r.files[1]).filename(), "extra.qst");

    // Written as file:line:column, where lines count from 1 and columns from 0. The ":start" at
    // the very beginning is 0:1:0.
    const auto at = [](const SourceSpot& s) {
        return std::to_string(s.file) + ":" + std::to_string(s.line) + ":" +
               std::to_string(s.column);
    };
    std::vector<std::string> labels;
    for (const LabelDefinition& l : r.labels) {
        labels.push_back(Cp1251ToUtf8(l.key) + " " + at(l.at) + "+" + std::to_string(l.length) +
                         (l.wins ? " wins" : ""));
    }
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  ":start 0:1:0+6 wins", ":дом 0:10:0+4", ":дом 0:12:0+4 wins", ":far 1:2:0+4 wins",
                  ":sub 1:4:2+4 wins", ":Common_2 1:6:0+9 wins", ":long 1:8:0+0 wins"}));

    // Indexed by the numeric value of the use's kind, so the names must stand in the order of the
    // enumerators.
    static const char* const kKinds[] = {"goto", "proc", "btn", "xbtn", "Common"};
    std::vector<std::string> uses;
    for (const LabelUse& u : r.uses) {
        uses.push_back(std::string(kKinds[static_cast<int>(u.kind)]) + " " + Cp1251ToUtf8(u.name) +
                       " " + Cp1251ToUtf8(u.key) + " " + at(u.at) + "+" + std::to_string(u.length) +
                       (u.dynamic ? " dynamic" : ""));
    }
    EXPECT_EQ(uses, (std::vector<std::string>{
                        "goto дом :дом 0:2:7+3",
                        "proc sub :sub 0:2:18+3",
                        "goto far :far 0:3:22+3",
                        "btn sub :sub 0:4:14+3",
                        "goto #d$ :#d$ 0:4:32+3 dynamic",
                        "goto дом :дом 0:5:16+3",  // inside the action, met before the target
                        "xbtn far :far 0:5:5+3",
                        "Common 2 :Common_2 0:6:10+1",
                        "goto far :far 0:7:5+0",  // its last letter is on the joined line
                        "goto дом :дом 1:1:19+3",
                    }));

    std::vector<std::string> variables;
    for (const std::string& v : r.variables) variables.push_back(Cp1251ToUtf8(v));
    // Only names that are given a value appear, whether by "=", "+=", "++" or input; x and d are
    // merely read and stay out. Each is listed once, in order of first appearance and with its
    // first spelling, so "СЧЁТ" adds nothing after "счёт".
    EXPECT_EQ(variables, (std::vector<std::string>{"Common", "счёт", "n", "имя"}));
}

// What the author ships with the player checks clean.
TEST_F(Check, BundledQuestsCheckClean) {
    // Counts the quests checked. Without the final test on it, a samples folder with no quests in
    // it would pass, as the loop would check nothing.
    int seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TAVRIN_SOURCE_DIR "/samples")) {
        const fs::path ext = entry.path().extension();
        // Pictures, sounds and other files beside the quests are passed over. The extension must
        // match in letter case.
        if (ext != ".qst" && ext != ".qs1" && ext != ".qs3") continue;
        ++seen;
        SCOPED_TRACE(entry.path().string());
        const CheckReport r = CheckQuest(entry.path());
        EXPECT_TRUE(r.error.empty()) << r.error;
        // Stricter than having no warnings: a mere note, such as one for a label nothing names,
        // fails a sample too.
        EXPECT_TRUE(r.findings.empty()) << Describe(r);
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace tavrin::tools
