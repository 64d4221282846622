/*
 * Measures a quest's raw text and writes a report on it in Windows-1251. AnalyseQuest puts a line
 * break before the text, counts substrings in it, turns the counts into 1-based levels for size,
 * style and difficulty, and uses those levels to pick the ready-made wordings. Separately it cuts
 * the text of the opening location out as a short introduction. Nothing is parsed as statements,
 * so the figures are those of plain case-blind searches.
 */
#include "player/tools/analyser.h"

#include <array>
#include <cmath>
#include <vector>

#include "player/tools/occurrences.h"
#include "player/values/cp1251.h"

namespace tavrin::tools {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The name goes into the line that states the level, the verdict into the conclusions further
// down.
struct Grade {
    std::string name;
    std::string verdict;
};

// A level minus one is the index here, so the array sizes must agree with the ranges the level
// functions return: 1 to 8, 1 to 5 and 1 to 7.
struct Texts {
    std::array<Grade, 8> size;
    std::array<Grade, 5> style;
    std::array<std::string, 7> difficulty;
};

// Kept as UTF-8 in the source for readability, converted once.
const Texts& AnalyserTexts() {
    // Built on the first call and initialised once even if two threads arrive together; later
    // calls get the same object.
    static const Texts texts = [] {
        auto g = [](std::string_view name, std::string_view verdict) {
            return Grade{Utf8ToCp1251(name), Utf8ToCp1251(verdict)};
        };
        Texts t{
            {{
                g("чересчур маленький",
                  " Скорее всего квест незакончен, либо это один из отрывков квеста, состоящего "
                  "из нескольких частей. Это так же может быть шаблон или начальные титры к "
                  "квесту..."),
                g("очень маленький",
                  " Эта игра очень короткая, возможно это один из отрывков квеста, состоящего "
                  "из нескольких частей."),
                g("маленький",
                  " Это игра маленькго размера, но большинство игр под URQ имеют именно такие "
                  "габариты."),
                g("небольшой",
                  " Относительно небольшой квест, но уже с претензией на что-то большое и "
                  "светлое(по усредненной статистике квестов URQ)."),
                g("средний",
                  " Размер по стандартам URQ уже внушает доверие(а это хорошо) - таких квестов "
                  "не слишком много и можно, почти с уверенностью, сказать, что проходя его "
                  "придется потрудиться. Именно такие габариты у \"признанных шедевров\" "
                  "URQ-игр."),
                g("выше среднего",
                  " \"Вес\" игры очень хороший - по статистике квесты такого размера становятся "
                  "хитами, хотя, конечно, большой размер вовсе не главное для хорошего квеста, "
                  "но, как правило, хороший квест имеет хорошие размеры."),
                g("большой",
                  " Скорее всего это либо просто не квест(например, какой-нибудь текстовый "
                  "файл), либо что-то уникальное."),
                g("огромный",
                  " Где же вы нашли такой квест? Если это и правда квест, пришлите его, "
                  "пожалуйста, автору анализатора по электронной почте: квестов такого "
                  "размера нам еще не встречалось, и хочется верить, что внутри спрятано "
                  "что-то необыкновенное."),
            }},
            {{
                g("э... стиль первой пробы пера или первого блина",
                  "отсутствует \"встроенная интерактивность\" в игре: просто выбираешь варианты "
                  "и все, так далеко не протянешь... Возможности URQ практически не "
                  "используются."),
                g("стиль начинающего URQ-писателя",
                  "почти отсутствует \"встроенная интерактивность\" в игре, но есть подвижки в "
                  "сторону улучшения, хотя не используются многие возможности движка."),
                g("без изысков",
                  "не слишком часто используются особенности URQ, но уже чувствуется опыт "
                  "автора в квестоделании."),
                g("возможности URQ используются частично",
                  "успешно используются многие возможности движка, стиль \"на уровне\"."),
                g("автор хорошо знаком с возможностями URQ: изысканный стиль",
                  "практически все, что можно выжать из URQ, автор прекрасно знаком с движком и "
                  "пользуется этим преимуществом, это скорее всего не первая игра этого "
                  "автора, безусловно опытного в написании квестов."),
            }},
            {},
        };
        // These convert into the array left empty above. The loop is bounded by t.difficulty, so
        // this list must keep at least as many entries as that array.
        const char* difficulty[] = {
            "простенький",
            "простой",
            "довольно простой, но в то же время..",
            "средней сложности",
            "придется потрудиться",
            "сложный",
            "Ого-го! Семь потов сойдет пока пройдешь! Наисложнейший.",
        };
        for (std::size_t i = 0; i < t.difficulty.size(); ++i) {
            t.difficulty[i] = Utf8ToCp1251(difficulty[i]);
        }
        return t;
    }();
    return texts;
}

// Occurrences of a piece of text, not of statements: "btn" is found in "xbtn" too, "proc" in
// "forget_procs", and "end" or "if" inside longer words.
struct Counts {
    std::size_t characters = 0;
    std::size_t lines = 0;
    std::size_t labels = 0;
    std::size_t saves = 0;
    std::size_t buttons = 0;
    std::size_t gotos = 0;
    std::size_t procs = 0;
    std::size_t ifs = 0;
    std::size_t ends = 0;
    std::size_t randoms = 0;
    std::size_t sounds = 0;
    std::size_t comments = 0;
};

// Expects the text with the added line break in front, as the patterns for labels and comments
// begin with one.
Counts CountKeywords(std::string_view t) {
    Counts c;
    c.characters = t.size();
    // The added break makes this the number of lines: "a\r\nb" comes in as "\r\na\r\nb" and gives
    // 2.
    c.lines = CountNoCase(t, kCrLf);
    std::string no_spaces;
    no_spaces.reserve(t.size());
    // Blanks go so that an indented label, "\r\n  :cave", counts as well. Tabs stay, and the
    // comment count below searches the original text, so an indented ";" is not counted.
    for (char ch : t) {
        if (ch != ' ') no_spaces += ch;
    }
    c.labels = CountNoCase(no_spaces, "\r\n:");
    c.saves = CountNoCase(t, "save");
    c.buttons = CountNoCase(t, "btn");
    c.gotos = CountNoCase(t, "goto");
    c.procs = CountNoCase(t, "proc");
    c.ifs = CountNoCase(t, "if");
    c.ends = CountNoCase(t, "end");
    c.randoms = CountNoCase(t, "rnd");
    c.sounds = CountNoCase(t, "play");
    c.comments = CountNoCase(t, "\r\n;");
    return c;
}

// One more than the number of bounds reached, a bound itself included: 5999 characters give level
// 2, 6000 give 3, and 300000 or more give 8.
int SizeLevel(std::size_t characters) {
    constexpr std::array<std::size_t, 7> kBounds = {2000,  6000,   16000, 26000,
                                                    50000, 100000, 300000};
    int level = 1;
    for (std::size_t bound : kBounds) {
        if (characters >= bound) ++level;
    }
    return level;
}

// Later tests override earlier ones. With 10 labels, 4 ifs, a goto and a save, 4 > 3.33 gives
// level 3; a proc raises it to 4, and 9 ends against the 10 labels to 5.
int StyleLevel(const Counts& c) {
    int level = 0;
    if (c.ifs == 0) level = 1;
    if (c.ifs > 0 && c.gotos > 0) level = 2;
    if (static_cast<double>(c.ifs) > static_cast<double>(c.labels) / 3 && c.gotos > 0 &&
        c.saves > 0) {
        level = 3;
        if (c.procs > 0) {
            level = 4;
            if (c.ends < c.labels) level = 5;
        }
    }
    // The level is still 0 when there are ifs but no goto; it becomes 1 so that it can index the
    // texts.
    return level < 1 ? 1 : level;
}

int DifficultyLevel(const Counts& c) {
    // Without labels the divisions below would be by zero.
    if (c.labels == 0) return 1;
    const double labels = static_cast<double>(c.labels);
    // Buttons for each label over three, the label count over fifty, and ifs for each label. 60
    // buttons, 20 labels and 30 ifs give 1 + 0.4 + 1.5 = 2.9, level 3; 75, 50 and 50 give exactly
    // 2.5, level 2.
    const double raw = static_cast<double>(c.buttons) / (3 * labels) + labels / 50 +
                       static_cast<double>(c.ifs) / labels;
    // Halves go to the even neighbour (the default rounding mode).
    const double level = std::nearbyint(raw);
    return level < 1 ? 1 : level > 7 ? 7 : static_cast<int>(level);
}

// The pieces are views into text and must not outlive it. There is always one piece more than
// there are CR LF pairs, so empty text gives one empty line and a final break an empty last one.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find(kCrLf); at != std::string_view::npos;
         at = text.find(kCrLf, start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string RemoveEmptyLines(std::string_view block) {
    std::string out(block);
    for (std::size_t at = out.find("\r\n\r\n"); at != std::string::npos;
         at = out.find("\r\n\r\n", at)) {
        // The search resumes at the same place, so a longer run shrinks to a single break: three
        // in a row take two rounds. A line holding blanks is not empty and stays.
        out.erase(at, 2);
    }
    return out;
}

// Strips spaces, not tabs, so a line indented by a tab does not match the prefixes tested on the
// result.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Drops the lines whose trimmed text starts with one of `prefixes`, each with the line break
// in front of it.
template <typename Prefixes>
std::string RemoveLinesStartingWith(std::string_view block, const Prefixes& prefixes) {
    std::string out;
    out.reserve(block.size());
    // The views point into block, so the result is built in a string of its own; that lets a
    // caller assign it back to the very string it passed.
    const auto lines = SplitLines(block);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view trimmed = TrimBlanks(lines[i]);
        bool drop = false;
        for (std::string_view p : prefixes) drop = drop || StartsWithNoCase(trimmed, p);
        if (drop) continue;
        // A break belongs to the line after it. A block that starts with a break has an empty
        // first line, which is kept, so the result still starts with a break if any other line
        // remains.
        if (i > 0) out += kCrLf;
        out += lines[i];
    }
    return out;
}

// The location's text from a label through the next line that begins with "end"; empty when
// either is missing. `from` is where the label match starts.
std::string BlockThroughEnd(std::string_view t, std::size_t from) {
    const std::size_t end = FindNoCase(t, "\r\nend", from);
    if (end == std::string_view::npos) return {};
    // The 5 is the length of "\r\nend", so the block stops right after the word and leaves out the
    // rest of that line.
    return std::string(t.substr(from, end + 5 - from));
}

// Takes the first label's block and, if there is a "goto" in it, adds the block of the label it
// names; a goto in that second block is not followed. Then the lines of service statements and the
// printing words go, leaving roughly what the player reads. Empty when a label or an "end" it
// needs is not found.
std::string Introduction(std::string_view t) {
    const std::size_t label = FindNoCase(t, "\r\n:");
    if (label == std::string_view::npos) return {};
    std::string block = BlockThroughEnd(t, label);
    if (block.empty()) return {};
    block = RemoveEmptyLines(block);

    const std::size_t go = FindNoCase(block, "goto");
    if (go != std::string::npos) {
        // Steps over "goto" and the one character after it; the target is everything from there to
        // the line break.
        const std::size_t begin = std::min(go + 5, block.size());
        std::size_t stop = block.find(kCrLf, begin);
        if (stop == std::string::npos) stop = block.size();
        const std::string target = block.substr(begin, stop - begin);
        if (!target.empty()) {
            block = RemoveLinesStartingWith(block, std::array<std::string_view, 1>{"goto"});
            const std::size_t at = FindNoCase(t, ":" + target);
            // An unknown target gives up the first block too, and the caller then reports that
            // nothing was found.
            if (at == std::string_view::npos) return {};
            std::string second = BlockThroughEnd(t, at);
            if (second.empty()) return {};
            // The second block starts at its colon, without a break, so it joins the first one's
            // last line as "end:cave". That line starts with "end" and is dropped below, taking
            // the label with it: "pln Hi", "goto cave" and "pln Dark" in the cave end up as " Hi"
            // and " Dark".
            block += RemoveEmptyLines(second);
        }
    }

    // Tested as prefixes of the trimmed line, and the whole line goes: text printed after an "if"
    // is lost with it.
    static constexpr std::array<std::string_view, 13> kServiceLines = {
        ":",    "end",  "invkill", "perkill", "btn", "if",  "save",
        "proc", "inv+", "inv-",    ";",       "cls", "goto"};
    block = RemoveLinesStartingWith(block, kServiceLines);
    // Cut wherever it stands, not just at line starts, so "pln a&pln b" becomes " a& b".
    block = RemoveAllNoCase(block, "pln");
    return RemoveAllNoCase(block, "p ");
}

}  // namespace

