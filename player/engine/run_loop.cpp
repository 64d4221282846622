// The run loop: blocks parsed once, statements run in order, procedure levels.
#include "engine.h"

#include <chrono>

#include "engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace {

// Statements of one block, as each statement kept takes some hundred bytes: the rest of a
// longer line is never run; the rest of a saved game is its last part, run when reached.
constexpr std::size_t kMaxBlockStatements = 100'000;

std::vector<std::string> SplitParts(const std::string& block, bool keep_rest) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = block.find(kCrLf, start);
        if (p == std::string::npos || parts.size() + 1 == kMaxBlockStatements) {
            parts.emplace_back(block, start,
                               keep_rest || p == std::string::npos ? std::string::npos : p - start);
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
        if (st.location)
            bytes += sizeof(KnownLocation) + st.location->name.size() + st.location->count_name.size();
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

namespace {

// The branch of a static if for its condition's outcome; nullptr where the if fails.
const CachedBlock* BranchFor(const CachedStatement& st, bool holds) {
    if (!holds) return st.else_block.get();
    return st.then_fails ? nullptr : st.then_block.get();
}

}  // namespace

std::shared_ptr<const CachedBlock> Engine::MakeBlock(std::string_view text, int depth,
                                                     bool keep_rest) {
    auto block = std::make_shared<CachedBlock>();
    std::string split =
        text.find(kCrLf) == std::string_view::npos ? SplitStatements(text) : std::string(text);
    std::vector<std::string> split_parts = SplitParts(split, keep_rest);
    const bool cut = keep_rest && split_parts.size() == kMaxBlockStatements &&
                     split_parts.back().find(kCrLf) != std::string::npos;
    for (std::string& part : split_parts) {
        CachedStatement st;
        if (cut && &part == &split_parts.back()) {
            st.text = std::move(part);
            st.run_as = RunAs::Rest;
            block->push_back(std::move(st));
            break;
        }
        const bool is_if = StartsWithNoCase(part, "IF ");
        // Ifs nested deeper than a few levels are taken apart when they run, so a
        // hostile line cannot make parsing recurse without bound.
        const bool from_text = part.find('#') != std::string::npos || (is_if && depth > 8);
        st.text = std::move(part);
        if (from_text) {
            st.run_as = is_if ? RunAs::IfFromText : RunAs::FromText;
        } else if (is_if) {
            // The branch texts never change; only the condition's outcome does.
            st.run_as = RunAs::If;
            const IfParts parts = ParseIf(std::string_view(st.text).substr(2));
            st.condition = std::string(parts.condition);
            if (!st.condition.empty()) st.compiled_condition = values_.CompileCondition(st.condition);
            st.then_fails = parts.then_fails;
            if (!st.then_fails) st.then_block = MakeBlock(parts.then_part, depth + 1);
            st.else_block = MakeBlock(parts.else_part, depth + 1);
        } else {
            st.with_blank = st.text + ' ';
            st.entry = ClassifyStatement(st.with_blank);
            st.run_as = RunAsOf(st.entry);
            if (st.run_as == RunAs::Assign) {
                st.assign = values_.CompileAssign(st.with_blank);
            } else if (st.run_as != RunAs::Table) {
                st.location = MakeLocation(ArgumentOf(st.entry, st.with_blank));
            }
        }
        block->push_back(std::move(st));
    }
    return block;
}

const CachedBlock* Engine::LineBlock(std::size_t line) {
    std::shared_ptr<const CachedBlock>* kept = &line_blocks_[line];
    if (*kept) return kept->get();
    std::shared_ptr<const CachedBlock> block = MakeBlock(loading_.script.lines[line]);
    const std::size_t bytes = HeldBytes(*block);
    if (line_blocks_.Bytes() + bytes > kMaxLineBlockBytes) {
        line_blocks_.Reset(loading_.script.lines.size());
        kept = &line_blocks_[line];
    }
    line_blocks_.Count(bytes);
    *kept = std::move(block);
    return kept->get();
}

const CachedBlock* Engine::Branch(const CachedStatement& st,
                                  std::shared_ptr<const CachedBlock>& owner) {
    try {
        if (st.run_as == RunAs::IfFromText) {
            // Each level copies the rest of the line; past the limit the if fails.
            if (++state_.run.line_if_depth > kMaxIfNesting) return nullptr;
            owner = MakeBlock(ChooseBranch(std::string_view(st.text).substr(2)));
            return owner.get();
        }
        const bool holds = !st.condition.empty() && values_.RunCondition(*st.compiled_condition);
        return BranchFor(st, holds);
    } catch (const std::exception&) {
        return nullptr;  // the whole if is abandoned
    }
}

// The loop itself.

namespace {

// A run that goes on this long without waiting gives the frontend its turn.
constexpr std::int64_t kTurnNs = 20'000'000;
// The clock is read once in some statements: as many as keep the reads near this far
// apart, within these bounds, so fast statements seldom read it and slow ones often.
constexpr std::int64_t kClockReadNs = 250'000;
constexpr int kFirstStatementsPerRead = 32;
constexpr int kMaxStatementsPerRead = 128;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The run's turn: over once it has gone on for kTurnNs.
class TurnClock {
  public:
    TurnClock() : last_read_ns_(NowNs()), turn_due_ns_(last_read_ns_ + kTurnNs) {}
    // Called before each statement.
    bool TurnOver() { return --countdown_ <= 0 && ReadClock(); }

  private:
    bool ReadClock() {
        const std::int64_t now = NowNs();
        if (now >= turn_due_ns_) return true;
        if (now - last_read_ns_ < kClockReadNs / 2)
            statements_per_read_ = std::min(2 * statements_per_read_, kMaxStatementsPerRead);
        else if (now - last_read_ns_ > 2 * kClockReadNs)
            statements_per_read_ = std::max(statements_per_read_ / 2, 1);
        last_read_ns_ = now;
        countdown_ = statements_per_read_;
        return false;
    }

    std::int64_t last_read_ns_;
    const std::int64_t turn_due_ns_;
    int statements_per_read_ = kFirstStatementsPerRead;
    int countdown_ = kFirstStatementsPerRead;
};

// The block to run and the line it is of. What keeps it, the loop's `owner`, holds the block
// made for it or the one it belongs to, or is empty while it is a line's, which the kept
// lines hold; it stays apart so the rest of the cursor can stay in registers.
struct RunCursor {
    const CachedBlock* parts = nullptr;
    std::size_t owner_line = 0;
    std::size_t next = 0;  // the statement of `parts` that runs next
    // Since the last full fetch only assignments, ifs, gotos and label lines ran: the level,
    // its frames, its pending work and the HTML block are as that fetch left them, so the
    // next line can be taken at once when its block is kept.
    bool quiet = false;
};

void Engine::Run(std::string_view text, bool whole) {
    state_.run.token = ++state_.run.last_token;
    // Blocks are shared, so a newer run that reloads the quest leaves ours intact.
    std::shared_ptr<const CachedBlock> block;
    if (!text.empty()) block = MakeBlock(text, 0, whole);
    Loop(std::move(block), 0);
}

void Engine::Continue() {
    Resume(Awaited::Run::kPause);
    Resume(Awaited::Run::kSlice);
}

void Engine::Resume(Awaited::Run kind) {
    std::optional<Suspension>& suspended = state_.waits.suspended;
    if (!suspended || suspended->kind != kind || suspended->token != state_.run.token) return;
    Suspension s = std::move(*suspended);
    suspended.reset();
    state_.run.zero_after = std::move(s.zero_after);
    state_.run.level = s.level;
    Loop(std::move(s.block), s.next);
}

void Engine::Suspend(std::shared_ptr<const CachedBlock> block, std::size_t next) {
    Suspension s;
    s.kind = state_.waits.asked;
    s.ms = state_.waits.asked_ms;
    s.token = state_.run.token;
    s.level = state_.run.level;
    s.block = std::move(block);
    s.next = next;
    s.zero_after = std::move(state_.run.zero_after);
    state_.run.zero_after.clear();
    state_.waits.suspended = std::move(s);
    state_.waits.asked = Awaited::Run::kNone;
    ++state_.waits.count;
}

// A waiting run keeps its block.
[[gnu::always_inline]] inline Engine::BlockEnd Engine::SuspendAt(const RunCursor& at,
                                                                 const BlockOwner& owner,
                                                                 std::size_t next) {
    Suspend(owner ? std::shared_ptr<const CachedBlock>(owner, at.parts)
                  : std::shared_ptr<const CachedBlock>(line_blocks_[at.owner_line], at.parts),
            next);
    return BlockEnd::kSuspended;
}

void Engine::RunEnded() {
    std::vector<std::string> names = std::move(state_.run.zero_after);
    state_.run.zero_after.clear();
    ZeroVariables(names);
}

void Engine::Loop(std::shared_ptr<const CachedBlock> block, std::size_t next) {
    TurnClock clock;
    RunCursor at;
    at.parts = block.get();
    BlockOwner owner = std::move(block);
    at.next = next;
    // Each fetch keeps the frames to the level; a block handed in needs its frame too.
    Frame(state_.run.level);
    for (;;) {
        if (!at.parts && at.quiet) FetchKeptLine(at, owner);
        if (!at.parts) {
            const Fetched fetched = Fetch(at, owner);
            if (fetched == Fetched::kNothing) continue;
            if (fetched == Fetched::kRunEnded) {
                RunEnded();
                return;
            }
        }
        const BlockEnd end = RunBlock(at, owner, clock);
        if (end == BlockEnd::kSuspended) return;
        at.parts = nullptr;
        at.next = 0;
        if (end == BlockEnd::kLevelEnded) {
            at.quiet = false;
            if (state_.run.level > 1) {
                --state_.run.level;
                continue;
            }
            RunEnded();
            return;
        }
    }
}

[[gnu::always_inline]] inline void Engine::FetchKeptLine(RunCursor& at, BlockOwner& owner) {
    CallFrame& frame = state_.run.frames[static_cast<std::size_t>(state_.run.level)];
    const std::size_t index = static_cast<std::size_t>(frame.line);
    if (frame.line >= 0 && index < loading_.script.lines.size() &&
        (at.parts = line_blocks_.Find(index))) {
        ++frame.line;
        at.next = 0;
        state_.run.line_if_depth = 0;
        owner.reset();
        at.owner_line = index;
    }
}

// Pending work of this level first, then its next line.
[[gnu::always_inline]] inline Engine::Fetched Engine::Fetch(RunCursor& at, BlockOwner& owner) {
    at.next = 0;
    at.quiet = false;
    int& level = state_.run.level;
    CallStack& frames = state_.run.frames;
    // Levels above this one are finished: their frames go, and with them any work they had
    // pending.
    frames.resize(std::max<std::size_t>(static_cast<std::size_t>(level) + 1, 2));
    if (level == 0) frames.TakePending(1);
    CallFrame& frame = frames[static_cast<std::size_t>(level)];
    if (!frame.pending.empty()) {
        const std::string work = frames.TakePending(static_cast<std::size_t>(level));
        owner = MakeBlock(work);
        at.parts = owner.get();
        return Fetched::kBlock;
    }
    if (frame.line < 0 || static_cast<std::size_t>(frame.line) >= loading_.script.lines.size()) {
        if (level <= 1) return Fetched::kRunEnded;
        --level;
        return Fetched::kNothing;
    }
    const std::size_t index = static_cast<std::size_t>(frame.line++);
    if (state_.output.html_block) {
        TakeHtmlLine(loading_.script.lines[index]);
        return Fetched::kNothing;
    }
    state_.run.line_if_depth = 0;
    at.parts = line_blocks_.Find(index);
    if (!at.parts) {
        if (loading_.script.lines[index].empty()) return Fetched::kNothing;
        at.parts = LineBlock(index);
    }
    owner.reset();
    at.owner_line = index;
    at.quiet = true;
    return Fetched::kBlock;
}

// A line of an HTML block goes to the page, substituted.
void Engine::TakeHtmlLine(std::string_view line) {
    if (FindNoCase(line, "</html>") != std::string::npos) state_.output.html_block = false;
    std::string html;
    try {
        html = Substitute(std::string(line));
    } catch (const std::exception&) {
        html = std::string(line);
    }
    // Past the page's limit the lines go.
    if (html.size() <= kMaxHtmlBytes - state_.output.html_buffer.size())
        state_.output.html_buffer += html;
    else
        screen_.NoteCap(Screen::kCapPage);
}

// A block: its statements run in order. A run that goes on after a wait takes up its block
// where it stopped.
[[gnu::always_inline]] inline Engine::BlockEnd Engine::RunBlock(RunCursor& at, BlockOwner& owner,
                                                                TurnClock& clock) {
    const int level = state_.run.level;
    if (at.next == 0) {
        for (int i = 0; i < level; ++i) state_.run.frames[i].status = FrameStatus::Idle;
        state_.run.frames[level].status = FrameStatus::Running;
    }
    const CachedStatement* first = at.parts->data();
    const CachedStatement* last = first + at.parts->size();
    // `p` is the statement after the one running.
    for (const CachedStatement* p = first + at.next; p != last;) {
        if (clock.TurnOver()) {
            state_.waits.asked = Awaited::Run::kSlice;
            state_.waits.asked_ms = 0;
            return SuspendAt(at, owner, static_cast<std::size_t>(p - first));
        }
        const CachedStatement& part = *p++;
        if (part.run_as == RunAs::If || part.run_as == RunAs::IfFromText) {
            // The chosen branch runs as a new block at this level, whose statuses are set
            // already; a failed if goes on with the next line.
            bool holds;
            const CachedBlock* chosen =
                part.compiled_condition && QuickCondition(*part.compiled_condition, holds)
                    ? BranchFor(part, holds)
                    : Branch(part, owner);
            if (!chosen) return BlockEnd::kNextLine;
            at.parts = chosen;
        } else if (part.run_as == RunAs::Rest) {
            // Holds line breaks, so it is never split at "&".
            owner = MakeBlock(part.text, 0, true);
            at.parts = owner.get();
        } else {
            if (!Dispatch(part, at, p, last)) continue;
            if (state_.waits.asked != Awaited::Run::kNone) {
                // The statement waits: the rest of the block goes on after the answer.
                return SuspendAt(at, owner, static_cast<std::size_t>(p - first));
            }
            const int now = state_.run.level;
            if (now != level) {
                if (now > level && p != last) KeepPending(now, p, last);
                return BlockEnd::kNextLine;
            }
            const FrameStatus status = state_.run.frames[now].status;
            if (status == FrameStatus::Ended) return BlockEnd::kLevelEnded;
            if (status == FrameStatus::Jumped) return BlockEnd::kNextLine;
            continue;
        }
        first = at.parts->data();
        last = first + at.parts->size();
        p = first;
    }
    return BlockEnd::kNextLine;
}

[[gnu::always_inline]] inline bool Engine::Dispatch(const CachedStatement& part, RunCursor& at,
                                                    const CachedStatement* rest,
                                                    const CachedStatement* end) {
    // A statement that may wait, change the level or keep work pending knows the rest of its
    // block, and the next line needs a full fetch.
    auto keep_rest = [&] {
        at.quiet = false;
        running_rest_ = rest;
        running_end_ = end;
    };
    try {
        switch (part.run_as) {
            case RunAs::Assign:
                // Neither waits, nor changes a level or a status.
                values_.Assign(*part.assign);
                return false;
            case RunAs::Label:
                EnterLocation(*part.location);
                return false;
            case RunAs::Goto:
                state_.run.frames[state_.run.level].status = FrameStatus::Jumped;
                TransferControl(*part.location, false);
                break;
            case RunAs::Proc:
                keep_rest();
                TransferControl(*part.location, true);
                break;
            case RunAs::Table:
                keep_rest();
                Execute(part.entry, part.with_blank);
                break;
            default: {
                keep_rest();
                std::string statement = part.text;
                ReplaceFixedForms(statement);
                if (statement.find('#') != std::string::npos) {
                    try {
                        statement = Substitute(std::move(statement));
                    } catch (const std::exception&) {
                        statement = part.text;
                        ReplaceFixedForms(statement);
                    }
                }
                statement += ' ';
                Execute(ClassifyStatement(statement), statement);
                break;
            }
        }
    } catch (const QuestError&) {
    } catch (const std::bad_alloc&) {
        running_rest_ = nullptr;
        throw;
    } catch (const std::exception&) {
    }
    running_rest_ = nullptr;
    return true;
}

void Engine::KeepPending(int level, const CachedStatement* rest, const CachedStatement* end) {
    Frame(level);
    const auto caller = static_cast<std::size_t>(level - 1);
    for (const CachedStatement* k = rest; k != end; ++k) {
        if (!state_.run.frames[caller].pending.empty() || k != rest)
            state_.run.frames.AppendPending(caller, kCrLf);
        state_.run.frames.AppendPending(caller, k->text);
    }
}

std::string Engine::ChooseBranch(std::string_view text) {
    const IfParts parts = ParseIf(text);
    if (parts.condition.empty() || !EvalCondition(parts.condition))
        return std::string(parts.else_part);
    if (parts.then_fails) errors::InvalidCall();
    return std::string(parts.then_part);
}

std::string Engine::SplitStatements(std::string_view line) {
    const std::size_t first = StatementEnd(line);
    if (first == std::string_view::npos) return std::string(line);
    std::string out;
    StatementSplitter split(line);
    std::string_view statement;
    std::size_t offset = 0;
    while (split.Next(statement, offset)) {
        if (offset != 0) out += kCrLf;
        out.append(statement);
    }
    return out;
}

}  // namespace tavrin
