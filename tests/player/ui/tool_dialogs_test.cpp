// The compress and encipher dialogs end to end on a temporary quest.
#include "player/ui/tool_dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "menus_test_support.h"
#include "player/formats/quest_file.h"

namespace tavrin::ui {
namespace {

using testing::FakeDialogs;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Kind = QuestToolDialog::Kind;

// Raw bytes with CR LF, compared exactly after decoding, so a change of encoding or line ends
// shows. A hex escape takes in every hex digit after it, so a letter from a to f must not directly
// follow one.
const std::string kQuest = ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2!\r\nbtn end,\xca\xee\xed\xe5\xf6\r\nend\r\n";

// One row holds all that differs between the two kinds. The caption changes from caption to
// working when the work starts, and to success only if it ends well.
struct KindCase {
    Kind kind;
    const char* object_name;
    const char* caption;
    const char* ok;
    const char* working;
    const char* extension;
    const char* success;
    std::string decoded_suffix;  // what reading the result back adds to the source
};

const KindCase kKinds[] = {
    {Kind::kCompress, "frmShifr2", "Сжатие квестов ...", "Сжать", "Идет сжатие, подождите...",
     ".qs3", "Сжатие успешно произведено", ""},
    {Kind::kEncipher, "frmShifr", "Зашифровка квестов ...", "Зашифровать",
     "Идет шифрование, подождите...", ".qs1", "Шифрование успешно произведено", "\r\n"},
};

// Each test gets its own scripted dialogs and folder. The tests keep the tool dialog as a local,
// so it is destroyed before the fixture members it was given.
class ToolDialog : public ::testing::TestWithParam<KindCase> {
  protected:
    // A failed ASSERT leaves only this helper, not the test that called it; the missing button's
    // name is in the report.
    void Click(QuestToolDialog& d, const char* button) {
        auto* b = d.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QLineEdit* Txt(QuestToolDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("txt")); }

    FakeDialogs dialogs;
    TempFolder dir;
};

// Follows one quest through the chooser, the coding and the decoding back, checking the widgets by
// their object names on the way.
TEST_P(ToolDialog, ChoosesAQuestAndWritesTheCodedFileBesideIt) {
    const KindCase& k = GetParam();
    QuestToolDialog d(k.kind, dialogs);
    EXPECT_EQ(d.objectName(), QString::fromLatin1(k.object_name));
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(k.caption));
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("btnOK"))->text(), QString::fromUtf8(k.ok));
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("btnCheck"))->text(),
              QStringLiteral("Выбрать другой"));

    // "my.dir" puts a "." in the folder: the result still goes beside the quest.
    std::filesystem::create_directory(dir / "my.dir");
    const auto source = dir / "my.dir" / "story.qst";
    WriteBytes(source, kQuest);
    // A target made by cutting the path at its first dot would be this file: my.dir/story.qst
    // would give my.qs3. Its content is checked again at the end.
    WriteBytes(dir / (std::string("my") + k.extension), "unrelated");

    // A cancelled chooser keeps the path; a chosen file replaces it.
    Txt(d)->setText(QStringLiteral("kept"));
    // No file is queued yet, so the chooser answers as if cancelled.
    Click(d, "btnCheck");
    EXPECT_EQ(Txt(d)->text(), QStringLiteral("kept"));
    dialogs.files.push_back(QString::fromStdString(source.string()));
    Click(d, "btnCheck");
    EXPECT_EQ(Txt(d)->text(), QString::fromStdString(source.string()));
    EXPECT_EQ(dialogs.file_titles.back(), QString::fromUtf8(k.caption));
    EXPECT_EQ(dialogs.file_filters.back(), QStringLiteral("Нешифрованные квесты (*.qst)"));

    Click(d, "btnOK");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(k.success));
    EXPECT_EQ(dialogs.messages[0].style, msgbox::kOk | msgbox::kInformation);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(k.success));

    const auto target = dir / "my.dir" / (std::string("story") + k.extension);
    const auto read = formats::DecodeQuestFile(ReadBytes(target), target.string());
    ASSERT_TRUE(read.ok());
    // Compressing gives back the same bytes; enciphering gives them with one more CR LF, though
    // the source already ends in one.
    EXPECT_EQ(read.text, kQuest + k.decoded_suffix);
    EXPECT_EQ(ReadBytes(dir / (std::string("my") + k.extension)), "unrelated");
    // Nothing else (no temporary file) is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "my.dir"),
                            std::filesystem::directory_iterator{}),
              2);
}

// An empty path, a missing file and a folder cannot be read as a quest; the last path can, and
// fails only when its result is written. All four must end in the same message.
TEST_P(ToolDialog, AFailureShowsOneMessageAndKeepsTheWorkingCaption) {
    const KindCase& k = GetParam();
    QuestToolDialog d(k.kind, dialogs);
    // The target is a folder, so the write fails; the folder stays.
    WriteBytes(dir / "locked.qst", kQuest);
    std::filesystem::create_directory(dir / (std::string("locked") + k.extension));
    for (const std::string& path :
         {std::string(), (dir / "missing.qst").string(), dir.path().string(),
          (dir / "locked.qst").string()}) {
        SCOPED_TRACE(path);
        // Cleared in each round, so the count below is that of one path.
        dialogs.messages.clear();
        Txt(d)->setText(QString::fromStdString(path));
        Click(d, "btnOK");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Возникла ошибка при открытии файла"));
        // One dialog serves all the paths, so it must stay usable after a failure, with neither
        // the first caption nor the success text put back.
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(k.working));
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / (std::string("locked") + k.extension)));
}

TEST_P(ToolDialog, CancelHidesTheDialogAndItKeepsItsPath) {
    QuestToolDialog d(GetParam().kind, dialogs);
    // Shown first, since a dialog never shown is not visible and the check after Cancel would
    // prove nothing.
    d.show();
    Txt(d)->setText(QStringLiteral("/quests/a.qst"));
    Click(d, "btnCancel");
    EXPECT_FALSE(d.isVisible());
    // The same object is shown again, so the path must survive hiding. The file need not exist, as
    // Cancel starts no work.
    d.show();
    EXPECT_EQ(Txt(d)->text(), QStringLiteral("/quests/a.qst"));
}

// The object name becomes the end of each test's name, as in frmShifr2. GoogleTest wants such
// names unique and made of letters, digits and underscores, so a new row needs its own.
INSTANTIATE_TEST_SUITE_P(Kinds, ToolDialog, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.object_name); });

}  // namespace
}  // namespace tavrin::ui
