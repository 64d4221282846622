#include "player/tools/analyser.h"

#include <gtest/gtest.h>

#include <string>

#include "player/values/cp1251.h"
#include "player/values/text.h"

namespace tavrin::tools {
namespace {

// Quest text is written here in UTF-8 and analysed as the Windows-1251 file it stands for.
std::string Analyse(const std::string& utf8_quest) {
    // The counts in the report rest on this conversion: a Cyrillic letter is one byte in
    // Windows-1251 and two in UTF-8, so "Привет!" counts as 7 and not 13.
    const QuestAnalysis a = AnalyseQuest(Utf8ToCp1251(utf8_quest), "/q/quest.qst");
    EXPECT_FALSE(a.empty_file);
    return Cp1251ToUtf8(a.text);
}

std::string Line(const std::string& report, int number) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = report.find("\r\n", start) + 2;
    return report.substr(start, report.find("\r\n", start) - start);
}

// Takes everything after the heading, which must be present. The heading's own CR LF is part of
// what is skipped, so a "\r\n" at the start of the result belongs to the introduction itself.
std::string Introduction(const std::string& report) {
    const std::string head = "Краткая информация о квесте: \r\n";
    return report.substr(report.find(head) + head.size());
}

TEST(Analyser, FullReport) {
    const std::string quest =
        ":start\r\npln Привет!\r\nbtn next,Дальше\r\nend\r\n"
        ":next\r\nif a=1 then goto start\r\nsave\r\nproc x\r\nend\r\n";
    const std::string rule(96, '_');
    // The quest has 93 bytes and 9 line ends. The report counts one more break ahead of the text:
    // 93 + 2 = 95 characters, 9 + 1 = 10 lines, and 95 - 2 * 10 = 75 without the breaks. The btn
    // and the goto make the 2 transitions.
    EXPECT_EQ(Analyse(quest),
              "Квест: /q/quest.qst\r\n"
              "Кол-во символов:\t\t95\r\n"
              "(без \"enter\"):\t\t75\r\n"
              "Кол-во строк:\t\t10\r\n"
              "Кол-во меток:\t\t2\r\n"
              "Кол-во сохранений:\t1\r\n"
              "Кол-во переходов:\t\t2\r\n"
              "Из них goto:\t\t1\r\n"
              "Кол-во proc:\t\t1\r\n"
              "Кол-во if:\t\t\t1\r\n"
              "Кол-во end:\t\t2\r\n" +
                  rule +
                  "\r\n"
                  "Анализ квеста показал, что: \r\n"
                  "\tРазмер квеста - чересчур маленький(1 из 8)\r\n"
                  "\tCтиль - возможности URQ используются частично(4 из 5)\r\n"
                  "\tСложность квеста - простенький(1 из 7)\r\n"
                  "Выводы:\r\n"
                  "\t<по размеру> Скорее всего квест незакончен, либо это один из отрывков "
                  "квеста, состоящего из нескольких частей. Это так же может быть шаблон или "
                  "начальные титры к квесту...\r\n"
                  "\t <по стилю> успешно используются многие возможности движка, стиль "
                  "\"на уровне\".\r\n" +
                  rule +
                  "\r\n"
                  "Краткая информация о квесте: \r\n"
                  "\r\n Привет!");
}

TEST(Analyser, EmptyFileGivesTheMessageInstead) {
    const QuestAnalysis a = AnalyseQuest("", "/q/empty.qst");
    EXPECT_TRUE(a.empty_file);
    EXPECT_EQ(Cp1251ToUtf8(a.title), "С О О Б Щ Е Н И Е");
    EXPECT_EQ(Cp1251ToUtf8(a.text),
              "Тут совсем пусто! Перегрелся у процессора, гой ты еси, добрый пользователь?\r\n"
              "Зенки надо по утрам протирать... Ходют тут всякие...");
}

TEST(Analyser, SizeLevelsCountTheLeadingLineBreak) {
    // Two characters of the leading break are added to the file size: 1997 counts as 1999 and
    // stays at level 1, 1998 counts as 2000 and enters level 2. The last pair does the same around
    // 300000.
    const struct {
        std::size_t file_size;
        const char* text;
    } cases[] = {
        {1997, "чересчур маленький(1 из 8)"}, {1998, "очень маленький(2 из 8)"},
        {5998, "маленький(3 из 8)"},          {15998, "небольшой(4 из 8)"},
        {25998, "средний(5 из 8)"},           {49998, "выше среднего(6 из 8)"},
        {99998, "большой(7 из 8)"},           {299997, "большой(7 из 8)"},
        {299998, "огромный(8 из 8)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Line(Analyse(std::string(c.file_size, 'x')), 14),
                  std::string("\tРазмер квеста - ") + c.text)
            << c.file_size;
    }
}

TEST(Analyser, StyleAndDifficulty) {
    // Without both an if and a goto the style stays at 1, whatever else the quest has. Labels,
    // save, proc and the other marks raise it only from there.
    const struct {
        const char* name;
        std::string quest;
        const char* style;
        const char* difficulty;
    } cases[] = {
        {"no if at all", ":a\r\ngoto a\r\nsave\r\nproc b\r\nend\r\n",
         "э... стиль первой пробы пера или первого блина(1 из 5)", "простенький(1 из 7)"},
        {"if without goto", ":a\r\nif x then y\r\n",
         "э... стиль первой пробы пера или первого блина(1 из 5)", "простенький(1 из 7)"},
        {"no labels, the rest present", "if x then goto y\r\nsave\r\n", "без изысков(3 из 5)",
         "простенький(1 из 7)"},
        {"every mark", ":a\r\n:b\r\nif rnd then goto a\r\nsave\r\nproc a\r\nplay s\r\n;note\r\nend",
         "автор хорошо знаком с возможностями URQ: изысканный стиль(5+++ из 5)",
         "простенький(1 из 7)"},
        // Inside longer words too: "gift" holds an "if".
        {"keywords inside words", ":a\r\ngift goto\r\n", "стиль начинающего URQ-писателя(2 из 5)",
         "простенький(1 из 7)"},
    };
    for (const auto& c : cases) {
        const std::string report = Analyse(c.quest);
        EXPECT_EQ(Line(report, 15), std::string("\tCтиль - ") + c.style) << c.name;
        EXPECT_EQ(Line(report, 16), std::string("\tСложность квеста - ") + c.difficulty) << c.name;
    }
}

TEST(Analyser, DifficultyRoundsHalvesToEvenAndStopsAtSeven) {
    // 25 labels and 50 ifs: 0 + 25/50 + 50/25 = 2.5, which rounds to 2.
    std::string quest;
    for (int i = 0; i < 25; ++i) quest += ":l\r\nif\r\nif\r\n";
    EXPECT_EQ(Line(Analyse(quest), 16), "\tСложность квеста - простой(2 из 7)");
    // One label against 40 ifs: the ratio that was 50/25 above is 40/1 here, so the level is held
    // at 7. The "if" is only a button's caption and counts all the same.
    std::string busy = ":a\r\n";
    for (int i = 0; i < 40; ++i) busy += "btn a,if\r\n";
    EXPECT_EQ(
        Line(Analyse(busy), 16),
        "\tСложность квеста - Ого-го! Семь потов сойдет пока пройдешь! Наисложнейший.(7 из 7)");
}

TEST(Analyser, Introduction) {
    // Commands are cut out as plain text, in any letter case. "pln A" leaves " A" with its blank,
    // "p B" leaves "B", and "pln help me" loses "pln" and then the "p " inside "help", which gives
    // " helme".
    const struct {
        const char* name;
        std::string quest;
        std::string intro;
    } cases[] = {
        {"goto brings in the next location",
         ":start\r\npln A\r\n\r\ngoto next\r\nend\r\n:other\r\npln C\r\nend\r\n:next\r\np "
         "B\r\nend\r\n",
         "\r\n A\r\nB"},
        {"service lines go, text stays",
         "; about\r\n:start\r\ninv+ key\r\n  If x then y\r\ncls\r\nPLN Light\r\npln help me\r\nend",
         "\r\n Light\r\n helme"},
        {"label only after blanks", "  :start\r\npln X\r\nend\r\n", "Информация не обнаружена"},
        {"no end", ":start\r\npln X\r\n", "Информация не обнаружена"},
        {"goto to a missing label", ":start\r\npln X\r\ngoto nowhere\r\nend\r\n",
         "Информация не обнаружена"},
        {"nothing left but a line break", ":start\r\nbtn a,b\r\nend\r\n",
         "Информация не обнаружена"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Introduction(Analyse(c.quest)), c.intro) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::tools