// The path and the file's bytes go into the report unconverted, so both should be in Windows-1251
// already, like the rest of it.
QuestAnalysis AnalyseQuest(std::string_view file_bytes, std::string_view quest_path) {
    QuestAnalysis result;
    if (file_bytes.empty()) {
        // The title is set just for this case; an ordinary report leaves it at its default.
        result.empty_file = true;
        result.title = Utf8ToCp1251("С О О Б Щ Е Н И Е");
        result.text = Utf8ToCp1251(
            "Тут совсем пусто! Перегрелся у процессора, гой ты еси, добрый пользователь?\r\n"
            "Зенки надо по утрам протирать... Ходют тут всякие...");
        return result;
    }
    std::string t;
    t.reserve(file_bytes.size() + 2);
    // Lets a label or comment on the very first line match patterns that begin with a break. The
    // character count includes these two.
    t += kCrLf;
    t += file_bytes;

    const Texts& texts = AnalyserTexts();
    const Counts c = CountKeywords(t);
    std::string intro = Introduction(t);
    // A lone break is what remains of a location that holds nothing but a bare "pln".
    if (intro.empty() || intro == kCrLf) intro = Utf8ToCp1251("Информация не обнаружена");

    const int size = SizeLevel(c.characters);
    const int style = StyleLevel(c);
    const int difficulty = DifficultyLevel(c);
    // One plus each for random numbers, sounds and comments, shown after the style level, as in
    // "3++".
    std::string marks;
    if (c.randoms > 0) marks += '+';
    if (c.sounds > 0) marks += '+';
    if (c.comments > 0) marks += '+';

    const Grade& size_grade = texts.size[size - 1];
    const Grade& style_grade = texts.style[style - 1];
    const std::string size_text =
        size_grade.name + "(" + std::to_string(size) + Utf8ToCp1251(" из 8)");
    const std::string style_text =
        style_grade.name + "(" + std::to_string(style) + marks + Utf8ToCp1251(" из 5)");
    const std::string difficulty_text = texts.difficulty[difficulty - 1] + "(" +
                                        std::to_string(difficulty) + Utf8ToCp1251(" из 7)");
    // One value holding two report lines: the size verdict, then the style verdict on a line of
    // its own.
    const std::string verdicts =
        size_grade.verdict + "\r\n\t" + Utf8ToCp1251(" <по стилю> ") + style_grade.verdict;
    // Plain ASCII, so passing it as a label through the UTF-8 conversion below leaves it
    // unchanged.
    const std::string rule(96, '_');

    std::string& r = result.text;
    // The label is UTF-8 and is converted; the value is appended as it stands and must be in
    // Windows-1251 already.
    auto line = [&r](std::string_view utf8_label, std::string_view value) {
        r += Utf8ToCp1251(utf8_label);
        r += value;
        r += kCrLf;
    };
    auto number = [](std::size_t v) { return std::to_string(v); };
    line("Квест: ", quest_path);
    line("Кол-во символов:\t\t", number(c.characters));
    // Each counted break is two characters, so this cannot fall below zero: "a\r\nb" has 6 with
    // the added break, less 2 * 2 leaves 2.
    line("(без \"enter\"):\t\t", number(c.characters - 2 * c.lines));
    line("Кол-во строк:\t\t", number(c.lines));
    line("Кол-во меток:\t\t", number(c.labels));
    line("Кол-во сохранений:\t", number(c.saves));
    // Both kinds of button are in here, as the "btn" count finds "xbtn" too.
    line("Кол-во переходов:\t\t", number(c.buttons + c.gotos));
    line("Из них goto:\t\t", number(c.gotos));
    line("Кол-во proc:\t\t", number(c.procs));
    line("Кол-во if:\t\t\t", number(c.ifs));
    line("Кол-во end:\t\t", number(c.ends));
    line(rule, "");
    line("Анализ квеста показал, что: ", "");
    line("\tРазмер квеста - ", size_text);
    line("\tCтиль - ", style_text);  // a Latin C: the report is kept byte for byte
    line("\tСложность квеста - ", difficulty_text);
    line("Выводы:", "");
    line("\t<по размеру>", verdicts);
    line(rule, "");
    line("Краткая информация о квесте: ", "");
    r += intro;
    return result;
}

}  // namespace tavrin::tools
