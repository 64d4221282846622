#include "player/engine/engine.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "player/formats/network_include.h"
#include "player/formats/quest_file.h"
#include "player/values/codepage.h"
#include "player/values/files.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLevel = 32767;  // the procedure level is a 16-bit number
constexpr std::string_view kCrLf = "\r\n";

// A value "equals 0" as the classic comparison did: numbers and numeric texts.
bool IsZero(const QuestValue& v) {
    if (v.IsNumber()) return v.number() == 0;
    return IsNumberText(v.text()) && NumberOfText(v.text()) == 0;
}

std::vector<std::string> SplitParts(const std::string& block) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = block.find(kCrLf, start);
        if (p == std::string::npos) {
            parts.emplace_back(block, start);
            return parts;
        }
        parts.emplace_back(block, start, p - start);
        start = p + 2;
    }
}

// The fixed forms of statements: line break and two kinds of blank.
void ReplaceFixedForms(std::string& s) {
    if (s.find('#') == std::string::npos) return;
    ReplaceAll(s, "#/$", "\r\n");
    ReplaceAll(s, "##$", " ");
    ReplaceAll(s, "#$", " ");
}

}  // namespace

namespace {

// The network include's questions and progress go through the player's view.
class ViewIncludeUi : public formats::IncludeFetchUi {
  public:
    explicit ViewIncludeUi(PlayerView& view) : view_(view) {}
    bool AskYesNo(const std::string& text, const std::string& title) override {
        return view_.ShowMessage(text, 4 + 32, title) == 6;  // Yes/No with a question icon
    }
    void ShowError(const std::string& text, const std::string& title) override {
        view_.ShowMessage(text, 16, title);
    }
    std::string Caption() override { return view_.Caption(); }
    void SetCaption(const std::string& text) override { view_.SetCaption(text); }
    void ProcessEvents() override { view_.ProcessEvents(); }

  private:
    PlayerView& view_;
};

}  // namespace

Engine::Engine(PlayerView& view) : view_(view), values_(this) {
    values_.set_quest_path(std::string());
    decoder_.decode = [](std::string_view ext, std::string& text, std::string& error) {
        formats::QuestDecodeResult r = formats::DecodeQuestFile(text, ext);
        if (!r.ok()) {
            error = r.error->description;
            return false;
        }
        text = std::move(r.text);
        return true;
    };
    connection_check_ = formats::AnyNetworkInterfaceUp;
    include_source_.fetch = [this](const std::string& address) {
        ViewIncludeUi ui(view_);
        const std::unique_ptr<formats::IncludeHttp> http = formats::MakeCurlIncludeHttp();
        return formats::FetchNetworkInclude(address, ui, *http, connection_check_);
    };
}

Engine::~Engine() {
    if (owns_html_folder_) {
        std::error_code ec;
        fs::remove_all(html_folder_, ec);
    }
}

void Engine::EnsureLevel(int level) {
    const std::size_t n = static_cast<std::size_t>(level) + 1;
    if (state_.line_ptr.size() < n) state_.line_ptr.resize(n, 0);
    if (state_.status.size() < n) state_.status.resize(n, 0);
    if (state_.pending.size() < n) state_.pending.resize(n);
}

std::int32_t Engine::Colour(std::string_view variable) const {
    return ColourOf(values_.GetVar(variable));
}

fs::path Engine::QuestFile(std::string_view name) const {
    return ResolveQuestPath(script_.folder, name);
}

// ---------------------------------------------------------------- loading

