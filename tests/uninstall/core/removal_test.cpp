/*
 * Runs the removal on real temporary folders and checks it from three sides: the calls that reach
 * the platform, the events and texts that reach the view, and what is left on disk. A test
 * describes an information file with an InfoBuilder; the fixture's Run writes it out and passes it
 * to RunRemoval with a recording platform and a recording view. Both recorders keep plain strings,
 * so an order of steps can be compared as text. Tests of the texts and of registry subkeys call
 * MakeTexts and SplitRegistryKey directly.
 */
#include "uninstall/core/removal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uninstall/info_builder.h"
#include "tests/uninstall/temp_tree.h"
#include "uninstall/core/messages.h"

namespace uninstall {
namespace {

using testing::InfoBuilder;
using testing::TempTree;

// The real platform on temporary folders, noting every removal it is asked for.
class RecordingPlatform : public LinuxPlatform {
  public:
    using LinuxPlatform::LinuxPlatform;

    // The call is noted before it is carried out, so an attempt that fails still appears in the
    // list.
    bool DeleteFile(const std::string& path) override {
        calls.push_back("file " + path);
        return LinuxPlatform::DeleteFile(path);
    }
    bool DeleteDirectory(const std::string& path) override {
        calls.push_back("dir " + path);
        return LinuxPlatform::DeleteDirectory(path);
    }
    void RemoveEmptyDirectory(const std::string& path) override {
        calls.push_back("rmdir " + path);
        LinuxPlatform::RemoveEmptyDirectory(path);
    }
    bool DeleteRegistryKey(std::uint32_t root, const std::vector<std::string>& parts) override {
        // The root is written as its distance from kCurrentUserRoot, followed by the last part of
        // the key: "game" under the current user becomes "key 0 game". back() needs at least one
        // part.
        calls.push_back("key " + std::to_string(root - kCurrentUserRoot) + " " + parts.back());
        return LinuxPlatform::DeleteRegistryKey(root, parts);
    }

    std::vector<std::string> calls;
};

// Joins the stage events into one string: stage 0 adds "+0" when it starts and "-0" when it is
// done, so overlapping or skipped stages would change the text.
class RecordingView : public RemovalView {
  public:
    void SetHeading(const std::string& text) override { heading = text; }
    void SetFinalText(const std::string& text) override { final_text = text; }
    void StageStarted(std::size_t stage) override { events += "+" + std::to_string(stage); }
    void StageDone(std::size_t stage) override { events += "-" + std::to_string(stage); }
    void Finished(const std::string& text) override {
        events += " finished";
        log = text;
    }
    void Failed(const std::string& message) override { failure = message; }

    std::string heading, final_text, events, log, failure;
};

class RemovalTest : public ::testing::Test {
  protected:
    // The platform's paths come from tree_.MakeDir, so tree_ has to be declared before platform_:
    // members are initialised in the order of their declaration.
    RemovalTest()
        : platform_(PlatformPaths{tree_.MakeDir("data/applications"), tree_.MakeDir("config"),
                                  tree_.MakeDir("etc-xdg")}) {}

    // Overwrites the same file on each call, so a test may run several times. The recorded calls
    // and events are not cleared here.
    bool Run(const InfoBuilder& info) {
        const std::string path = tree_.Path("uninstall.dat");
        info.Write(path);
        return RunRemoval(path, platform_, view_);
    }

