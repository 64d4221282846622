#pragma once
// Small quests written to a private folder and played with a text view.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player/engine/engine.h"
#include "player/engine/text_view.h"
#include "player/values/files.h"

namespace tavrin::testing {

namespace fs = std::filesystem;

// Quest text as an author writes it: UTF-8 here, Windows-1251 with CR LF on disk.
inline std::string QuestBytes(std::string_view utf8) {
    std::string out;
    for (char c : W(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

inline std::string Utf8(std::string_view cp1251) {
    std::string s = Cp1251ToUtf8(cp1251);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

class QuestTest : public ::testing::Test {
  protected:
    QuestTest() {
        EXPECT_FALSE(dir_.empty()) << "no temporary folder";
        engine_.values().set_decimal_separator('.');
        engine_.values().random().Seed(1);
        engine_.set_html_folder(dir_);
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
    // Opens a quest given as text and returns what the screen shows.
    std::string Play(std::string_view utf8) {
        engine_.OpenQuest(Write("quest.qst", utf8));
        return Screen();
    }
    std::string Screen() const { return Utf8(view_.visible_text()); }
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        for (const auto& b : view_.buttons()) out.push_back(Utf8(b));
        return out;
    }
    std::string Var(std::string_view utf8_name) {
        return Utf8(engine_.values().TextOf(engine_.values().GetVar(W(utf8_name))));
    }

    TempFolder temp_{"tavrin-test"};
    const fs::path dir_ = temp_.path();
    TextView view_;
    Engine engine_{view_};
};

}  // namespace tavrin::testing
