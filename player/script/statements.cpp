/*
 * Tells which statement a text is by scanning the header's ordered kStatements, and serves a
 * separate table of keyword help to an editor. The two tables share no index: a row number from
 * ClassifyStatement means nothing in kKeywords. Order decides the outcome in the first, where the
 * first match wins, while the second is searched by whole word and its order shows only in the
 * list handed out.
 */
#include "player/script/statements.h"

#include <iterator>

#include "player/values/text.h"

namespace tavrin {

namespace {

// Keywords stand here without the blank that ends most prefixes of kStatements. Each spelling has
// a row of its own (p and print, pln and println), since the lookup knows no synonyms.
constexpr KeywordHelp kKeywords[] = {
    {"p", "p текст", "печатает текст без перевода строки"},
    {"print", "print текст", "печатает текст без перевода строки"},
    {"pln", "pln текст", "печатает текст и переводит строку; pln без текста — пустая строка"},
    {"println", "println текст",
     "печатает текст и переводит строку; pln без текста — пустая строка"},
    {"btn", "btn метка, надпись", "добавляет кнопку, ведущую на метку"},
    {"xbtn", "xbtn метка, действия, надпись",
     "кнопка с действиями, которые выполняются перед переходом"},
    {"cls", "cls", "очищает и текст, и кнопки"},
    {"clst", "clst", "очищает только текст"},
    {"clsb", "clsb", "очищает только кнопки"},
    {"goto", "goto метка", "переходит на метку; остаток строки после goto не выполняется"},
    {"proc", "proc метка",
     "вызывает локацию как процедуру: после её end выполнение вернётся сюда, к остатку строки "
     "и следующим строкам"},
    {"end", "end", "конец локации: показывает текст и кнопки и ждёт игрока; в процедуре — возврат"},
    {"quit", "quit", "конец квеста: текст остаётся, кнопки исчезают"},
    {"forget_procs", "forget_procs", "забывает все незавершённые вызовы процедур"},
    {"instr", "instr x = текст", "записывает текст как есть, без кавычек и без вычисления"},
    {"perkill", "perkill", "удаляет все переменные, кроме системных (инвентарь остаётся)"},
    {"input", "input x",
     "открывает строку ввода и ждёт Enter; ответ попадает в x — числом, если это число (3,5 "
     "или 3.5), иначе текстом"},
    {"input_box", "input_box x",
     "то же в отдельном окне; вопрос и заголовок окна — из переменных input_text и "
     "input_title"},
    {"anykey", "anykey x",
     "ждёт нажатия клавиши и записывает в x её код (Enter — 13, Esc — 27, «A» — 65, «1» — 49); "
     "имя переменной можно опустить"},
    {"pause", "pause мс",
     "ждёт столько миллисекунд; число пишется прямо, для переменной нужна подстановка: pause "
     "#t$"},
    {"MsgBox", "MsgBox текст, заголовок, стиль, x",
     "окно сообщения; номер нажатой кнопки попадает в x"},
    {"tokens", "tokens выражение",
     "режет текст на слова: tokens_num — их число, token1, token2, … — сами слова"},
    {"inv+", "inv+ предмет", "добавляет один или несколько предметов"},
    {"inv-", "inv- предмет", "забирает; когда остаётся 0, предмет исчезает"},
    {"invkill", "invkill предмет",
     "убирает предмет целиком; invkill без имени (или с именем, которого нет) очищает весь "
     "инвентарь"},
    {"inv_visible", "inv_visible true",
     "показывает панель инвентаря; любое другое значение прячет её"},
    {"play", "play дверь.wav", "играет звук (имя без точки получает .wav); play 0 останавливает"},
    {"html", "html true", "заменяет текстовое окно браузером; html false возвращает обычный текст"},
    {"save", "save",
     "открывает диалог «Сохранить игру» и записывает файл .qsv: все переменные, текст на "
     "экране, кнопки и инвентарь"},
    {"if", "if условие then операторы else операторы", "всё на одной строке"},
    {"include", "include файл.qst",
     "в самом начале строки (без отступа) заменяется содержимым файла из папки квеста; имя "
     "можно взять в кавычки"},
};

}  // namespace

// The span views a constant array of static storage, so it and the pointers from FindKeyword stay
// valid for the whole run.
std::span<const KeywordHelp> StatementKeywords() { return kKeywords; }

const KeywordHelp* FindKeyword(std::string_view word) {
    for (const KeywordHelp& k : kKeywords) {
        // The whole word has to match: "PLN" finds the pln row, "pl" finds nothing.
        if (EqualsNoCase(k.keyword, word)) return &k;
    }
    return nullptr;
}

int ClassifyStatement(std::string_view s) {
    // An empty statement gets 0 here, which begins no prefix, so it runs through the table to -1
    // without s[0] being read.
    const char first = s.empty() ? 0 : LowerChar(s[0]);
    for (int i = 0; i < static_cast<int>(std::size(kStatements)); ++i) {
        const StatementEntry& e = kStatements[i];
        // Assignment is known by an operator anywhere in the text, not by a prefix; its prefix is
        // empty, so it must be handled before prefix[0] is read below. Its place in the table
        // matters: "pln a=b " is taken earlier as Pln, but "goto a=b " is an assignment, row 18
        // coming before goto's 20.
        if (e.kind == StatementKind::Assign) {
            if (s.find('=') != std::string_view::npos || s.find("++") != std::string_view::npos ||
                s.find("--") != std::string_view::npos)
                return i;
            continue;
        }
        // The first letter is a cheap rejection before the full comparison. The blank in the
        // prefix keeps "println x " from matching "p ", and is why a bare "cls" needs its appended
        // blank to match.
        if (LowerChar(e.prefix[0]) == first && StartsWithNoCase(s, e.prefix)) return i;
    }
    // "if" has no row: a caller has to take it apart first, or "if a=1 then p x " comes back as an
    // assignment.
    return -1;
}

}  // namespace tavrin