    TempTree tree_;
    RecordingPlatform platform_;
    RecordingView view_;
};

TEST_F(RemovalTest, RunsStagesInOrderAndRecordsInFileOrder) {
    const std::string b = tree_.MakeFile("app/b");
    const std::string a = tree_.MakeFile("app/a");
    const std::string dir = tree_.Path("app");
    tree_.MakeFile("data/applications/Game/game.desktop");
    tree_.MakeFile("config/game/settings.ini");
    InfoBuilder info;
    // The records stand in the reverse order of the stages, so the expected order of calls can
    // only come from the stages. Within the file stage, b before a shows that file order is kept
    // and nothing is sorted.
    info.Key(kCurrentUserRoot, "game")
        .MenuFolder("Game")
        .MenuIcon("Game", "game.desktop")
        .Directory(dir)
        .File(b)
        .File(a);

    ASSERT_TRUE(Run(info));

    const std::string menu = tree_.Path("data/applications/Game");
    // The icon leads to two calls on one path, a file deletion and then a RemoveEmptyDirectory.
    // The second finds nothing there any more, and the empty log below shows that this does not
    // count as a failure.
    EXPECT_EQ(platform_.calls,
              (std::vector<std::string>{
                  "file " + b, "file " + a, "dir " + dir, "file " + menu + "/game.desktop",
                  "rmdir " + menu + "/game.desktop", "rmdir " + menu, "key 0 game"}));
    EXPECT_EQ(view_.events, "+0-0+1-1+2-2+3-3+4-4 finished");
    EXPECT_EQ(view_.log, "");
    for (const char* gone : {"app", "data/applications/Game", "config/game"}) {
        EXPECT_FALSE(tree_.Exists(gone)) << gone;
    }
    // This folder is empty by now too, but it is the root of the menu and has to stay.
    EXPECT_TRUE(tree_.Exists("data/applications"));
}

TEST_F(RemovalTest, EmptyFileRunsAllStagesWithGenericTexts) {
    // With no bytes the walk ends at once and without an error, so this is a complete run that has
    // nothing to remove.
    ASSERT_TRUE(Run(InfoBuilder()));
    EXPECT_EQ(view_.heading, text::kHeadingGeneric);
    EXPECT_EQ(view_.final_text, text::kFinalGeneric);
    EXPECT_EQ(view_.events, "+0-0+1-1+2-2+3-3+4-4 finished");
    EXPECT_TRUE(platform_.calls.empty());
}

TEST_F(RemovalTest, DamagedNameLeavesGenericTextsAndIsLogged) {
    // One character above kMaxAppName. The record's header is sound, so the damage costs the name
    // but does not make the run fail.
    ASSERT_TRUE(Run(InfoBuilder().Name(std::string(185, 'n'))));
    EXPECT_EQ(view_.heading, text::kHeadingGeneric);
    // The offset is that of the damaged record, not of the text inside it, hence byte 0.
    EXPECT_EQ(view_.log,
              "The uninstall information file is damaged at byte 0 (text longer than 184 "
              "characters); the application name was not used.\r\n");
}

TEST(RemovalTexts, NameOnlyFromASoundFirstRecord) {
    const std::string tail = " has been successfully removed from your computer.";
    struct Case {
        // An empty heading_name stands for the generic heading.
        std::string bytes, heading_name, final_text;
    };
    // The final text starts with the name, so a lower-case ASCII first letter is raised there
    // while the heading keeps it as it is. A digit or a first letter outside ASCII stays
    // unchanged. The last three names are refused: one follows another record, one has 185
    // characters, one lacks its zero byte.
    const Case cases[] = {
        {InfoBuilder().Name("tavrin quests").bytes(), "tavrin quests", "Tavrin quests" + tail},
        {InfoBuilder().Name("Orvane").bytes(), "Orvane", "Orvane" + tail},
        {InfoBuilder().Name("\xc3\xa9tude").bytes(), "\xc3\xa9tude", "\xc3\xa9tude" + tail},
        {InfoBuilder().Name("7 games").bytes(), "7 games", "7 games" + tail},
        {InfoBuilder().File("/x").Name("late").bytes(), "", text::kFinalGeneric},
        {InfoBuilder().Name(std::string(185, 'n')).bytes(), "", text::kFinalGeneric},
        {InfoBuilder().Add(InfoBuilder::Record(kAppName, "no zero")).bytes(), "",
         text::kFinalGeneric},
    };
    for (const Case& c : cases) {
        const HeadingTexts texts = MakeTexts(c.bytes);
        EXPECT_EQ(texts.final_text, c.final_text);
        EXPECT_EQ(texts.heading, c.heading_name.empty()
                                     ? std::string(text::kHeadingGeneric)
                                     : "Uninstall is now removing the following components of " +
                                           c.heading_name + " from your computer:");
    }
    // The longest name still accepted; together with the 185 characters above it pins the limit
    // from both sides.
    EXPECT_EQ(MakeTexts(InfoBuilder().Name(std::string(184, 'n')).bytes()).final_text,
              "N" + std::string(183, 'n') + tail);
}

TEST_F(RemovalTest, FailedRemovalsAreLoggedAndTheWalkGoesOn) {
    const std::string kept = tree_.MakeDir("kept");
    tree_.MakeFile("kept/unlisted");
    const std::string not_a_dir = tree_.MakeFile("plain");
    const std::string missing = tree_.Path("missing");
    tree_.MakeDir("config/game");
    InfoBuilder info;
    // Four records that cannot be carried out, followed by a sound key. Its folder disappears only
    // if the walk goes on past the failures.
    info.File(missing)
        .Directory(kept)
        .Directory(not_a_dir)
        .Key(0x80000003, "game")
        .Key(kCurrentUserRoot, "game");

    // Items that could not be removed are a matter for the log; the run as a whole still counts as
    // completed.
    ASSERT_TRUE(Run(info));

    EXPECT_EQ(view_.log, "Error deleting file: " + missing + "\r\n" + "Directory " + kept +
                             " is not empty, so uninstall did not delete it.\r\n" +
                             "Error removing directory: " + not_a_dir + "\r\n" +
                             "Error deleting registry key: game\r\n");
    EXPECT_TRUE(tree_.Exists("kept/unlisted"));
    EXPECT_TRUE(tree_.Exists("plain"));
    EXPECT_FALSE(tree_.Exists("config/game"));
}

TEST_F(RemovalTest, LinksAreRemovedNeverFollowed) {
    const std::string target_file = tree_.MakeFile("target/file");
    const std::string target_dir = tree_.MakeDir("target/empty");
    std::filesystem::create_symlink(target_file, tree_.Path("file-link"));
    // The target is an empty folder, so a removal that followed the link could succeed and the
    // check below would notice it.
    std::filesystem::create_symlink(target_dir, tree_.Path("dir-link"));
    InfoBuilder info;
    info.File(tree_.Path("file-link")).Directory(tree_.Path("dir-link"));

    ASSERT_TRUE(Run(info));

    // Exists looks at the link itself, so this means the link is gone and not just that its target
    // is.
    EXPECT_FALSE(tree_.Exists("file-link"));
    EXPECT_TRUE(tree_.Exists("target/file"));
    EXPECT_TRUE(tree_.Exists("target/empty"));
}

TEST_F(RemovalTest, UnreadableFileRemovesNothing) {
    const std::string file = tree_.MakeFile("keep");
    InfoBuilder().File(file).Write(tree_.Path("a-folder.dat"));
    // A missing path fails on opening, whereas Linux lets a folder be opened for reading and
    // refuses the read itself, so the two need separate cases.
    for (const std::string& path : {tree_.Path("absent.dat"), tree_.MakeDir("folder.dat")}) {
        // A fresh view for each path, or the message left by the first could satisfy the check for
        // the second.
        RecordingView view;
        EXPECT_FALSE(RunRemoval(path, platform_, view));
        EXPECT_EQ(view.failure, text::kCannotOpen);
        // The failure comes before the first stage starts.
        EXPECT_EQ(view.events, "");
    }
    EXPECT_TRUE(platform_.calls.empty());
    EXPECT_TRUE(tree_.Exists("keep"));
}

// A damaged record ends the walk of its stage: what comes before it is removed, what
// follows is not, and the log says where. A damaged header stops every stage; a damaged
// payload only the stage of its type.
TEST_F(RemovalTest, DamagedRecordsEndTheirStage) {
    using B = InfoBuilder;
    // Makes a sound file record and then overwrites its length field at bytes 4 to 7, so nothing
    // but the length is wrong.
    auto with_length = [](std::uint32_t length) {
        std::string record = B::Record(kFile, B::Z("/nowhere"));
        B::PutU32(record, 4, length);
        return record;
    };
    struct Case {
        const char* name;
        std::string damaged;
        const char* why;
        std::string stopped;  // f: files, i: Start-menu icons, k: registry keys
    };
    // Length 7 is one short of a header, and 4000 is more than the file has left. The long path
    // has 4096 characters where 4095 are allowed, and the key without root offers 2 of the 4 bytes
    // needed. The cut header gives its size of 5 explicitly because a plain literal would end at
    // its first zero byte.
    const Case cases[] = {
        {"zero length", with_length(0), "record length 0 is below 8", "fik"},
        {"length 7", with_length(7), "record length 7 is below 8", "fik"},
        {"past the end", with_length(4000), "record runs past the end", "fik"},
        {"no zero byte", B::Record(kFile, "/nowhere"), "without its zero byte", "f"},
        {"long path", B::Record(kFile, B::Z(std::string(kMaxPath, 'p'))), "longer than", "f"},
        {"icon without shortcut", B::Record(kMenuIcon, B::Z("Game") + "x"), "zero byte", "i"},
        {"key without root", B::Record(kRegistryKey, "ab"), "root runs past the end", "k"},
        {"cut header", std::string("\x03\0\0\0\x20", 5), "header runs past the end", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by all cases and the previous round removed part of it, so the
        // files are made anew.
        const std::string before = tree_.MakeFile("before");
        tree_.MakeFile("after");
        tree_.MakeFile("data/applications/Game/after.desktop");
        tree_.MakeDir("config/game");
        const bool at_end = c.stopped.empty();
        B info;
        info.File(before);
        if (!at_end) info.Add(c.damaged);
        info.File(tree_.Path("after"))
            .MenuIcon("Game", "after.desktop")
            .Key(kCurrentUserRoot, "game");
        // A cut header has to come last: bytes of a following record would fill it up to 8 and
        // turn it into a different kind of damage.
        if (at_end) info.Add(c.damaged);
        // The damaged record is either the tail of the file or the second record, right behind the
        // one for `before`.
        const std::size_t offset =
            at_end ? info.bytes().size() - c.damaged.size() : B().File(before).bytes().size();
        // The view appends its events, so it has to start empty in each round.
        view_ = RecordingView();

        ASSERT_TRUE(Run(info));

        EXPECT_FALSE(tree_.Exists("before"));
        // The file survives exactly when its stage was stopped; the icon and the key follow the
        // same pattern.
        EXPECT_EQ(tree_.Exists("after"), c.stopped.find('f') != std::string::npos);
        EXPECT_EQ(tree_.Exists("data/applications/Game/after.desktop"),
                  c.stopped.find('i') != std::string::npos);
        EXPECT_EQ(tree_.Exists("config/game"), c.stopped.find('k') != std::string::npos);
        // A stage whose walk ends early is still reported as done; the damage shows in the log
        // alone.
        EXPECT_EQ(view_.events, "+0-0+1-1+2-2+3-3+4-4 finished");
        // The bracket after the number ends the match, so that 5 is not found in 53.
        const std::string where = "damaged at byte " + std::to_string(offset) + " (";
        EXPECT_NE(view_.log.find(where), std::string::npos) << view_.log;
        EXPECT_NE(view_.log.find(c.why), std::string::npos) << view_.log;
    }
}

TEST(RegistryKeys, SubkeysThatCouldLeaveTheirRootAreRefused) {
    // Empty parts are refused at the start, in the middle and at the end, and so are "." and ".."
    // as whole parts, with either separator.
    for (const char* bad : {"", "\\game", "/game", "game\\", "a\\\\b", ".", "..", "a\\..\\b",
                            "a\\.", "a/../b", "../etc"}) {
        EXPECT_FALSE(SplitRegistryKey(bad)) << bad;
    }
    EXPECT_EQ(SplitRegistryKey("Games\\Tavrin/Player"),
              (std::vector<std::string>{"Games", "Tavrin", "Player"}));
    // Dots matter only when they make up the whole part; inside a longer name they are ordinary
    // characters.
    EXPECT_EQ(SplitRegistryKey("..a\\b.."), (std::vector<std::string>{"..a", "b.."}));
}

TEST_F(RemovalTest, RegistryKeysStayInsideTheirRoots) {
    tree_.MakeFile("config/Games/Tavrin/player.ini");
    tree_.MakeFile("config/Games/Other/keep.ini");
    tree_.MakeFile("etc-xdg/tavrin/system.ini");
    tree_.MakeFile("outside/keep.ini");
    // Gives the key linked\keep.ini a way out of its root that its spelling does not show.
    std::filesystem::create_symlink(tree_.Path("outside"), tree_.Path("config/linked"));
    InfoBuilder info;
    info.Key(kCurrentUserRoot, "Games\\Tavrin")
        .Key(kLocalMachineRoot, "tavrin")
        .Key(kCurrentUserRoot, "Games\\..\\..\\outside")
        .Key(kCurrentUserRoot, "linked\\keep.ini")
        .Key(kCurrentUserRoot, "never-created");

    ASSERT_TRUE(Run(info));

    EXPECT_FALSE(tree_.Exists("config/Games/Tavrin"));
    EXPECT_FALSE(tree_.Exists("etc-xdg/tavrin"));
    // The sibling stays, so deleting Games\Tavrin must not take the shared parent with it.
    EXPECT_TRUE(tree_.Exists("config/Games/Other/keep.ini"));
    EXPECT_TRUE(tree_.Exists("outside/keep.ini"));
    // The two ways out end differently: the ".." parts are refused for their form, the link is
    // reported as a failed deletion. The key that was never created leaves no line, so a missing
    // key is no error.
    EXPECT_EQ(view_.log,
              "Registry key Games\\..\\..\\outside does not name a folder inside its root, so "
              "uninstall did not delete it.\r\n"
              "Error deleting registry key: linked\\keep.ini\r\n");
}

}  // namespace
}  // namespace uninstall
