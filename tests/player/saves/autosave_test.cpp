#include "player/saves/autosave.h"

#include "player/saves/autosaver.h"
#include "tests/player/engine/quest_fixture.h"

namespace tavrin::testing {
namespace {

// A game with colours, a picture, music, inventory and a random number, left waiting for a
// typed line in the middle of a block.
constexpr std::string_view kQuest =
    ":start\n"
    "inv+ 2, Ключ\n"
    "image = \"pic.bmp\"\n"
    "x = rnd*1000\n"
    "pln Начало\n"
    "btn next, Дальше\n"
    "end\n"
    ":next\n"
    "music = \"theme.mid\"\n"
    "Style_TextColor = 255\n"
    "pln Красный текст\n"
    "Style_TextColor = 0\n"
    "pln Второй экран #x$\n"
    "input name\n"
    "pln Имя: #name$, жребий #rnd*1000$\n"
    "btn start, Назад\n"
    "end\n";

class AutosaveTest : public QuestTest {
  protected:
    AutosaveTest() {
        quest = Write("game.qst", kQuest);
        session.SeedRandom(7);
    }
    // The first sitting: the game left at the input.
    void PlayUntilInput() {
        ASSERT_TRUE(saver.OpenQuest(quest, true).ok);
        ASSERT_TRUE(session.ChooseButton(1));
        ASSERT_EQ(session.screen().awaited().run, Awaited::Run::kInput);
        Keep();
    }
    void Keep() {
        const std::optional<PendingAutosave> pending = saver.Take();
        ASSERT_TRUE(pending);
        ASSERT_FALSE(WriteAutosave(*pending));
    }
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(".aside-") != std::string::npos) out.push_back(e.path());
        return out;
    }
    static std::string Shown(const Session& s) { return Utf8(s.screen().VisibleText()); }

    fs::path quest;
    fs::path folder = dir_ / "data" / "autosave";
    TestPort port;
    Session session{port.port()};
    Autosaver saver{session, folder};
    TestPort port2;
    Session resumed{port2.port()};
    Autosaver saver2{resumed, folder};
};

// The second sitting goes on exactly where the first stopped: the same screen, colours,
// pictures, inventory and variables; music plays again; the line typed finishes the block
// that waited, and the random numbers go on as they would have.
TEST_F(AutosaveTest, AGameGoesOnWhereItWasLeft) {
    PlayUntilInput();
    const Autosaver::Opened opened = saver2.OpenQuest(quest, true);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.continued);
    EXPECT_EQ(opened.message, "");
    const tavrin::Screen& a = session.screen();
    const tavrin::Screen& b = resumed.screen();
    EXPECT_EQ(Shown(resumed), Shown(session));
    std::vector<std::pair<std::string, std::int32_t>> runs_a, runs_b;
    a.ForEachVisibleRun(0, [&](std::string_view t, std::int32_t c) { runs_a.emplace_back(t, c); });
    b.ForEachVisibleRun(0, [&](std::string_view t, std::int32_t c) { runs_b.emplace_back(t, c); });
    EXPECT_EQ(runs_b, runs_a);
    EXPECT_GE(runs_a.size(), 2u);
    EXPECT_EQ(b.inventory(), a.inventory());
    EXPECT_EQ(b.pictures().main, a.pictures().main);
    EXPECT_EQ(b.awaited().run, Awaited::Run::kInput);
    EXPECT_NE(std::find(port2.log.begin(), port2.log.end(), "music theme.mid"), port2.log.end());
    for (const char* var : {"x", "Location", "count_next"}) {
        EXPECT_EQ(Utf8(resumed.values().TextOf(resumed.values().GetVar(var))),
                  Utf8(session.values().TextOf(session.values().GetVar(var))))
            << var;
    }

    ASSERT_TRUE(session.TypeInput(W("Вася")));
    ASSERT_TRUE(resumed.TypeInput(W("Вася")));
    EXPECT_EQ(Shown(resumed), Shown(session));
    EXPECT_NE(Shown(resumed).find("Имя: Вася, жребий"), std::string::npos);
    EXPECT_EQ(resumed.screen().buttons(), session.screen().buttons());

    // "Новая игра" never resumes: the autosave goes aside and the quest starts from the top.
    ASSERT_TRUE(saver2.NewGame());
    EXPECT_EQ(SetAside().size(), 1u);
    EXPECT_FALSE(fs::exists(saver2.FileOf(quest)));
    EXPECT_EQ(Shown(resumed), "Начало\n");
    // Resume off opens the quest from the top and leaves the autosave alone.
    Keep();
    TestPort port3;
    Session third{port3.port()};
    Autosaver saver3{third, folder};
    EXPECT_FALSE(saver3.OpenQuest(quest, false).continued);
    EXPECT_TRUE(fs::exists(saver3.FileOf(quest)));
}

// An autosave that cannot serve starts the quest from the top with a message, and the file
// is kept aside, never deleted.
TEST_F(AutosaveTest, AnAutosaveThatCannotServeIsSetAside) {
    const struct {
        const char* name;
        std::function<void(std::string&)> spoil;
        const char* message;
    } cases[] = {
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }, "не прочитано"},
        {"one byte changed", [](std::string& b) { b[b.size() / 3] ^= 0x20; }, "не прочитано"},
        {"empty", [](std::string& b) { b.clear(); }, "не прочитано"},
        {"another version", [](std::string& b) { b[8] = 9; }, "не прочитано"},
        {"quest changed", {}, "Квест изменился"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        Write("game.qst", kQuest);
        PlayUntilInput();
        const fs::path file = saver.FileOf(quest);
        if (c.spoil) {
            std::string bytes = *ReadWholeFile(file);
            c.spoil(bytes);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        } else {
            Write("game.qst", std::string(kQuest) + ":more\nend\n");
        }
        const std::string kept = *ReadWholeFile(file);
        const Autosaver::Opened opened = saver2.OpenQuest(quest, true);
        EXPECT_TRUE(opened.ok);
        EXPECT_FALSE(opened.continued);
        EXPECT_NE(opened.message.find(c.message), std::string::npos) << opened.message;
        EXPECT_EQ(Shown(resumed), "Начало\n");
        EXPECT_FALSE(fs::exists(file));
        const std::vector<fs::path> aside = SetAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(*ReadWholeFile(aside[0]), kept);
        EXPECT_NE(opened.message.find(aside[0].string()), std::string::npos);
    }
}

// Another quest's autosave never serves: the file is named by the quest's full path.
TEST(AutosaveFormat, OneFilePerQuestPath) {
    EXPECT_EQ(AutosaveFile("/d", "/q/a.qst"), AutosaveFile("/d", "/q/a.qst"));
    EXPECT_NE(AutosaveFile("/d", "/q/a.qst"), AutosaveFile("/d", "/q/b.qst"));
    Autosave save;
    save.quest = "/q/a.qst";
    save.parts.push_back({PartTag("TEST"), "bytes"});
    const std::optional<Autosave> back = DecodeAutosave(EncodeAutosave(save));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->quest, save.quest);
    ASSERT_TRUE(back->Part(PartTag("TEST")));
    EXPECT_EQ(back->Part(PartTag("TEST"))->bytes, "bytes");
}

}  // namespace
}  // namespace tavrin::testing
