// "Блокнот" and "Редактор": a stand-in program records the arguments it was started with.
#include "player/ui/external_programs.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHash>
#include <optional>

#include "menus_test_support.h"

namespace tavrin::ui {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Programs, their record and the settings of the desktop all live in a temporary folder, and the
// environment is a map the test fills, so the user's own settings play no part.
class ExternalPrograms : public ::testing::Test {
  protected:
    // A program that writes each of its arguments on a line of `record`.
    QString StandIn(const std::string& name) {
        return Q(testing::WriteStandIn(dir / name, Record()));
    }
    std::filesystem::path Record() const { return dir / "record.txt"; }
    // A detached program runs on its own, so its record may not be there yet when StartDetached
    // returns.
    std::string Recorded() { return testing::WaitForRecord(Record()); }
    static QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

    // The function reads env at the time of the call, so later inserts count. A name that was not
    // inserted gives a null string.
    Environment Env() {
        return [this](const char* name) { return env.value(QString::fromLatin1(name)); };
    }

    TempFolder dir;
    QHash<QString, QString> env;
    // The spaces and the semicolon would break the path apart in a shell; the tests expect it to
    // arrive as one argument.
    const QString quest = QStringLiteral("/home/игрок/My Quests/лес; rm -rf.qst");
};

TEST(ShellWords, SplitAsAShellSplitsWordsWithoutExpandingAnything) {
    // Touching pieces make one word and empty quotes make an empty one: x"y z"'w' "" gives "xy zw"
    // and "". Within double quotes a backslash is dropped before a quote or $ but kept before n;
    // within single quotes it is always kept.
    const struct {
        const char* line;
        // No value means an open quote or a backslash at the end, which differs from the empty
        // list of an empty line.
        std::optional<QStringList> words;
    } cases[] = {
        {"/usr/bin/editor --flag", QStringList{"/usr/bin/editor", "--flag"}},
        {"  kate \t -n  ", QStringList{"kate", "-n"}},
        {"\"/opt/My Editor/edit\" -a", QStringList{"/opt/My Editor/edit", "-a"}},
        {"'it''s' a\\ b", QStringList{"its", "a b"}},
        {"x\"y z\"'w' \"\"", QStringList{"xy zw", ""}},
        {"\"a \\\" \\$ \\n\" 'a \\\" b'", QStringList{"a \" $ \\n", "a \\\" b"}},
        {"ed $HOME ~ *.qst `ls` ; rm", QStringList{"ed", "$HOME", "~", "*.qst", "`ls`", ";", "rm"}},
        {"", QStringList{}},
        {"ed \"open", std::nullopt},
        {"ed 'open", std::nullopt},
        {"ed \\", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellWords(QString::fromUtf8(c.line)), c.words) << c.line;
    }
}

TEST_F(ExternalPrograms, NotepadStartsTheSettingsCommandLineWithThePathLast) {
    // The space in the name makes the quotes in the setting necessary.
    const QString program = StandIn("my editor");
    const auto command = NotepadCommand("'" + program + "' --flag \"two words\"", quest, Env());
    ASSERT_TRUE(command);
    ASSERT_TRUE(StartDetached(*command));
    EXPECT_EQ(Recorded(), "--flag\ntwo words\n" + quest.toStdString() + "\n");
    EXPECT_FALSE(NotepadCommand(QStringLiteral("kate \"open"), quest, Env()));
    // A program that does not exist is reported by the return value.
    EXPECT_FALSE(StartDetached({Q(dir / "no such program"), {quest}}));
}

TEST_F(ExternalPrograms, TheWindowsDefaultStartsTheDesktopsTextEditor) {
    const QString program = StandIn("text editor");
    // With HOME in the temporary folder and both system lists naming a folder that does not exist,
    // the files written below are the ones to be found.
    env.insert(QStringLiteral("HOME"), Q(dir.path()));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Q(dir / "none"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), Q(dir / "none"));
    std::filesystem::create_directories(dir / ".config");
    std::filesystem::create_directories(dir / ".local/share/applications");
    // The defaults go before the added associations and are tried in order: term.desktop is a
    // terminal program, so edit.desktop is taken.
    WriteBytes(dir / ".config/mimeapps.list",
               "[Added Associations]\ntext/plain=other.desktop;\n"
               "[Default Applications]\ntext/plain=term.desktop;edit.desktop;\n");
    // A terminal program is passed over.
    WriteBytes(dir / ".local/share/applications/term.desktop",
               "[Desktop Entry]\nExec=vi %f\nTerminal=true\n");
    // %U gives way to the plain quest path and %i to nothing, as the entry has no icon; the quoted
    // program name keeps its space.
    WriteBytes(dir / ".local/share/applications/edit.desktop",
               "[Desktop Entry]\nName=Edit\nExec=\"" + program.toStdString() +
                   "\" --new-window %U %i\n");