bool Engine::OpenQuest(const fs::path& path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        // The current game stays as it was.
        view_.ShowError(W("Не удалось открыть квест: ") + QuestTextFromPath(path));
        return false;
    }
    std::string text = std::move(*bytes);
    const std::string ext(formats::QuestFileExtension(path.string()));
    if ((EqualsNoCase(ext, ".qs1") || EqualsNoCase(ext, ".qs3")) && decoder_.decode) {
        std::string error;
        if (!decoder_.decode(ext, text, error)) {
            view_.ShowError(error);
            return false;
        }
    }

    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    script_.path = full;
    script_.folder = full.parent_path();
    std::string folder_text = QuestTextFromPath(script_.folder);
    if (folder_text.empty() || folder_text.back() != '/') folder_text += '/';
    values_.set_quest_path(folder_text);

    view_.AddRecentQuest(full);
    ResetGame(false);
    script_.loaded = true;

    const std::string name = full.filename().string();
    if (name.size() > 4) {
        const fs::path ini = script_.folder / (name.substr(0, name.size() - 4) + ".ini");
        if (FileExists(ini)) view_.LoadQuestSettings(ini);
    }

    // A modern editor's UTF-8 is recognised before the DOS code page guess.
    const std::string converted = Utf8QuestToCp1251(text);
    text = converted != text ? converted : DosToWinIfNeeded(std::move(text));
    text = SpliceIncludes("\r\n" + text + "\r\n", script_.folder, include_source_);
    BuildScript(text, script_, labels_);
    line_blocks_.assign(script_.lines.size(), nullptr);
    view_.EnableGameMenus();
    RunText("");
    return true;
}

void Engine::ResetGame(bool keep_quest) {
    values_.InvClear();
    script_.loaded = false;
    state_.level = 1;
    state_.line_ptr.assign(2, 0);
    state_.status.assign(2, 0);
    state_.pending.assign(2, std::string());
    state_.style_dirty = false;
    state_.html_buffer.clear();
    state_.html_block = false;
    state_.run_token = 0;
    state_.key_wait = false;
    state_.input_wait = false;
    state_.buttons.clear();
    view_.ResetView();
    view_.ClearOutput();
    view_.ClearButtons();
    values_.InvRefresh();
    values_.ResetVars();
    view_.ApplyColours();
    if (!keep_quest) {
        script_.lines.clear();
        labels_.Clear();
        line_blocks_.clear();
    }
}

bool Engine::RestoreGame(const fs::path& path) {
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        view_.ShowError(W("Не удалось прочитать сохранённую игру: ") + QuestTextFromPath(path));
        return false;
    }
    ResetGame(true);
    // Lines end with CR LF; a final line break adds no empty line.
    std::string text = std::move(*bytes);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0)
        text.resize(text.size() - 2);
    state_.style_dirty = true;
    RunText(text);
    return true;
}

// ---------------------------------------------------------------- run loop

// ---------------------------------------------------------------- statements, parsed once

namespace {
int Classify(std::string_view s);
}  // namespace

struct CachedStatement {
    std::string text;        // as written in the block
    std::string with_blank;  // text and the blank the dispatcher appends
    bool is_if = false;
    bool dynamic = false;  // holds "#": substituted anew each time
    int entry = -1;        // dispatch entry of a static statement
    // A static if: its condition and the blocks of both branches.
    std::string condition;
    bool then_fails = false;
    std::shared_ptr<const CachedBlock> then_block, else_block;
};

std::shared_ptr<const CachedBlock> Engine::MakeBlock(std::string_view text, int depth) const {
    auto block = std::make_shared<CachedBlock>();
    std::string split =
        text.find(kCrLf) == std::string_view::npos ? SplitStatements(text) : std::string(text);
    for (std::string& part : SplitParts(split)) {
        CachedStatement st;
        st.is_if = StartsWithNoCase(part, "IF ");
        // Ifs nested deeper than a few levels are taken apart when they run, so a
        // hostile line cannot make parsing recurse without bound.
        st.dynamic = part.find('#') != std::string::npos || (st.is_if && depth > 8);
        st.text = std::move(part);
        if (!st.dynamic) {
            if (st.is_if) {
                // The branch texts never change; only the condition's outcome does.
                const IfParts parts = ParseIf(std::string_view(st.text).substr(2));
                st.condition = std::string(parts.condition);
                st.then_fails = parts.then_fails;
                if (!st.then_fails) st.then_block = MakeBlock(parts.then_part, depth + 1);
                st.else_block = MakeBlock(parts.else_part, depth + 1);
            } else {
                st.with_blank = st.text + ' ';
                st.entry = Classify(st.with_blank);
            }
        }
        block->push_back(std::move(st));
    }
    return block;
}

std::shared_ptr<const CachedBlock> Engine::LineBlock(std::size_t line) {
    if (line_blocks_.size() != script_.lines.size())
        line_blocks_.assign(script_.lines.size(), nullptr);
    auto& slot = line_blocks_[line];
    if (!slot) slot = MakeBlock(script_.lines[line]);
    return slot;
}

