// The commands of "Шрифт", "Утилиты" and "?" as the menu items trigger them.
#include "player/ui/menu_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>

#include "menus_test_support.h"
#include "player/ui/menu_table.h"

namespace tavrin::ui {
namespace {

using testing::FakeDialogs;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Stands in for the main window: the tests set what the commands ask for in plain fields and read
// back what the commands did.
class FakeHost : public MenuCommandsHost {
  public:
    QWidget* Owner() override { return &window; }
    Dialogs& dialogs() override { return fake; }
    QString LastQuestPath() override { return quest; }
    QString QuestsFolder() override { return quests_folder; }
    QString NotepadSetting() override { return notepad; }
    // Indexing the map creates a default font for a target that no test has set, so every target
    // has an answer.
    QFont TargetFont(FontTarget target) override { return fonts[target]; }
    void ApplyFont(FontTarget target, const QFont& font) override {
        fonts[target] = font;
        // Keeps the order and number of the calls, so a test can tell a font applied again from
        // one never applied.
        applied.push_back(target);
    }

    QMainWindow window;
    FakeDialogs fake;
    QString quest, quests_folder, notepad = QStringLiteral("notepad.exe");
    std::map<FontTarget, QFont> fonts;
    std::vector<FontTarget> applied;
};

class MenuCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { menus = BuildMenuBar(host.window.menuBar()); }
    // May be called again in one test, since the folder is looked through when the commands are
    // built. The new object is constructed before the old one is destroyed.
    void Start(const QString& folder) {
        commands = std::make_unique<MenuCommands>(menus, host, folder);
    }
    // Does not return while a modal dialog opened by the item is up, so WhenModal has to be called
    // first.
    void Trigger(const char* name) {
        auto* a = host.window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // Runs `inside` once the next modal dialog is up, then closes it.
    void WhenModal(std::function<void(QDialog*)> inside) {
        // The callback is captured by value because this function returns before the timer fires.
        // Rejecting a dialog that is still open ends its event loop and lets Trigger return.
        QTimer::singleShot(0, [inside] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            inside(d);
            if (d->isVisible()) d->reject();
        });
    }
    QString StandIn(const std::string& name) {
        return QString::fromStdString(testing::WriteStandIn(dir / name, dir / "record.txt").string());
    }
    std::string Recorded() { return testing::WaitForRecord(dir / "record.txt"); }

