// The analyser's report window: its text for a small quest, Escape closing it, and the
// message for an empty quest.
#include "player/ui/info_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <set>

#include "menus_test_support.h"
#include "player/tools/analyser.h"
#include "player/values/text.h"

namespace tavrin::ui {
namespace {

using testing::FakeDialogs;
using testing::TempFolder;
using testing::WriteBytes;

// The window is modal, so the call that opens it returns only after it has closed. The live window
// is therefore inspected from a timer, which leaves its findings in locals that are compared
// afterwards.
TEST(InfoWindow, ShowsTheReportModallyAndEscapeClosesIt) {
    TempFolder dir;
    const auto quest = dir / "small.qst";
    // ":start", "pln Привет!", a button, "end".
    WriteBytes(quest, ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2!\r\nbtn end,\xc2\xfb\xf5\xee\xe4\r\nend\r\n");
    FakeDialogs dialogs;
    QWidget owner;

    QString report;
    bool modal = false, closed_by_escape = false;
    // Queued before the call below because that call blocks: the timer fires inside the dialog's
    // own event loop. The locals captured by reference outlive that loop.
    QTimer::singleShot(0, [&] {
        auto* info = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(info, nullptr);
        modal = info->objectName() == QStringLiteral("frmInfo") &&
                info->windowTitle() == QStringLiteral("О квесте");
        auto* txt = info->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        ASSERT_NE(txt, nullptr);
        report = txt->toPlainText();
        // The key goes to the text box and not to the dialog, so it must pass from the focused
        // child up to the window for Escape to work.
        QTest::keyClick(txt, Qt::Key_Escape);
        closed_by_escape = !info->isVisible();
        if (!closed_by_escape) info->reject();  // do not hang the test
    });
    ShowQuestAnalysis(&owner, dialogs, quest);

    EXPECT_TRUE(modal);
    EXPECT_TRUE(closed_by_escape);
    // A quest with content must take the window path alone, without the message that an empty one
    // gets.
    EXPECT_TRUE(dialogs.messages.empty());
    const QString head = QStringLiteral("Квест: ") + QString::fromStdString(quest.string()) +
                         QStringLiteral("\nКол-во символов:\t\t43\n");
    EXPECT_TRUE(report.startsWith(head)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\tРазмер квеста - чересчур маленький(1 из 8)")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("Краткая информация о квесте: \n\n Привет!")))
        << report.toStdString();
}

TEST(InfoWindow, AnEmptyOrMissingQuestGetsTheMessageInstead) {
    TempFolder dir;
    WriteBytes(dir / "empty.qst", "");
    // Three ways of having nothing to analyse: a file of zero bytes, a path with no file behind
    // it, and an empty path.
    for (const std::filesystem::path& quest :
         {dir / "empty.qst", dir / "missing.qst", std::filesystem::path()}) {
        // New for each case, so that the count of one message below belongs to this case alone.
        FakeDialogs dialogs;
        ShowQuestAnalysis(nullptr, dialogs, quest);
        ASSERT_EQ(dialogs.messages.size(), 1u) << quest;
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Тут совсем пусто!")));
        EXPECT_TRUE(dialogs.messages[0].text.contains(QLatin1Char('\n')));
        EXPECT_EQ(dialogs.messages[0].style, msgbox::kOk | msgbox::kCritical);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("С О О Б Щ Е Н И Е"));
    }
}

// The numbers after the labels that open the report stand in one column, in the font the
// report is drawn in, whichever it is.
TEST(InfoWindow, TheReportsNumbersLineUp) {
    const std::string quest =
        ":start\r\nif a=1 then goto b\r\nbtn b,B\r\nsave\r\nproc c\r\nend\r\n:b\r\nend\r\n";
    // The analyser's text is in code page 1251, so it is converted to UTF-8 first; dropping the
    // carriage returns leaves bare line feeds between the lines.
    const QString report =
        QString::fromStdString(Cp1251ToUtf8(tools::AnalyseQuest(quest, "/q/a.qst").text))
            .remove(QLatin1Char('\r'));
    for (const QFont& font : {QApplication::font(), QFont(QStringLiteral("DejaVu Sans Mono"), 11),
                              QFont(QStringLiteral("DejaVu Serif"), 14)}) {
        SCOPED_TRACE(font.family().toStdString());
        InfoWindow info;
        auto* txt = info.findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        // Set before the report goes in, so that SetReport already meets the font under test.
        txt->setFont(font);
        info.SetReport(report);
        info.show();
        // Lets the shown window finish its pending layout before cursor positions are measured.
        QApplication::processEvents();
        // Gathers the distinct x positions at which the numbers start; a single element means they
        // line up.
        std::set<int> columns;
        // Block 0 is the line with the quest's path, which has no number to align, so the loop
        // starts at 1.
        for (int line = 1; line <= 10; ++line) {  // "Кол-во символов:" to "Кол-во end:"
            const QTextBlock block = txt->document()->findBlockByNumber(line);
            QTextCursor at(block);
            // The number begins after the last tab: in "Кол-во символов:\t\t43" the tabs are at 16
            // and 17, so this gives 18. A line without tabs gives 0, and the digit check below
            // then stops the test at a letter.
            const auto value = block.text().lastIndexOf(QLatin1Char('\t')) + 1;
            at.setPosition(block.position() + static_cast<int>(value));
            ASSERT_TRUE(block.text().at(value).isDigit()) << block.text().toStdString();
            columns.insert(txt->cursorRect(at).left());
        }
        EXPECT_EQ(columns.size(), 1u);
    }
}

}  // namespace
}  // namespace tavrin::ui
