// Snapshots of the whole game: taken between runs, put back exactly.
#include "player/engine/snapshot.h"

#include <fstream>

#include "engine.h"
#include "engine_internal.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {
// What the heap gives for one block besides the bytes asked for.
constexpr std::size_t kBlockOverhead = 16;

// The heap bytes of a text held outside its string.
std::size_t Outside(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 + kBlockOverhead : 0;
}
}  // namespace

std::size_t HeldBytes(const std::string& text) { return sizeof(std::string) + Outside(text); }

std::size_t HeldBytes(const std::vector<ColourAt>& colours) {
    return sizeof(colours) + colours.capacity() * sizeof(ColourAt) + kBlockOverhead;
}

std::size_t HeldBytes(const std::vector<std::string>& texts) {
    std::size_t bytes = sizeof(texts) + texts.capacity() * sizeof(std::string) + kBlockOverhead;
    for (const std::string& t : texts) bytes += Outside(t);
    return bytes;
}

std::size_t HeldBytes(const Pictures& pictures) {
    std::size_t bytes = sizeof(Pictures) + kBlockOverhead;
    auto path = [&](const std::optional<fs::path>& p) {
        if (p) bytes += Outside(p->native());
    };
    path(pictures.main);
    path(pictures.background);
    for (const Overlay& o : pictures.overlays) path(o.file);
    if (pictures.frame) bytes += Outside(*pictures.frame);
    return bytes;
}

std::size_t HeldBytes(const std::vector<SavedVariable>& variables) {
    std::size_t bytes =
        sizeof(variables) + variables.capacity() * sizeof(SavedVariable) + kBlockOverhead;
    for (const SavedVariable& v : variables) bytes += Outside(v.name) + Outside(v.value.text());
    return bytes;
}

std::size_t HeldBytes(const std::vector<InvItem>& items) {
    std::size_t bytes = sizeof(items) + items.capacity() * sizeof(InvItem) + kBlockOverhead;
    for (const InvItem& item : items) bytes += Outside(item.name);
    return bytes;
}

std::size_t HeldBytes(const RunSnapshot& run) {
    std::size_t bytes = sizeof(RunSnapshot) + Outside(run.html_buffer) + Outside(run.key_variable) +
                        Outside(run.input_variable) + Outside(run.music_file) +
                        run.frames.capacity() * sizeof(FrameSnapshot) +
                        run.buttons.capacity() * sizeof(ButtonSnapshot) + 2 * kBlockOverhead;
    for (const FrameSnapshot& f : run.frames) bytes += Outside(f.pending);
    for (const ButtonSnapshot& b : run.buttons)
        bytes += Outside(b.target) + Outside(b.action) + Outside(b.text);
    if (run.suspended) {
        bytes += HeldBytes(run.suspended->statements) + HeldBytes(run.suspended->zero_after);
    }
    if (run.question) {
        const QuestionSnapshot& q = *run.question;
        bytes += Outside(q.question.text) + Outside(q.question.title) + Outside(q.variable) +
                 Outside(q.label) + Outside(q.question.address);
    }
    return bytes;
}

std::size_t GameSnapshot::OwnBytes() const {
    const auto pointers = [](const auto& v) {
        return v.capacity() * sizeof(v[0]) + kBlockOverhead;
    };
    return sizeof(GameSnapshot) + Outside(quest.native()) + Outside(screen.html_file.native()) +
           Outside(screen.caption) + pointers(screen.text) + pointers(screen.colours) +
           pointers(variables);
}

namespace {

// The quest's lines and labels as one game holds them.
struct ScriptPart {
    QuestScript script;
    LabelTable labels;
};

// Tells one reading of a quest's lines from another.
const char* LinesIdentity(const QuestScript& script) {
    return script.lines.empty() ? nullptr : script.lines[0].data();
}

template <class T>
SharedPart<T> Share(T now, const SharedPart<T>* before) {
    if (before && *before && **before == now) return *before;
    return std::make_shared<const T>(std::move(now));
}

}  // namespace