    FakeHost host;
    PlayerMenus menus;
    // Declared after the host and the menus it is built from, and so destroyed before them.
    std::unique_ptr<MenuCommands> commands;
    TempFolder dir;
};

TEST_F(MenuCommandsTest, FontDialogsStartFromThePaneFontAndCancellingChangesNothing) {
    Start(QString::fromStdString(dir.path().string()));
    const struct {
        const char* item;
        FontTarget target;
    } items[] = {{"shr3", FontTarget::kOutput},
                 {"shr1", FontTarget::kInventory},
                 {"shr2", FontTarget::kButtons}};
    for (const auto& it : items) {
        SCOPED_TRACE(it.item);
        QFont before(QStringLiteral("DejaVu Sans"));
        // A fractional size shows up any rounding to whole points on the way to the dialog.
        before.setPointSizeF(9.75);
        host.fonts[it.target] = before;
        host.applied.clear();

        // No font is queued, so the fake dialog answers as if cancelled.
        Trigger(it.item);  // cancelled
        EXPECT_TRUE(host.applied.empty());
        EXPECT_EQ(host.fonts[it.target], before);
        // Offered as drawn, the style named as the family names it.
        const QFont& offered = host.fake.fonts_offered.back();
        // The reference points into a vector that the next Trigger appends to, so it is used up
        // before that call.
        EXPECT_EQ(offered.family(), before.family());
        EXPECT_EQ(offered.styleName(), QFontInfo(before).styleName());
        EXPECT_EQ(offered.pointSizeF(), 9.75);

        // Family, size and all four style flags differ from the font before, so losing one of them
        // on the way back is noticed.
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSizeF(12.5);
        chosen.setBold(true);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        chosen.setStrikeOut(true);
        host.fake.fonts.push_back(chosen);
        Trigger(it.item);
        // Exactly one call for this target: the list was cleared above and the cancelled dialog
        // added nothing.
        ASSERT_EQ(host.applied, std::vector<FontTarget>{it.target});
        const QFont& got = host.fonts[it.target];
        EXPECT_EQ(got.family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(got.pointSizeF(), 12.5);
        EXPECT_TRUE(got.bold() && got.italic() && got.underline() && got.strikeOut());
    }
}

TEST_F(MenuCommandsTest, NotepadAndEditorStartWithTheQuestPath) {
    host.quest = QStringLiteral("/home/игрок/квесты/лес.qst");
    // The quotes keep the space in the program's name, and what follows them is split into
    // arguments.
    host.notepad = "'" + StandIn("my notepad") + "' --line 1";
    Start(QString::fromStdString(dir.path().string()));
    EXPECT_FALSE(menus.action(MenuCommand::kEditor)->isVisible());  // no editor beside the program
    Trigger("notepad");
    // The setting's own arguments come first, one on each line of the record, and the quest's path
    // is added last as a single argument.
    EXPECT_EQ(Recorded(), "--line\n1\n" + host.quest.toStdString() + "\n");

    // WaitForRecord returns as soon as the file exists, so a leftover record would be read in
    // place of the editor's.
    std::filesystem::remove(dir / "record.txt");
    StandIn("editor");
    // Built anew because the editor was put beside the program only after the first commands were
    // made.
    Start(QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(menus.action(MenuCommand::kEditor)->isVisible());
    Trigger("editor");
    EXPECT_EQ(Recorded(), host.quest.toStdString() + "\n");
    EXPECT_TRUE(host.fake.messages.empty());
}

TEST_F(MenuCommandsTest, AnEditorThatCannotStartIsNamedInAMessage) {
    const std::string editor = (dir / "editor").string();
    // The file exists and is executable, so the item is offered, but its interpreter is missing
    // and the launch itself fails.
    WriteBytes(dir / "editor", "#!/no/such/interpreter\n");
    std::filesystem::permissions(dir / "editor", std::filesystem::perms::owner_all);
    Start(QString::fromStdString(dir.path().string()));
    // The first setting names a missing program with an argument; the second has a quote that
    // never closes and cannot be split.
    for (const char* notepad : {"/no/such/editor -n", "kate 'open"}) {
        host.notepad = QString::fromUtf8(notepad);
        Trigger("notepad");
    }
    Trigger("editor");
    ASSERT_EQ(host.fake.messages.size(), 3u);
    const auto cannot = [](const std::string& program) {
        return QString::fromStdString("Не удалось запустить «" + program + "».");
    };
    // Arguments are left out of the message when the setting could be split; otherwise the whole
    // setting is named, as in the next check.
    EXPECT_EQ(host.fake.messages[0].text, cannot("/no/such/editor"));
    EXPECT_EQ(host.fake.messages[1].text, cannot("kate 'open"));
    EXPECT_EQ(host.fake.messages[2].text, cannot(editor));
}

// Choosing the quest to code starts in the open quest's folder, else in the quests folder.
TEST_F(MenuCommandsTest, ToolDialogsChooseFromTheQuestsFolderOrTheOpenQuests) {
    host.quests_folder = QStringLiteral("/home/игрок/Quests");
    Start(QString::fromStdString(dir.path().string()));
    // Presses the dialog's file button. The fake has no file queued and answers as cancelled, but
    // it has recorded the folder it was asked to start in.
    const auto choose = [this](const char* item) {
        WhenModal([](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("btnCheck"))->click();
        });
        Trigger(item);
    };
    // No quest is open yet, so this one starts in the quests folder; the next has a quest and
    // starts beside it.
    choose("mnuUtilsShifr1");
    host.quest = QStringLiteral("/home/игрок/лес/лес.qst");
    choose("Compress1");
    EXPECT_EQ(host.fake.file_folders,
              (QStringList{host.quests_folder, QStringLiteral("/home/игрок/лес")}));
}

TEST_F(MenuCommandsTest, HelpIsShownOnlyWithTheManualInstalled) {
    // The manual is looked for relative to the program's folder: from bin it is in
    // ../share/tavrin/manual. The first Start comes before it exists, the second after.
    std::filesystem::create_directories(dir / "bin");
    Start(QString::fromStdString((dir / "bin").string()));
    EXPECT_FALSE(menus.action(MenuCommand::kHelp)->isVisible());
    std::filesystem::create_directories(dir / "share/tavrin/manual");
    WriteBytes(dir / "share/tavrin/manual/index.html", "<html></html>");
    Start(QString::fromStdString((dir / "bin").string()));
    EXPECT_TRUE(menus.action(MenuCommand::kHelp)->isVisible());
}

TEST_F(MenuCommandsTest, ToolDialogsAnalyserAndAboutOpenModallyOverTheWindow) {
    Start(QString::fromStdString(dir.path().string()));
    // The compress dialog keeps what was typed into it for the next time.
    WhenModal([](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmShifr2"));
        d->findChild<QLineEdit*>(QStringLiteral("txt"))->setText(QStringLiteral("/q/a.qst"));
    });
    Trigger("Compress1");
    // The first dialog was rejected and not accepted, so this also shows that cancelling keeps the
    // typed text.
    WhenModal([](QDialog* d) {
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("txt"))->text(), QStringLiteral("/q/a.qst"));
    });
    Trigger("Compress1");
    WhenModal([](QDialog* d) { EXPECT_EQ(d->objectName(), QStringLiteral("frmShifr")); });
    Trigger("mnuUtilsShifr1");

    // The analyser needs a real file with content here, because an empty or missing quest brings
    // up a message in place of the window.
    host.quest = QString::fromStdString((dir / "q.qst").string());
    WriteBytes(dir / "q.qst", ":start\r\npln hello\r\nend\r\n");
    QString report;
    // The report is copied out while the dialog is alive; the local captured by reference outlives
    // it because Trigger blocks until it closes.
    WhenModal([this, &report](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmInfo"));
        EXPECT_EQ(d->parentWidget(), &host.window);
        report = d->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText();
    });
    Trigger("Sk");
    EXPECT_TRUE(report.startsWith(QStringLiteral("Квест: ") + host.quest)) << report.toStdString();

    WhenModal([this](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmAbout"));
        EXPECT_EQ(d->parentWidget(), &host.window);
    });
    Trigger("mHelpAbout");
}

}  // namespace
}  // namespace tavrin::ui
