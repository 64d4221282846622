// Recording walkthroughs and comparing transcripts, in-process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/cli/expect.h"
#include "player/records/actions.h"
#include "player/records/record.h"
#include "player/values/files.h"

namespace tavrin::cli {
namespace {

using namespace records;

namespace fs = std::filesystem;

TEST(WalkLine, ReadsBackAsTheSameAction) {
    // These lines are already in the form WalkLine writes, so parsing and writing back must give
    // the same text.
    for (const char* line : {"3", "new", "open ../other quest.qst", "input", "input Аня Петрова",
                             "key 13", "answer да", "msgbox 7", "savefile game.qsv",
                             "load game.qsv", "use бутыль с маслом Пересчитать",
                             "click 2 10 20 4"}) {
        SCOPED_TRACE(line);
        const Action a = ParseAction(line);
        ASSERT_NE(a.kind, Action::Kind::kInvalid) << a.text;
        const std::optional<std::string> back = WalkLine(a);
        // Fatal, because the next check dereferences the optional.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, line);
    }
    // The recorded form spells out the defaults, position 0 0 and button 1, so a short click does
    // not come back as typed.
    EXPECT_EQ(WalkLine(ParseAction("click 2")), "click 2 0 0 1");
    EXPECT_FALSE(WalkLine(ParseAction("dance")));
}

// A walk must queue an answer before the action whose dialog takes it. Begin therefore holds its
// action back while Answer writes at once: "1" is begun first here, yet it comes out after the two
// answers given during it.
TEST(WalkRecorder, PutsDialogAnswersBeforeTheActionThatAskedThem) {
    std::ostringstream out;
    {
        WalkRecorder r(out);
        r.Answer(ParseAction("msgbox 1"));  // asked while the quest opened: answered at its stop
        r.Begin(ParseAction("1"));
        r.Answer(ParseAction("answer Аня"));
        r.Answer(ParseAction("msgbox 6"));
        r.Begin(ParseAction("msgbox 7"));  // typed ahead: recorded when a dialog takes it
        r.Begin(ParseAction("dance"));     // not an action: nothing
        r.Begin(ParseAction("input x"));
    }  // the held action is written at the end
    EXPECT_EQ(out.str(),
              "msgbox 1\n"
              "answer Аня\n"
              "msgbox 6\n"
              "1\n"
              "input x\n");
}

// One stop is one line of transcript without its line end, which the tests add. In the raw string,
// \n is JSON's two-character escape and does not break the line.
const std::string kStop1 =
    R"({"screen": "Берег.\nВетер.", "buttons": ["1. В дом", "2. На маяк"], "inventory": ["Инвентарь"], "waiting": "choice"})";
const std::string kStop2 =
    R"({"screen": "Дом.", "buttons": ["1. Назад"], "inventory": ["Инвентарь", "спички"], "waiting": "choice"})";

TEST(TranscriptDifference, NoneWhenTheLinesAgreeAsJson) {
    const std::string t = kStop1 + "\n" + kStop2 + "\n";
    EXPECT_EQ(TranscriptDifference(t, t), "");
    std::string respaced = t;
    // The 11 characters are the quoted key, its colon and one space; only that space goes, and
    // only in the first stop.
    respaced.replace(respaced.find("\"buttons\": "), 11, "\"buttons\":");
    EXPECT_EQ(TranscriptDifference(t, respaced), "");
}

TEST(TranscriptDifference, ShowsTheFirstDifferingStopSideBySide) {
    std::string changed = kStop2;
    // The length is in bytes: three Cyrillic letters of two bytes each and a full stop make 7.
    changed.replace(changed.find("Дом."), 7, "Сарай.");
    const std::string d =
        TranscriptDifference(kStop1 + "\n" + kStop2 + "\n", kStop1 + "\n" + changed + "\n");
    // The opening is stop 1, so stop n follows action n - 1.
    EXPECT_NE(d.find("line 2, stop 2 (after action 1)"), std::string::npos) << d;
    // The differing row is marked; rows that agree are not.
    EXPECT_NE(d.find("> " "  Дом." + std::string(38 - 6, ' ') + " |   Сарай.\n"), std::string::npos)
        << d;
    // An unmarked row has two spaces where the mark would stand, then its own indent of two; "  1.
    // Назад" is 10 characters wide.
    EXPECT_NE(d.find("\n    1. Назад" + std::string(38 - 10, ' ') + " |   1. Назад\n"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("    спички"), std::string::npos) << d;

    // A transcript that ends early; a message line where a stop was.
    const std::string shorter = TranscriptDifference(kStop1 + "\n" + kStop2 + "\n", kStop1 + "\n");
    EXPECT_NE(shorter.find("(the transcript has ended)"), std::string::npos) << shorter;
    const std::string message = TranscriptDifference(
        kStop1 + "\n" + kStop2 + "\n",
        kStop1 + "\n" + R"({"message": {"text": "Сохранено", "title": "Игра", "style": 64}})" +
            "\n" + kStop2 + "\n");
    EXPECT_NE(message.find("text: Сохранено"), std::string::npos) << message;
}

TEST(ExpectTranscript, WritesAMissingTranscriptThenComparesWithIt) {
    const TempFolder temp("tavrin-expect");
    ASSERT_FALSE(temp.path().empty());
    const fs::path file = temp.path() / "walk.json";
    const std::string t = kStop1 + "\n";
    std::ostringstream out, err;
    // The file does not exist yet, so this call stores the transcript and counts as success.
    EXPECT_EQ(ExpectTranscript(file, t, out, err), 0);
    EXPECT_NE(err.str().find("wrote the transcript"), std::string::npos);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(stored.str(), t);

    std::ostringstream out2, err2;
    EXPECT_EQ(ExpectTranscript(file, t, out2, err2), 0);
    // Agreement is silent on both streams.
    EXPECT_EQ(out2.str() + err2.str(), "");
    std::ostringstream out3, err3;
    // A mismatch returns 1 and puts the comparison on the output stream, while the note about a
    // new file went to the error stream.
    EXPECT_EQ(ExpectTranscript(file, kStop2 + "\n", out3, err3), 1);
    EXPECT_NE(out3.str().find("stop 1 (the opening)"), std::string::npos) << out3.str();
}

}  // namespace
}  // namespace tavrin::cli
