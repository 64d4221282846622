// The engine and the quest checker read the same lines alike.
#include <algorithm>

#include "player/tools/check.h"
#include "tests/player/engine/quest_fixture.h"

namespace tavrin::testing {
namespace {

class Agreement : public QuestTest {
  protected:
    // The checker's findings on the quest last played, "" for none.
    std::string Findings() {
        const tools::CheckReport report = tools::CheckQuest(dir_ / "quest.qst");
        return report.error + tools::FindingsText(report);
    }
};

TEST_F(Agreement, EngineAndCheckerReadStatementsAlike) {
    const struct {
        const char* quest;
        const char* screen;    // what the engine shows
        const char* findings;  // a part of what the checker says, "" for nothing at all
    } cases[] = {
        // A goto in the else branch of an if after "&" jumps, and names its label.
        {"pln a & if 0 then pln x else goto b\nend\n:b\npln b\nend", "a \nb\n", ""},
        {"pln a & if 0 then pln x else goto nowhere & pln y\nend", "a \ny\n", "nowhere"},
        {"pln a & if 1 then goto b else goto nowhere\nend\n:b\npln b\nend", "a \nb\n",
         "nowhere"},
        // "=" makes an assignment of what no statement before it in the order claims.
        {"goto a=1\npln #goto a$\nend", "1\n", ""},
        {"proc a=2\npln #proc a$\nend", "2\n", ""},
        {"pln a=1\nend", "a=1\n", ""},
        {"input_box x=1\nend", "", ""},
        // An include line: any letter case, quoted or not, at the start of a line only.
        {"include \"part.qst\"\nend", "part\n", ""},
        {"INCLUDE part.qst\nend", "part\n", ""},
        {"include missing.qst\npln main\nend", "main\n", "missing.qst"},
        {" include missing.qst\npln main\nend", "main\n", ""},
    };
    Write("part.qst", "pln part");
    for (const auto& c : cases) {
        EXPECT_EQ(Play(c.quest), c.screen) << c.quest;
        const std::string findings = Findings();
        if (*c.findings == '\0') {
            EXPECT_EQ(findings, "") << c.quest;
        } else {
            EXPECT_NE(findings.find(c.findings), std::string::npos) << c.quest << "\n" << findings;
        }
    }
}

TEST_F(Agreement, PictureVariablesInEverySpellingTheEngineShows) {
    // The file's name differs in letter case: the engine shows it, the checker warns of it;
    // each picture the engine shows is one the checker checks.
    Write("Pic.bmp", "x");
    const struct {
        const char* quest;
        int shown;
    } cases[] = {
        {"image = \"pic.bmp\"", 1},
        {"IMAGE = \"pic.bmp\" & Image2 = \"pic.bmp\"", 2},
        {"Image = \"pic.bmp\" & image2 = \"pic.bmp\" & iMaGe3 = \"pic.bmp\"", 3},
        {"image = \"pic.bmp\" & image1 = \"pic.bmp\"", 1},
        {"image = \"pic.bmp\" & image02 = \"pic.bmp\"", 1},
        {"image = \"pic.bmp\" & image102 = \"pic.bmp\"", 1},
        {"Style_FormPicture = \"pic.bmp\"", 1},
    };
    for (const auto& c : cases) {
        Play(std::string(c.quest) + "\nend");
        const Pictures& p = game_.screen.pictures();
        // The background is a path even when unset: the quest's folder.
        const bool background = p.background && fs::is_regular_file(*p.background);
        const int shown = (background ? 1 : 0) + (p.main ? 1 : 0) +
                          static_cast<int>(std::count_if(
                              p.overlays.begin(), p.overlays.end(),
                              [](const Overlay& o) { return o.shown; }));
        EXPECT_EQ(shown, c.shown) << c.quest;
        const std::string findings = Findings();
        std::size_t warned = 0;
        for (std::size_t at = findings.find("letter case"); at != std::string::npos;
             at = findings.find("letter case", at + 1))
            ++warned;
        EXPECT_EQ(warned, static_cast<std::size_t>(c.shown)) << c.quest << "\n" << findings;
    }
}

}  // namespace
}  // namespace tavrin::testing