GameSnapshot Engine::Snapshot(const GameSnapshot* before) const {
    GameSnapshot s;
    s.quest = loading_.script.path;
    s.screen = screen_.Snapshot(before ? &before->screen : nullptr);

    // Variables, piece by piece: a piece that reads the same as before's is before's.
    const VariableStore& vars = values_.vars();
    const std::size_t count = vars.VarNames().size();
    constexpr std::size_t kPiece = GameSnapshot::kPieceVariables;
    for (std::size_t at = 0, i = 0; at < count; at += kPiece, ++i) {
        const std::size_t n = std::min(kPiece, count - at);
        if (before && i < before->variables.size() && before->variables[i]->size() == n) {
            const std::vector<SavedVariable>& old = *before->variables[i];
            std::size_t k = 0;
            while (k < n && vars.Same(at + k, old[k])) ++k;
            if (k == n) {
                s.variables.push_back(before->variables[i]);
                continue;
            }
        }
        auto piece = std::make_shared<std::vector<SavedVariable>>();
        piece->reserve(n);
        for (std::size_t k = 0; k < n; ++k) piece->push_back(vars.Saved(at + k));
        s.variables.push_back(std::move(piece));
    }
    s.inventory = Share(values_.inventory().Items(), before ? &before->inventory : nullptr);
    s.random = Share(values_.random().state(), before ? &before->random : nullptr);

    auto run = std::make_shared<RunSnapshot>();
    run->level = state_.run.level;
    for (std::size_t i = 0; i < state_.run.frames.size(); ++i) {
        const CallFrame& f = state_.run.frames[i];
        run->frames.push_back({f.line, f.pending, static_cast<std::uint8_t>(f.status)});
    }
    run->run_token = state_.run.token;
    run->html_block = state_.output.html_block;
    run->html_buffer = state_.output.html_buffer;
    run->key_wait = state_.waits.key_wait;
    run->key_variable = state_.waits.key_variable;
    run->input_wait = state_.waits.input_wait;
    run->input_variable = state_.waits.input_variable;
    run->style_dirty = state_.media.style_dirty;
    run->music_file = state_.media.music_file;
    run->music_playing = state_.media.music_playing;
    for (std::size_t i = 0; i < state_.output.buttons.size(); ++i) {
        const ButtonEntry& b = state_.output.buttons[i];
        run->buttons.push_back({b.target, b.action, b.text});
    }
    if (const std::optional<Suspension>& sus = state_.waits.suspended) {
        SuspendedRunSnapshot r;
        r.kind = sus->kind;
        r.ms = sus->ms;
        r.level = sus->level;
        r.zero_after = sus->zero_after;
        if (sus->block) {
            for (std::size_t k = sus->next; k < sus->block->size(); ++k)
                r.statements.push_back((*sus->block)[k].text);
        }
        r.block = sus->block;
        r.next = sus->next;
        run->suspended = std::move(r);
    }
    if (const std::optional<PendingQuestion>& q = state_.waits.question)
        run->question = QuestionSnapshot{q->question, q->variable, q->label, state_.waits.downloading};
    run->labels_listed = !loading_.labels.list.empty();
    s.run = std::move(run);

    // The lines and labels: the same reading of the quest with the same list is before's.
    if (before && before->script) {
        const auto* old = static_cast<const ScriptPart*>(before->script.get());
        if (LinesIdentity(old->script) == LinesIdentity(loading_.script) &&
            old->script.path == loading_.script.path &&
            old->labels.list.size() == loading_.labels.list.size()) {
            s.script = before->script;
            s.script_bytes = before->script_bytes;
        }
    }
    if (!s.script) {
        s.script = std::make_shared<const ScriptPart>(ScriptPart{loading_.script, loading_.labels});
        // The list and the index hold about three words a label.
        s.script_bytes = sizeof(ScriptPart) + 12 * loading_.labels.list.size();
    }
    return s;
}