std::shared_ptr<const CachedBlock> Engine::Branch(const CachedStatement& st) {
    try {
        if (st.dynamic) return MakeBlock(ChooseBranch(std::string_view(st.text).substr(2)));
        const bool holds = !st.condition.empty() && EvalCondition(st.condition);
        if (!holds) return st.else_block;
        if (st.then_fails) return nullptr;
        return st.then_block;
    } catch (const std::exception&) {
        return nullptr;  // the whole if is abandoned
    }
}

// ---------------------------------------------------------------- run loop

void Engine::RunText(std::string_view text) {
    const std::uint64_t token = ++token_counter_;
    state_.run_token = token;
    // A wait suspended under this run is not what the user is asked for while it runs.
    struct RestoreWait {
        Wait& slot;
        Wait saved;
        ~RestoreWait() { slot = saved; }
    } restore_wait{pending_wait_, pending_wait_};
    pending_wait_ = Wait::None;
    // Blocks are shared, so a newer run that reloads the quest leaves ours intact.
    std::shared_ptr<const CachedBlock> block;
    if (!text.empty()) block = MakeBlock(text);
    for (;;) {
        if (!block) {
            // Fetch: pending work of this level first, then its next line.
            int& level = state_.level;
            EnsureLevel(level);
            state_.pending.resize(static_cast<std::size_t>(level) + 1);
            std::string& pending = state_.pending[level];
            if (!pending.empty()) {
                const std::string work = std::move(pending);
                pending.clear();
                block = MakeBlock(work);
            } else if (state_.line_ptr[level] < 0 ||
                       static_cast<std::size_t>(state_.line_ptr[level]) >= script_.lines.size()) {
                if (!Superseded(token) && level > 1) {
                    --level;
                    continue;
                }
                return;
            } else {
                const std::size_t index = static_cast<std::size_t>(state_.line_ptr[level]++);
                const std::string& line = script_.lines[index];
                if (state_.html_block) {
                    if (FindNoCase(line, "</html>") != std::string::npos) state_.html_block = false;
                    std::string html = line;
                    try {
                        html = Substitute(line);
                    } catch (const std::exception&) {
                    }
                    state_.html_buffer += html;
                    continue;
                }
                if (line.empty()) continue;
                block = LineBlock(index);
            }
        }

        // A block: its statements run in order.
        const std::shared_ptr<const CachedBlock> parts = std::move(block);
        block = nullptr;
        int level = state_.level;
        EnsureLevel(level);
        for (int i = 0; i <= level; ++i) state_.status[i] = 0;
        state_.status[level] = 1;
        bool end_of_level = false;
        for (std::size_t i = 0; i < parts->size(); ++i) {
            const int before = state_.level;
            const CachedStatement& part = (*parts)[i];
            if (part.is_if) {
                // The chosen branch runs as a new block; a failed if goes on with the next line.
                block = Branch(part);
                break;
            }
            try {
                const std::uint64_t run = state_.run_token;
                if (--events_countdown_ <= 0) {
                    events_countdown_ = 32;
                    ProcessEventsThrottled();
                }
                if (state_.run_token == run) {
                    if (part.dynamic) {
                        std::string statement = part.text;
                        ReplaceFixedForms(statement);
                        if (statement.find('#') != std::string::npos) {
                            try {
                                statement = Substitute(statement);
                            } catch (const std::exception&) {
                                statement = part.text;
                                ReplaceFixedForms(statement);
                            }
                        }
                        statement += ' ';
                        Execute(Classify(statement), statement);
                    } else {
                        Execute(part.entry, part.with_blank);
                    }
                }
            } catch (const QuestError&) {
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
            }
            // A newer run took over while this statement waited: leave everything to it.
            if (Superseded(token)) return;
            const int now = state_.level;
            if (now != before) {
                if (now > before && i + 1 < parts->size()) {
                    EnsureLevel(now);
                    std::string& caller = state_.pending[now - 1];
                    for (std::size_t k = i + 1; k < parts->size(); ++k) {
                        if (!caller.empty() || k > i + 1) caller += kCrLf;
                        caller += (*parts)[k].text;
                    }
                }
                break;
            }
            if (state_.status[now] == 3) {
                end_of_level = true;
                break;
            }
            if (state_.status[now] == 2) break;
        }
        if (end_of_level) {
            if (!Superseded(token) && state_.level > 1) {
                --state_.level;
                continue;
            }
            return;
        }
    }
}

std::string Engine::SplitStatements(std::string_view line) {
    std::string out;
    std::string_view r = line;
    while (r.find('&') != std::string_view::npos) {
        if (StartsWithNoCase(r, "IF ")) break;
        std::size_t c = r.find('&');
        if (StartsWithNoCase(r, "XBTN") && r.find('{') != std::string_view::npos) {
            const std::size_t close = r.find('}');
            if (close != std::string_view::npos && c < close) {
                c = r.find('&', close);
                if (c == std::string_view::npos) break;
            }
        }
        out.append(r.substr(0, c));
        out += kCrLf;
        r = TrimLeftBlanks(r.substr(c + 1));
    }
    out.append(r);
    return out;
}

void Engine::ProcessEventsThrottled() {
    // Window events every few milliseconds keep an endless quest loop responsive
    // without paying for the event pump on every statement.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (now - last_events_ns_ < 5'000'000) return;
    last_events_ns_ = now;
    view_.ProcessEvents();
}

void Engine::ExecuteStatement(std::string_view statement) {
    const std::uint64_t token = state_.run_token;
    ProcessEventsThrottled();
    if (state_.run_token != token) return;
    std::string s;
    s.reserve(statement.size() + 1);
    s.append(statement);
    s += ' ';
    Execute(Classify(s), s);
}

void Engine::RefreshDisplay() {
    view_.FlushOutput();
    view_.ProcessEvents();
    if (state_.style_dirty) {
        state_.style_dirty = false;
        ApplyStyles();
    }
    if (view_.IsHtmlMode() && !state_.html_buffer.empty()) {
        std::error_code ec;
        if (html_folder_.empty()) {
            // A private folder of our own, not a fixed name in a shared one.
            const char* tmp = std::getenv("TMPDIR");
            std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrin-XXXXXX";
            if (!::mkdtemp(templ.data())) return;
            html_folder_ = templ;
            owns_html_folder_ = true;
        }
        const fs::path page = html_folder_ / "q.html";
        {
            std::ofstream out(page, std::ios::binary | std::ios::trunc);
            out << state_.html_buffer << "\r\n";
        }
        view_.ShowHtmlFile(page);
        state_.html_buffer.clear();
    }
}

void Engine::PrintLine(std::string_view text) {
    if (view_.IsHtmlMode()) {
        state_.html_buffer += text;
    } else {
        view_.AppendOutput(text, Colour("Style_TextColor"));
    }
}

// ---------------------------------------------------------------- dispatch

namespace {

enum class Op {
    Pln,
    P,
    Btn,
    Xbtn,
    Instr,
    HtmlBlock,
    Label,
    Input,
    InputBox,
    Cls,
    Clsb,
    Clst,
    InvAdd,
    InvRemove,
    InvKill,
    Perkill,
    Assign,
    Save,
    Goto,
    Proc,
    Pause,
    AnyKey,
    Quit,
    Tokens,
    InvVisible,
    Html,
    MsgBox,
    ForgetProcs,
    Play,
    End
};

struct Entry {
    std::string_view prefix;
    std::size_t arg;  // argument starts at this 1-based character
    Op op;
    bool refresh;
};

// Tested in this order; the assignment test sits between "perkill " and "save ".
constexpr Entry kEntries[] = {
    {"pln ", 5, Op::Pln, false},
    {"p ", 3, Op::P, false},
    {"println ", 9, Op::Pln, false},
    {"print ", 7, Op::P, false},
    {"btn ", 5, Op::Btn, false},
    {"xbtn ", 6, Op::Xbtn, false},
    {"instr ", 7, Op::Instr, false},
    {"<html> ", 1, Op::HtmlBlock, false},
    {":", 2, Op::Label, false},
    {"input ", 7, Op::Input, true},
    {"input_box ", 11, Op::InputBox, true},
    {"cls ", 1, Op::Cls, false},
    {"clsb ", 1, Op::Clsb, false},
    {"clst ", 1, Op::Clst, false},
    {"inv+ ", 6, Op::InvAdd, false},
    {"inv- ", 6, Op::InvRemove, false},
    {"invkill ", 8, Op::InvKill, false},
    {"perkill ", 1, Op::Perkill, false},
    {"", 1, Op::Assign, false},
    {"save ", 6, Op::Save, true},
    {"goto ", 6, Op::Goto, false},
    {"proc ", 6, Op::Proc, false},
    {"pause ", 7, Op::Pause, true},
    {"anykey ", 8, Op::AnyKey, true},
    {"quit ", 1, Op::Quit, true},
    {"tokens ", 8, Op::Tokens, false},
    {"inv_visible ", 13, Op::InvVisible, false},
    {"html ", 6, Op::Html, false},
    {"MsgBox ", 8, Op::MsgBox, true},
    {"forget_procs ", 1, Op::ForgetProcs, false},
    {"play ", 6, Op::Play, false},
    {"end ", 1, Op::End, true},
};

// The entry a statement (with its appended blank) matches, or -1 for none.
int Classify(std::string_view s) {
    const char first = s.empty() ? 0 : LowerChar(s[0]);
    for (int i = 0; i < static_cast<int>(std::size(kEntries)); ++i) {
        const Entry& e = kEntries[i];
        if (e.op == Op::Assign) {
            if (s.find('=') != std::string_view::npos || s.find("++") != std::string_view::npos ||
                s.find("--") != std::string_view::npos)
                return i;
            continue;
        }
        if (LowerChar(e.prefix[0]) == first && StartsWithNoCase(s, e.prefix)) return i;
    }
    return -1;
}

}  // namespace

void Engine::Execute(int entry, std::string_view s) {
    if (entry < 0) return;  // no operator: ignored
    const Entry* e = &kEntries[entry];
    if (e->op == Op::Assign) {
        values_.AssignStatement(s);
        return;
    }
    if (e->refresh) RefreshDisplay();
    const std::string_view a = s.substr(std::min(e->arg - 1, s.size()));
    switch (e->op) {
        case Op::Assign:
            break;
        case Op::Pln:
            PrintWithBreak(a);
            break;
        case Op::P:
            Print(a);
            break;
        case Op::Btn:
            AddButtonStatement(a, false);
            break;
        case Op::Xbtn:
            AddButtonStatement(a, true);
            break;
        case Op::Instr:
            Instr(a);
            break;
        case Op::HtmlBlock:
            HtmlBlock(s);
            break;
        case Op::Label:
            EnterLocation(a);
            break;
        case Op::Input:
            Input(a);
            break;
        case Op::InputBox:
            InputBox(a);
            break;
        case Op::Cls:
            view_.ClearOutput();
            ClearButtonList();
            break;
        case Op::Clsb:
            ClearButtonList();
            break;
        case Op::Clst:
            view_.ClearOutput();
            break;
        case Op::InvAdd:
            values_.InvAdd(a);
            break;
        case Op::InvRemove:
            values_.InvRemove(a);
            break;
        case Op::InvKill:
            values_.InvKill(a);
            break;
        case Op::Perkill:
            values_.ResetVars();
            break;
        case Op::Save:
            SaveGame(a);
            break;
        case Op::Goto:
            EnsureLevel(state_.level);
            state_.status[state_.level] = 2;
            TransferControl(a, false);
            break;
        case Op::Proc:
            TransferControl(a, true);
            break;
        case Op::Pause:
            Pause(a);
            break;
        case Op::AnyKey:
            AnyKey(a);
            break;
        case Op::Quit:
            Quit();
            break;
        case Op::Tokens:
            Tokens(a);
            break;
        case Op::InvVisible:
            InvVisible(a);
            break;
        case Op::Html:
            Html(a);
            break;
        case Op::MsgBox:
            MsgBox(a);
            break;
        case Op::ForgetProcs:
            ForgetProcs();
            break;
        case Op::Play:
            Play(a);
            break;
        case Op::End:
            EnsureLevel(state_.level);
            state_.status[state_.level] = 3;
            break;
    }
}

// ---------------------------------------------------------------- output and buttons

void Engine::Print(std::string_view a) {
    if (view_.IsHtmlMode()) {
        state_.html_buffer += a;
        return;
    }
    if (a.empty()) errors::InvalidCall();
    view_.AppendOutput(a.substr(0, a.size() - 1), Colour("Style_TextColor"));
}

void Engine::PrintWithBreak(std::string_view a) {
    std::string text = a.empty() ? std::string() : std::string(a.substr(0, a.size() - 1));
    text += "\r\n ";
    Print(text);
}

void Engine::ClearButtonList() {
    state_.buttons.clear();
    view_.ClearButtons();
}

void Engine::AddButtonStatement(std::string_view arg, bool with_action) {
    const std::string_view a = TrimLeftBlanks(arg);
    const int k = view_.ButtonCount() + 1;
    if (state_.buttons.size() < static_cast<std::size_t>(k)) state_.buttons.resize(k);
    std::string prefix;
    if (IsZero(values_.GetVar("hide_num"))) prefix = std::to_string(k) + ". ";

    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t c1 = a.find(',');
    std::size_t f = c1;  // npos: no comma
    std::string action;
    if (with_action) {
        const std::size_t c2 = c1 == npos ? npos : a.find(',', c1 + 1);
        const std::size_t brace = a.find('}');
        const std::size_t h = a.find(',', brace == npos ? 0 : brace + 1);
        // Positions compare as 1-based numbers where "none" is 0.
        auto num = [](std::size_t p) { return p == npos ? 0 : p + 1; };
        const std::size_t fn = std::max(num(c2), num(h));
        if (fn == 0 || fn <= num(c1)) errors::InvalidCall();  // no second comma
        f = fn - 1;
        std::string_view act = TrimLeftBlanks(a.substr(c1 + 1, f - c1 - 1));
        if (!act.empty() && act.front() == '{') {
            act = TrimRightBlanks(act);
            if (act.size() < 2) errors::InvalidCall();
            act = act.substr(1, act.size() - 2);
        }
        action = std::string(act);
    }
    ButtonEntry& entry = state_.buttons[k - 1];
    entry = ButtonEntry{};
    entry.action = action;
    std::string_view caption = f == npos ? a : a.substr(f + 1);
    caption = TrimRightBlanks(caption);
    if (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
    std::string row = prefix + std::string(caption);
    const std::string target =
        c1 == npos ? std::string() : std::string(TrimBlanks(a.substr(0, c1)));
    if (c1 != npos && labels_.Find(":" + target)) {
        entry.target = target;
        entry.text = row;
        view_.AddButton(row);
        return;
    }
    if (IsZero(values_.GetVar("hide_phantoms"))) {
        row += " //phantom";
        entry.text = row;
        view_.AddButton(row);
    }
}

void Engine::ChooseButton(int row) {
    if (row < 1 || row > view_.ButtonCount() ||
        static_cast<std::size_t>(row) > state_.buttons.size())
        return;
    const ButtonEntry entry = state_.buttons[row - 1];
    if (entry.target.empty()) return;
    values_.SetVar("previous_loc", values_.GetVar("current_loc"));
    values_.SetVar("current_loc", QuestValue::Text(entry.target));
    std::string caption;
    if (values_.TextOf(values_.GetVar("hide_num")) == "0") {
        const std::size_t dot = entry.text.find('.');
        caption = std::string(TrimBlanks(dot == std::string::npos
                                             ? std::string_view()
                                             : std::string_view(entry.text).substr(dot + 1)));
    } else {
        caption = std::string(TrimBlanks(entry.text));
    }
    values_.SetVar("Last_Btn_Caption", QuestValue::Text(caption));
    view_.ClearOutput();
    ClearButtonList();
    const std::string common = values_.TextOf(values_.GetVar("Common"));
    const std::string label = EqualsNoCase(common, "0") ? "Common" : "Common_" + common;
    RunText("proc " + label + "\r\n" + SplitStatements(entry.action) + "\r\ngoto " + entry.target);
}

void Engine::Instr(std::string_view a) {
    if (!a.empty()) a.remove_suffix(1);
    const std::size_t eq = a.find('=');
    if (eq == std::string_view::npos) errors::InvalidCall();
    std::string_view value = a.substr(eq + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    values_.SetVar(TrimBlanks(a.substr(0, eq)), QuestValue::Text(std::string(value)));
}

// ---------------------------------------------------------------- flow of control

void Engine::TransferControl(std::string_view name, bool procedure) {
    if (procedure) {
        if (state_.level >= kMaxLevel) errors::Overflow();
        ++state_.level;
        EnsureLevel(state_.level);
        state_.status[state_.level] = 1;
    }
    const std::string_view n = TrimBlanks(name);
    EnsureLevel(state_.level);
    std::string key;
    key.reserve(n.size() + 1);
    key += ':';
    key.append(n);
    const std::optional<int> line = labels_.Find(key);
    if (!line) {
        state_.status[state_.level] = 1;
        if (procedure) --state_.level;
        return;
    }
    state_.line_ptr[state_.level] = *line + 1;
    EnterLocation(n);
}

void Engine::EnterLocation(std::string_view name) {
    const std::string_view n = TrimBlanks(name);
    values_.SetVar("Location", QuestValue::Text(std::string(n)));
    if (StartsWithNoCase(n, "COMMON")) return;
    std::string counter;
    if (view_.OptionOn("mark")) {
        counter = std::string(n);
    } else {
        counter.reserve(n.size() + 6);
        counter += "count_";
        counter.append(n);
    }
    const QuestValue count = AsNumber(values_.GetVar(counter));
    values_.SetVar(counter, QuestValue::Int32(RoundToInt32(count.number() + 1)));
}

void Engine::JumpTo(std::string_view label) {
    state_.level = 1;
    EnsureLevel(1);
    TransferControl(label, false);
    RunText("");
}

// ---------------------------------------------------------------- inventory actions, picture
// clicks

std::string Engine::ItemKey(int row) const {
    if (row <= 0) return "INV";
    const auto& items = values_.InvItems();
    if (static_cast<std::size_t>(row) > items.size()) return {};
    return std::string(TrimBlanks(items[row - 1].name));
}

std::vector<std::string> Engine::PrepareActions(std::string_view key) const {
    std::vector<std::string> actions;
    if (values_.TextOf(values_.GetVar("hide_use")) != "0") return actions;
    if (!IsZero(values_.GetVar("hide_use_" + std::string(key)))) return actions;
    const std::string prefix = ":USE_" + std::string(key);
    // The label list runs from the last label line to the first.
    for (auto it = labels_.list.rbegin(); it != labels_.list.rend(); ++it) {
        const std::string& label = *it;
        if (!StartsWithNoCase(label, prefix)) continue;
        if (label.size() > prefix.size() && label[prefix.size()] != '_') continue;
        std::string action =
            label.size() > prefix.size() + 1 ? label.substr(prefix.size() + 1) : std::string();
        if (action.empty()) action = W("Осмотреть");
        const std::string hide = "hide_use_" + std::string(key) + "_" + action;
        if (values_.TextOf(values_.GetVar(hide)) == "0") actions.push_back(action);
    }
    return actions;
}

std::string Engine::ActionLabel(std::string_view key, std::string_view action) const {
    std::string label = "USE_" + std::string(key);
    if (action.empty()) return label;
    const std::string look = W("Осмотреть");
    if (!EqualsNoCase(action, look)) return label + "_" + std::string(action);
    for (const std::string& l : labels_.list) {  // last label line first
        if (EqualsNoCase(l, ":" + label)) return label;
        if (EqualsNoCase(l, ":" + label + "_" + look)) return label + "_" + look;
    }
    return label;
}

void Engine::RunAction(std::string_view key, std::string_view action) {
    JumpTo(ActionLabel(key, action));
}

void Engine::PictureClick(int n, double x_twips, double y_twips, int button) {
    if (!labels_.Find(":image_click")) return;
    const std::string var = "BMouse" + std::to_string(n);
    if (n == 1) {
        values_.SetVar("xmouse", QuestValue::Double(x_twips / 15.11));
        values_.SetVar("ymouse", QuestValue::Double(y_twips / 15.11));
        values_.SetVar(var, QuestValue::Int16(button));
    } else {
        values_.SetVar(var, QuestValue::Int16(1));
    }
    JumpTo("image_click");
    values_.SetVar(var, QuestValue::Int16(0));
}

void Engine::Quit() {
    EnsureLevel(state_.level);
    state_.status[state_.level] = 3;
    labels_.list.clear();
    values_.InvRefresh();
    ClearButtonList();
    state_.level = 0;
    state_.line_ptr[0] = static_cast<std::int32_t>(script_.lines.size());
}

void Engine::ForgetProcs() {
    EnsureLevel(state_.level);
    state_.line_ptr[1] = state_.line_ptr[state_.level];
    state_.level = 1;
}

}  // namespace tavrin
