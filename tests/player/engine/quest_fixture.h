#pragma once
// Small quests written to a private folder and played on a screen with a recording port.

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "player/values/files.h"
#include "tests/player/quest_text.h"

namespace tavrin::testing {

namespace fs = std::filesystem;

// A frontend's port that records what the game does, with the answers its questions get.
class TestPort : public Media, public Notices {
  public:
    // Logs the question and gives the next answer of its queue (OK, an empty text by default).
    template <class Game>
    void Answer(Game& game, const Question& q) {
        if (q.kind == Question::Kind::kInputBox) {
            log.push_back("ask " + Utf8(q.text) + "|" + Utf8(q.title));
            std::string a;
            if (!text_answers.empty()) {
                a = W(text_answers.front());
                text_answers.pop_front();
            }
            game.AnswerText(a);
        } else if (q.kind == Question::Kind::kSaveFile) {
            game.AnswerSaveFile(save_as);
        } else {
            log.push_back("message " + Utf8(q.text) + "|" + Utf8(q.title) + "|" +
                          std::to_string(q.style));
            int a = msgbox::kPressedOk;
            if (!message_answers.empty()) {
                a = message_answers.front();
                message_answers.pop_front();
            }
            game.AnswerMessage(a);
        }
    }
    void PlaySound(const fs::path& f) override { log.push_back("sound " + f.filename().string()); }
    void StopSound() override { log.push_back("stop sound"); }
    bool PlayMusic(const fs::path& f) override {
        log.push_back("music " + f.filename().string());
        return true;
    }
    void StopMusic() override { log.push_back("stop music"); }
    void QuestOpening(const fs::path& quest, const fs::path& settings) override {
        opened.push_back(quest.filename().string() + "|" + settings.filename().string());
    }
    void PreferencesChanged(const Preferences& before) override { preferences_before.push_back(before); }
    void ShowError(std::string_view message) override { errors.emplace_back(message); }
    Port port() { return Port{*this, *this}; }

    std::vector<std::string> log;
    std::deque<std::string> text_answers;  // UTF-8
    std::deque<int> message_answers;
    fs::path save_as;
    std::vector<std::string> opened;
    std::vector<std::string> errors;
    std::vector<Preferences> preferences_before;
};

// A game as a frontend drives it: the engine on a screen, a recording port and options.
struct TestGame {
    TestPort port;
    Screen screen;
    PlayerOptions options;
    Engine engine{screen, port.port(), options};

    TestGame() {
        engine.values().set_decimal_separator('.');
        engine.values().random().Seed(1);
    }
    Awaited::Run Awaits() const { return engine.awaited().run; }
    // Gives a long run its turns until it stops or waits for the user or for time.
    void Settle() {
        while (Awaits() == Awaited::Run::kSlice) engine.Continue();
    }
    // Lets the pauses run out and answers the dialogs from the port's queues (a download
    // fails): the game stops or waits for the user.
    void Finish() {
        for (;;) {
            const Awaited a = engine.awaited();
            if (a.run == Awaited::Run::kQuestion) {
                port.Answer(engine, a.question);
            } else if (a.run == Awaited::Run::kDownload) {
                engine.Downloaded({});
            } else if (a.run == Awaited::Run::kSlice || a.run == Awaited::Run::kPause) {
                engine.Continue();
            } else {
                return;
            }
        }
    }
    bool Open(const fs::path& quest) {
        const bool opened = engine.OpenQuest(quest);
        Finish();
        return opened;
    }
    std::string Text() const { return Utf8(screen.VisibleText()); }
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        for (const auto& b : screen.buttons()) out.push_back(Utf8(b));
        return out;
    }
    std::string Var(std::string_view utf8_name) const {
        return Utf8(engine.values().TextOf(engine.values().GetVar(W(utf8_name))));
    }
};

class QuestTest : public ::testing::Test {
  protected:
    QuestTest() {
        EXPECT_FALSE(dir_.empty()) << "no temporary folder";
        game_.engine.set_html_folder(dir_);
    }

    fs::path WriteRaw(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path Write(const std::string& name, std::string_view utf8) {
        return WriteRaw(name, QuestBytes(utf8));
    }
    // Opens a quest given as text and returns what the screen shows once it stops.
    std::string Play(std::string_view utf8) {
        game_.Open(Write("quest.qst", utf8));
        return Screen();
    }
    std::string Screen() const { return game_.Text(); }
    std::vector<std::string> Buttons() const { return game_.Buttons(); }
    std::string Var(std::string_view utf8_name) const { return game_.Var(utf8_name); }

    TempFolder temp_{"tavrin-test"};
    const fs::path dir_ = temp_.path();
    TestGame game_;
    Engine& engine_ = game_.engine;
};

}  // namespace tavrin::testing