void Engine::Restore(const GameSnapshot& s) {
    // Nothing of the run that waits now goes on, and nothing it left to do is done.
    state_.waits.suspended.reset();
    state_.waits.question.reset();
    state_.waits.downloading = false;
    state_.waits.asked = Awaited::Run::kNone;
    state_.run.zero_after.clear();

    if (s.script) {
        const auto* part = static_cast<const ScriptPart*>(s.script.get());
        if (LinesIdentity(part->script) != LinesIdentity(loading_.script) ||
            part->script.path != loading_.script.path) {
            loading_.script = part->script;
            line_blocks_.Reset(loading_.script.lines.size());
            values_.set_quest_path([&] {
                std::string folder = QuestTextFromPath(loading_.script.folder);
                if (folder.empty() || folder.back() != '/') folder += '/';
                return folder;
            }());
        }
        loading_.labels = part->labels;
    } else if (s.run && !s.run->labels_listed) {
        loading_.labels.list.clear();
    }
    ++loading_.labels_version;

    VariableStore& vars = values_.vars();
    vars.Clear();
    for (const auto& piece : s.variables) {
        for (const SavedVariable& v : *piece) vars.SetVar(v.name, v.value);
    }
    values_.inventory().Assign(s.inventory ? *s.inventory : std::vector<InvItem>{});
    if (s.random) values_.random().set_state(*s.random);

    const RunSnapshot run = s.run ? *s.run : RunSnapshot{};
    state_.run.level = run.level;
    state_.run.frames.assign(std::max<std::size_t>(run.frames.size(), 2), CallFrame{});
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        state_.run.frames[i].line = run.frames[i].line;
        state_.run.frames[i].status = static_cast<FrameStatus>(run.frames[i].status & 3);
        state_.run.frames.AppendPending(i, run.frames[i].pending);
    }
    state_.run.token = run.run_token;
    state_.run.last_token = std::max(state_.run.last_token, run.run_token);
    state_.output.html_block = run.html_block;
    state_.output.html_buffer = run.html_buffer;
    state_.waits.key_wait = run.key_wait;
    state_.waits.key_variable = run.key_variable;
    state_.waits.input_wait = run.input_wait;
    state_.waits.input_variable = run.input_variable;
    state_.media.style_dirty = run.style_dirty;
    state_.output.buttons.clear();
    state_.output.buttons.Extend(run.buttons.size());
    for (std::size_t i = 0; i < run.buttons.size(); ++i) {
        const ButtonSnapshot& b = run.buttons[i];
        state_.output.buttons.Set(i, ButtonEntry{b.target, b.action, b.text});
    }
    if (run.suspended) {
        const SuspendedRunSnapshot& r = *run.suspended;
        Suspension sus;
        sus.kind = r.kind;
        sus.ms = r.ms;
        sus.token = state_.run.token;
        sus.level = r.level;
        sus.zero_after = r.zero_after;
        if (r.block) {
            sus.block = std::static_pointer_cast<const CachedBlock>(r.block);
            sus.next = r.next;
        } else if (!r.statements.empty()) {
            std::string text;
            for (const std::string& st : r.statements) {
                if (!text.empty()) text += kCrLf;
                text += st;
            }
            sus.block = MakeBlock(text, 0, true);
        }
        state_.waits.suspended = std::move(sus);
    }
    if (run.question) {
        state_.waits.question =
            PendingQuestion{run.question->question, run.question->variable, run.question->label};
        state_.waits.downloading = run.question->downloading;
    }
    // A new wait for the frontends, though it waits for what an earlier one did.
    ++state_.waits.count;

    // The music plays as it did; sounds stop.
    port_.media.StopSound();
    if (run.music_playing && OptionOn(Option::Music)) {
        if (!state_.media.music_playing || !EqualsNoCase(state_.media.music_file, run.music_file))
            state_.media.music_playing = port_.media.PlayMusic(QuestFile(run.music_file));
    } else if (state_.media.music_playing) {
        StopMusic();
    }
    state_.media.music_file = run.music_file;
    state_.media.music_playing = run.music_playing && state_.media.music_playing;

    screen_.Restore(s.screen);
    // The page is written afresh where this game keeps its pages.
    if (s.screen.html_page && !s.screen.html_page->empty() && !html_folder_.folder.empty()) {
        const fs::path page = html_folder_.folder / "q.html";
        {
            std::ofstream out(page, std::ios::binary | std::ios::trunc);
            out << *s.screen.html_page;
        }
        if (page != screen_.html_file()) screen_.ShowHtmlPage(page, *s.screen.html_page);
    }
}

}  // namespace tavrin
