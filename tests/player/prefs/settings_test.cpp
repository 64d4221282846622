// The settings file: writing and reading back, and the reader's key matching.
#include "player/prefs/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "player/values/text.h"

namespace tavrin {
namespace {

// Every field compared here has to be both written and read, so a new preference that only one
// side knows will show up once it is set to something other than its default.
TEST(Settings, WrittenFileReadsBackTheSameState) {
    Preferences s;
    s.dos_scheme = true;
    s.inventory_shown = true;
    s.window_state = 2;
    s.width = 12000;
    s.height = 8000;
    s.inventory_width = 3000;
    s.buttons_height = 1500;
    s.notepad = "/usr/bin/gedit --new-window";
    s.sounds = false;
    s.music = false;
    s.pictures = false;
    s.one_click = true;
    s.count_visits_by_name = true;
    s.pinned_windows = true;
    // The font sizes are whole numbers on purpose: a fractional size is rounded on writing and
    // would not compare equal afterwards.
    s.output_font = {"Times New Roman", 12, true, true, true, true};
    s.inventory_font = {"Arial", 9, false, true, false, false};
    s.buttons_font = {"Courier New", 11, true, false, true, false};
    const std::vector<std::string> recent = {"/q/one.qst", "/q/Лес.qst"};
    const std::string text = SettingsText(s, recent);
    // Windows-1251 with CR LF, in the fixed order, the inventory font keys in lower case.
    EXPECT_EQ(text.rfind("[Vid]\r\nDos=True\r\nInvVisible=True\r\nMaximized=2\r\nWidth=12000\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\nfont2.name=Arial\r\nfont2.Size=9\r\n"), std::string::npos);
    // Paths are UTF-8 in memory and Windows-1251 in the file, so the Cyrillic name is converted
    // here but comes back as UTF-8 in entries.
    EXPECT_NE(text.find("[Files]\r\n/q/one.qst\r\n/q/" + W("Лес") + ".qst\r\n"), std::string::npos);

    Preferences back;
    std::vector<std::string> entries;
    ReadSettings(text, back, &entries);
    EXPECT_EQ(back, s);
    // The reader fills the list up to ten entries with empty strings, so callers can index all ten
    // however few paths the file holds.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0], "/q/one.qst");
    EXPECT_EQ(entries[1], "/q/Лес.qst");
    EXPECT_EQ(entries[2], "");
}

TEST(Settings, FontSizesAreWrittenAsWholePointsRoundedToEven) {
    const std::string text = SettingsText(Preferences(), {});
    EXPECT_NE(text.find("Font1.Size=10\r\n"), std::string::npos);  // 9.75
    EXPECT_NE(text.find("font2.Size=8\r\n"), std::string::npos);   // 8.25
    Preferences s;
    // A half goes to the even neighbour, so 10.5 becomes 10; rounding halves up would give 11.
    s.buttons_font.size = 10.5;
    EXPECT_NE(SettingsText(s, {}).find("Font3.Size=10\r\n"), std::string::npos);
}

TEST(Settings, OnlyTheListedValuesAct) {
    struct Case {
        const char* line;
        // A pointer to member lets each row name the flag it affects, so one loop can check them
        // all.
        bool Preferences::*flag;
        bool expected;
    };
    const Case cases[] = {
        {"Music=True", &Preferences::music, true},     {"music=FALSE", &Preferences::music, false},
        {"Sound=false", &Preferences::sounds, false},   {"Image=False", &Preferences::pictures, false},
        {"Dos=False", &Preferences::dos_scheme, false},       {"Dos=true", &Preferences::dos_scheme, true},
        {"Click=True", &Preferences::one_click, true},     {"Fixed=TRUE", &Preferences::pinned_windows, true},
        {"Mark=true", &Preferences::count_visits_by_name, true},       {"InvVisible=false", &Preferences::inventory_shown, false},
        {"Resume=False", &Preferences::resume, false},  {"Resume=True", &Preferences::resume, true},
    };
    for (const Case& c : cases) {
        Preferences s;
        ReadSettings(std::string("[Vid]\r\n") + c.line + "\r\n", s, nullptr);
        EXPECT_EQ(s.*(c.flag), c.expected) << c.line;
    }
    Preferences s;
    // The same object is read into repeatedly: a read changes the keys it finds, so the second one
    // has to clear the flag that the first one set. No section header is needed.
    ReadSettings("Font2.Bold=true\r\n", s, nullptr);
    EXPECT_TRUE(s.inventory_font.bold);
    ReadSettings("Font2.Bold=false\r\n", s, nullptr);
    EXPECT_FALSE(s.inventory_font.bold);
    ReadSettings("Font1.Bold=false\r\n", s, nullptr);
    EXPECT_FALSE(s.output_font.bold);
}

// Twelve paths are given and the first ten kept. The Width line is the thirteenth in the section,
// too late to be an entry, yet it still sets the width.
TEST(Settings, FilesSectionKeepsTenLinesAndStillTestsKeys) {
    std::string text = "[Options]\r\n[Files]\r\n";
    for (int i = 1; i <= 12; ++i) text += "/q/" + std::to_string(i) + ".qst\r\n";
    text += "Width=9000\r\n";
    Preferences s;
    std::vector<std::string> entries;
    ReadSettings(text, s, &entries);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0], "/q/1.qst");
    EXPECT_EQ(entries[9], "/q/10.qst");
    EXPECT_EQ(s.width, 9000);