    // The setting is compared without regard to case, and an empty one also means the default.
    for (const char* setting : {"notepad.exe", "NOTEPAD.EXE", ""}) {
        const auto command = NotepadCommand(QString::fromLatin1(setting), quest, Env());
        ASSERT_TRUE(command) << setting;
        EXPECT_EQ(*command, (Command{program, {QStringLiteral("--new-window"), quest}}));
    }
    ASSERT_TRUE(StartDetached(*NotepadCommand(QStringLiteral("notepad.exe"), quest, Env())));
    EXPECT_EQ(Recorded(), "--new-window\n" + quest.toStdString() + "\n");

    // Before any quest was opened the editor gets no argument at all.
    EXPECT_EQ(*NotepadCommand(QStringLiteral("notepad.exe"), QString(), Env()),
              (Command{program, {QStringLiteral("--new-window")}}));
    EXPECT_EQ(*NotepadCommand('"' + program + '"', QString(), Env()), (Command{program, {}}));

    // No choice anywhere: nothing to start.
    env.insert(QStringLiteral("HOME"), Q(dir / "nobody"));
    // HOME now names a folder that does not exist, so no list of defaults is left to read.
    EXPECT_FALSE(DesktopTextEditor(quest, Env()));
}

TEST_F(ExternalPrograms, TheQuestEditorIsTheProgramEditorBesideThePlayer) {
    EXPECT_EQ(QuestEditorProgram(Q(dir.path())), QString());
    std::filesystem::create_directory(dir / "editor");  // a folder is no program
    EXPECT_EQ(QuestEditorProgram(Q(dir.path())), QString());
    // The folder has to go first, as a file cannot be written under a name a folder holds.
    std::filesystem::remove(dir / "editor");
    WriteBytes(dir / "editor", "not executable");
    EXPECT_EQ(QuestEditorProgram(Q(dir.path())), QString());
    std::filesystem::remove(dir / "editor");

    const QString editor = StandIn("editor");
    EXPECT_EQ(QuestEditorProgram(Q(dir.path())), QFileInfo(editor).absoluteFilePath());
    ASSERT_TRUE(StartDetached({QuestEditorProgram(Q(dir.path())), {quest}}));
    EXPECT_EQ(Recorded(), quest.toStdString() + "\n");
}

// The manual is looked for from the program's folder: bin leads to share/tavrin/manual beside it.
// The answer is empty until index.html exists.
TEST_F(ExternalPrograms, TheManualIsFoundWhereTheInstallPutsIt) {
    std::filesystem::create_directories(dir / "bin");
    EXPECT_EQ(ManualPath(Q(dir / "bin")), QString());
    std::filesystem::create_directories(dir / "share/tavrin/manual");
    WriteBytes(dir / "share/tavrin/manual/index.html", "<html></html>");
    // The expected path is canonical, so the result must have no ".." left in it.
    EXPECT_EQ(ManualPath(Q(dir / "bin")), Q(std::filesystem::canonical(dir / "share/tavrin/manual/index.html")));
}

}  // namespace
}  // namespace tavrin::ui
