// The run loop: blocks parsed once, statements run in order, procedure levels.
#include "engine.h"

#include <chrono>

#include "engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace {

// Statements of one block; the rest of a longer line is never run, as each statement kept
// takes some hundred bytes.
constexpr std::size_t kMaxBlockStatements = 100'000;

std::vector<std::string> SplitParts(const std::string& block) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = block.find(kCrLf, start);
        if (p == std::string::npos || parts.size() + 1 == kMaxBlockStatements) {
            parts.emplace_back(block, start, p == std::string::npos ? p : p - start);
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

// About the bytes a block keeps.
std::size_t HeldBytes(const CachedBlock& block) {
    std::size_t bytes = sizeof(CachedBlock);
    for (const CachedStatement& st : block) {
        bytes += sizeof(CachedStatement) + st.text.size() + st.with_blank.size() +
                 st.condition.size();
        if (st.assign) bytes += HeldBytes(*st.assign);
        if (st.compiled_condition) bytes += HeldBytes(*st.compiled_condition);
        if (st.then_block) bytes += HeldBytes(*st.then_block);
        if (st.else_block) bytes += HeldBytes(*st.else_block);
    }
    return bytes;
}

// The blocks of the lines run are kept up to this many bytes; past it they are made afresh.
constexpr std::size_t kMaxLineBlockBytes = std::size_t{128} << 20;

}  // namespace

// Ifs nested in one line.
constexpr int kMaxIfNesting = 1000;

std::shared_ptr<const CachedBlock> Engine::MakeBlock(std::string_view text, int depth) {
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
                if (!st.condition.empty()) st.compiled_condition = values_.CompileCondition(st.condition);
                st.then_fails = parts.then_fails;
                if (!st.then_fails) st.then_block = MakeBlock(parts.then_part, depth + 1);
                st.else_block = MakeBlock(parts.else_part, depth + 1);
            } else {
                st.with_blank = st.text + ' ';
                st.entry = ClassifyStatement(st.with_blank);
                if (IsAssignEntry(st.entry)) st.assign = values_.CompileAssign(st.with_blank);
            }
        }
        block->push_back(std::move(st));
    }
    return block;
}

std::shared_ptr<const CachedBlock> Engine::LineBlock(std::size_t line) {
    if (const std::shared_ptr<const CachedBlock>& kept = line_blocks_[line]) return kept;
    std::shared_ptr<const CachedBlock> block = MakeBlock(script_.lines[line]);
    const std::size_t bytes = HeldBytes(*block);
    if (line_blocks_.Bytes() + bytes > kMaxLineBlockBytes) line_blocks_.Reset(script_.lines.size());
    line_blocks_.Count(bytes);
    line_blocks_[line] = block;
    return block;
}

std::shared_ptr<const CachedBlock> Engine::Branch(const CachedStatement& st) {
    try {
        if (st.dynamic) {
            // Each level copies the rest of the line; past the limit the if fails.
            if (++line_if_depth_ > kMaxIfNesting) return nullptr;
            return MakeBlock(ChooseBranch(std::string_view(st.text).substr(2)));
        }
        const bool holds = !st.condition.empty() && values_.RunCondition(*st.compiled_condition);
        if (!holds) return st.else_block;
        if (st.then_fails) return nullptr;
        return st.then_block;
    } catch (const std::exception&) {
        return nullptr;  // the whole if is abandoned
    }
}

// The loop itself.

namespace {

// A run that goes on this long without waiting gives the frontend its turn.
constexpr std::int64_t kTurnNs = 20'000'000;
// The clock is read once in this many statements.
constexpr int kStatementsPerClockRead = 32;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Engine::Run(std::string_view text) {
    state_.run_token = ++token_counter_;
    // Blocks are shared, so a newer run that reloads the quest leaves ours intact.
    std::shared_ptr<const CachedBlock> block;
    if (!text.empty()) block = MakeBlock(text);
    Loop(std::move(block), 0);
}

void Engine::Continue() {
    Resume(Awaited::Run::kPause);
    Resume(Awaited::Run::kSlice);
}

void Engine::Resume(Awaited::Run kind) {
    if (!suspended_ || suspended_->kind != kind || suspended_->token != state_.run_token) return;
    Suspension s = std::move(*suspended_);
    suspended_.reset();
    zero_after_run_ = std::move(s.zero_after);
    state_.level = s.level;
    Loop(std::move(s.block), s.next);
}

void Engine::Suspend(std::shared_ptr<const CachedBlock> block, std::size_t next) {
    Suspension s;
    s.kind = wait_asked_;
    s.ms = wait_ms_;
    s.token = state_.run_token;
    s.level = state_.level;
    s.block = std::move(block);
    s.next = next;
    s.zero_after = std::move(zero_after_run_);
    zero_after_run_.clear();
    suspended_ = std::move(s);
    wait_asked_ = Awaited::Run::kNone;
    ++waits_;
}

void Engine::RunEnded() {
    std::vector<std::string> names = std::move(zero_after_run_);
    zero_after_run_.clear();
    ZeroVariables(names);
}

void Engine::Loop(std::shared_ptr<const CachedBlock> block, std::size_t next) {
    turn_due_ns_ = NowNs() + kTurnNs;
    turn_countdown_ = kStatementsPerClockRead;
    for (;;) {
        if (!block) {
            next = 0;
            // Fetch: pending work of this level first, then its next line.
            int& level = state_.level;
            // Levels above this one are finished: their frames go, and with them
            // any work they had pending.
            state_.frames.resize(std::max<std::size_t>(static_cast<std::size_t>(level) + 1, 2));
            if (level == 0) state_.frames.TakePending(1);
            CallFrame& frame = Frame(level);
            if (!frame.pending.empty()) {
                const std::string work = state_.frames.TakePending(static_cast<std::size_t>(level));
                block = MakeBlock(work);
            } else if (frame.line < 0 ||
                       static_cast<std::size_t>(frame.line) >= script_.lines.size()) {
                if (level > 1) {
                    --level;
                    continue;
                }
                RunEnded();
                return;
            } else {
                const std::size_t index = static_cast<std::size_t>(frame.line++);
                const std::string_view line = script_.lines[index];
                if (state_.html_block) {
                    if (FindNoCase(line, "</html>") != std::string::npos) state_.html_block = false;
                    std::string html(line);
                    try {
                        html = Substitute(line);
                    } catch (const std::exception&) {
                    }
                    // Past the page's limit the lines go.
                    if (html.size() <= kMaxHtmlBytes - state_.html_buffer.size())
                        state_.html_buffer += html;
                    continue;
                }
                if (line.empty()) continue;
                line_if_depth_ = 0;
                block = LineBlock(index);
            }
        }

        // A block: its statements run in order. A run that goes on after a wait takes up
        // its block where it stopped.
        const std::shared_ptr<const CachedBlock> parts = std::move(block);
        block = nullptr;
        const int level = state_.level;
        Frame(level);
        if (next == 0) {
            for (int i = 0; i <= level; ++i) state_.frames[i].status = FrameStatus::Idle;
            state_.frames[level].status = FrameStatus::Running;
        }
        bool end_of_level = false;
        for (std::size_t i = next; i < parts->size(); ++i) {
            if (--turn_countdown_ <= 0) {
                turn_countdown_ = kStatementsPerClockRead;
                if (NowNs() >= turn_due_ns_) {
                    wait_asked_ = Awaited::Run::kSlice;
                    wait_ms_ = 0;
                    Suspend(parts, i);
                    return;
                }
            }
            const int before = state_.level;
            const CachedStatement& part = (*parts)[i];
            if (part.is_if) {
                // The chosen branch runs as a new block; a failed if goes on with the next line.
                block = Branch(part);
                break;
            }
            try {
                running_block_ = parts.get();
                running_index_ = i;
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
                    Execute(ClassifyStatement(statement), statement);
                } else if (part.assign) {
                    values_.Assign(*part.assign);
                } else {
                    Execute(part.entry, part.with_blank);
                }
            } catch (const QuestError&) {
            } catch (const std::bad_alloc&) {
                running_block_ = nullptr;
                throw;
            } catch (const std::exception&) {
            }
            running_block_ = nullptr;
            if (wait_asked_ != Awaited::Run::kNone) {
                // The statement waits: the rest of the block goes on after the answer.
                Suspend(parts, i + 1);
                return;
            }
            const int now = state_.level;
            if (now != before) {
                if (now > before && i + 1 < parts->size()) {
                    Frame(now);
                    const auto caller = static_cast<std::size_t>(now - 1);
                    for (std::size_t k = i + 1; k < parts->size(); ++k) {
                        if (!state_.frames[caller].pending.empty() || k > i + 1)
                            state_.frames.AppendPending(caller, kCrLf);
                        state_.frames.AppendPending(caller, (*parts)[k].text);
                    }
                }
                break;
            }
            const FrameStatus status = Frame(now).status;
            if (status == FrameStatus::Ended) {
                end_of_level = true;
                break;
            }
            if (status == FrameStatus::Jumped) break;
        }
        next = 0;
        if (end_of_level) {
            if (state_.level > 1) {
                --state_.level;
                continue;
            }
            RunEnded();
            return;
        }
    }
}

IfParts ParseIf(std::string_view text) {
    IfParts parts;
    const std::string_view t = TrimBlanks(text);
    const std::size_t a = FindNoCase(t, " THEN ");
    // Without THEN the condition is empty (false) and the then part starts at 6.
    const std::size_t b = a == std::string_view::npos ? 5 : a + 6;
    if (a != std::string_view::npos) parts.condition = t.substr(0, a + 1);
    const std::size_t e = b <= t.size() ? FindNoCase(t, "ELSE ", b) : std::string_view::npos;
    if (e == std::string_view::npos) {
        if (b <= t.size()) parts.then_part = t.substr(b);
        return parts;
    }
    parts.then_fails = e < b + 1;
    if (!parts.then_fails) parts.then_part = TrimLeftBlanks(t.substr(b, e - b - 1));
    parts.else_part = TrimLeftBlanks(t.substr(e + 5));
    return parts;
}

std::string Engine::ChooseBranch(std::string_view text) {
    const IfParts parts = ParseIf(text);
    if (parts.condition.empty() || !EvalCondition(parts.condition))
        return std::string(parts.else_part);
    if (parts.then_fails) errors::InvalidCall();
    return std::string(parts.then_part);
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

void Engine::ExecuteStatement(std::string_view statement) {
    std::string s;
    s.reserve(statement.size() + 1);
    s.append(statement);
    s += ' ';
    Execute(ClassifyStatement(s), s);
}

}  // namespace tavrin