    // A key line among the first ten is an entry and acts as a key.
    Preferences t;
    // The vector still holds ten paths from the read above, so this also shows that entries are
    // replaced and not appended to.
    ReadSettings("[Files]\r\nWidth=7777\r\n", t, &entries);
    EXPECT_EQ(entries[0], "Width=7777");
    EXPECT_EQ(t.width, 7777);
}

// Lines may end in LF or CR LF, keys work under an unrelated header, and a comma is accepted as
// the decimal sign, so "11,5" is read as 11.5.
TEST(Settings, KeysAreFoundAnywhereAndHeadersBeforeFilesSwitchNothing) {
    Preferences s;
    ReadSettings(
        "[Something]\nHeightBtn=2000\n[Font1]\nFont1.name=Times New Roman\nFont1.Size=11,5\n"
        "Notepad=kate\r\nMaximized=1\r\n  WidthInv=3100",
        s, nullptr);
    EXPECT_EQ(s.buttons_height, 2000);
    EXPECT_EQ(s.output_font.name, "Times New Roman");
    EXPECT_EQ(s.output_font.size, 11.5);
    EXPECT_EQ(s.notepad, "kate");
    EXPECT_EQ(s.window_state, 1);
    // The value starts after the key's length: leading blanks shift it.
    EXPECT_EQ(s.inventory_width, 0);
}

// The section header is matched in any case and kept as it was written; only the paths after it
// are replaced.
TEST(Settings, RecentOnlyKeepsEverythingBeforeFiles) {
    const std::string old = "[Vid]\r\nDos=True\r\nWidth=5000\r\n[files]\r\n/old.qst\r\n";
    EXPECT_EQ(RecentOnlyText(old, {"/a.qst", "/b.qst"}),
              "[Vid]\r\nDos=True\r\nWidth=5000\r\n[files]\r\n/a.qst\r\n/b.qst\r\n");
    // Without the section the paths get one, so they are read back as recent quests.
    EXPECT_EQ(RecentOnlyText("[Vid]\nDos=True\n", {"/a.qst"}), "[Vid]\r\nDos=True\r\n[Files]\r\n/a.qst\r\n");
}

// The environment is passed in as a function, so the lookup can be tested without touching the
// real variables.
TEST(Settings, Places) {
    const auto env = [](const char* name) -> std::string {
        if (std::string(name) == "HOME") return "/home/u";
        // A relative XDG path is ignored, as the XDG rules require, and the folder falls back to
        // .config under HOME.
        if (std::string(name) == "XDG_CONFIG_HOME") return "relative/ignored";
        return "";
    };
    const Places p = FindPlaces("/nonexistent/bin", env);
    EXPECT_FALSE(p.portable);
    EXPECT_EQ(p.settings_file, "/home/u/.config/tavrin/tavrin.ini");
    EXPECT_EQ(p.quests_folder, "/home/u/.local/share/tavrin/Quests");
    EXPECT_EQ(p.autosave_folder, "/home/u/.local/share/tavrin/autosave");
    // The configuration and data folders are looked up independently, each from its own variable.
    const Places q = FindPlaces("/nonexistent/bin", [](const char* name) -> std::string {
        return std::string(name) == "XDG_DATA_HOME" ? "/d" : std::string(name) == "XDG_CONFIG_HOME" ? "/c" : "/h";
    });
    EXPECT_EQ(q.settings_file, "/c/tavrin/tavrin.ini");
    EXPECT_EQ(q.quests_folder, "/d/tavrin/Quests");
    EXPECT_EQ(q.autosave_folder, "/d/tavrin/autosave");

    // A settings file beside the program makes a portable install.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tavrin-places-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // FindPlaces looks for it. Its presence outweighs the HOME that env still supplies.
    std::ofstream(dir / "tavrin.ini") << "[Vid]\r\n";
    const Places r = FindPlaces(dir, env);
    EXPECT_TRUE(r.portable);
    EXPECT_EQ(r.settings_file, dir / "tavrin.ini");
    EXPECT_EQ(r.quests_folder, dir / "Quests");
    std::filesystem::remove_all(dir);
}

TEST(Settings, WritingCreatesTheFolder) {
    // The process id in the folder name keeps test programs running at the same time apart.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tavrin-write-" + std::to_string(::getpid()));
    const std::filesystem::path file = dir / "config" / "tavrin" / "tavrin.ini";
    ASSERT_TRUE(WriteSettingsFile(file, Preferences(), {"/x.qst"}));
    // Rewriting the recent list must leave the preferences alone, which the comparison with
    // expected below confirms.
    ASSERT_TRUE(WriteRecentOnlyFile(file, {"/y.qst"}));
    Preferences s;
    std::vector<std::string> entries;
    ASSERT_TRUE(ReadSettingsFile(file, s, &entries));
    EXPECT_EQ(entries[0], "/y.qst");
    Preferences expected;
    // Default sizes do not survive a write unchanged: 9.75 comes back as 10 and 8.25 as 8.
    expected.output_font.size = 10;
    expected.inventory_font.size = expected.buttons_font.size = 8;
    EXPECT_EQ(s, expected);
    DeleteSettingsFile(file);
    DeleteSettingsFile(file);  // a missing file is no error
    EXPECT_FALSE(std::filesystem::exists(file));
    // A folder that cannot be made fails the write instead of claiming success.
    std::ofstream(file) << "x";
    // An ordinary file now stands where a folder would be needed, so creating the path has to
    // fail.
    EXPECT_FALSE(WriteSettingsFile(file / "under-a-file" / "tavrin.ini", Preferences(), {}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrin
