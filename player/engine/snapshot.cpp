// Snapshots of the whole game: taken between runs, put back exactly.
#include "player/engine/snapshot.h"

#include <fstream>

#include "engine.h"
#include "engine_internal.h"

namespace tavrin {

namespace fs = std::filesystem;

// Capacity is counted rather than length, since that is what the string keeps allocated.
std::size_t HeldBytes(const std::string& text) { return sizeof(std::string) + text.capacity(); }

std::size_t HeldBytes(const std::vector<ColourAt>& colours) {
    return sizeof(colours) + colours.capacity() * sizeof(ColourAt);
}

std::size_t HeldBytes(const std::vector<std::string>& texts) {
    std::size_t bytes = sizeof(texts) + texts.capacity() * sizeof(std::string);
    // Text of capacity 15 or less is taken to lie inside the string object, which sizeof has
    // counted. A vector with room for two strings, of capacities 15 and 40, adds 40 to the size of
    // the vector and its two elements.
    for (const std::string& t : texts) bytes += t.capacity() > 15 ? t.capacity() : 0;
    return bytes;
}

std::size_t HeldBytes(const Pictures& pictures) {
    std::size_t bytes = sizeof(Pictures);
    // An absent picture adds nothing beyond its place in Pictures.
    auto path = [&](const std::optional<fs::path>& p) {
        if (p) bytes += p->native().capacity();
    };
    path(pictures.main);
    path(pictures.background);
    for (const Overlay& o : pictures.overlays) path(o.file);
    if (pictures.frame) bytes += pictures.frame->capacity();
    return bytes;
}

std::size_t HeldBytes(const std::vector<SavedVariable>& variables) {
    std::size_t bytes = sizeof(variables) + variables.capacity() * sizeof(SavedVariable);
    for (const SavedVariable& v : variables) {
        if (v.name.capacity() > 15) bytes += v.name.capacity();
        // The type is tested before text() is read; a value that is not text is covered by the
        // size of SavedVariable.
        if (v.value.IsText() && v.value.text().capacity() > 15) bytes += v.value.text().capacity();
    }
    return bytes;
}

std::size_t HeldBytes(const std::vector<InvItem>& items) {
    std::size_t bytes = sizeof(items) + items.capacity() * sizeof(InvItem);
    for (const InvItem& item : items) bytes += item.name.capacity() > 15 ? item.name.capacity() : 0;
    return bytes;
}

std::size_t HeldBytes(const RunSnapshot& run) {
    // Works from lengths, not capacities, so this part is an estimate.
    std::size_t bytes = sizeof(RunSnapshot) + run.html_buffer.size() + run.key_variable.size() +
                        run.input_variable.size() + run.music_file.size();
    for (const FrameSnapshot& f : run.frames) bytes += sizeof(f) + f.pending.size();
    for (const ButtonSnapshot& b : run.buttons)
        bytes += sizeof(b) + b.target.size() + b.action.size() + b.text.size();
    // The statements' texts are counted, but not the block the suspended run shares with the
    // engine.
    if (run.suspended) {
        for (const std::string& s : run.suspended->statements) bytes += sizeof(s) + s.size();
        for (const std::string& s : run.suspended->zero_after) bytes += sizeof(s) + s.size();
    }
    if (run.question) {
        const QuestionSnapshot& q = *run.question;
        bytes += q.question.text.size() + q.question.title.size() + q.variable.size() +
                 q.label.size() + q.question.address.size();
    }
    return bytes;
}

namespace {

// The quest's lines and labels as one game holds them.
struct ScriptPart {
    // A snapshot holds this behind a pointer that does not show its type, and Snapshot and Restore
    // cast it back without a check, so nothing else may be stored there.
    QuestScript script;
    LabelTable labels;
};

// Tells one reading of a quest's lines from another.
const char* LinesIdentity(const QuestScript& script) {
    // An empty script has no first line to point at, so it is told apart by null.
    return script.lines.empty() ? nullptr : script.lines[0].data();
}

template <class T>
SharedPart<T> Share(T now, const SharedPart<T>* before) {
    // Compares contents, not addresses: equal values give the earlier pointer back and the new
    // copy is dropped. Both a missing snapshot and an empty part in it are allowed for.
    if (before && *before && **before == now) return *before;
    return std::make_shared<const T>(std::move(now));
}

}  // namespace

GameSnapshot Engine::Snapshot(const GameSnapshot* before) const {
    // Without `before` each part is built new. With it, a part that has not changed is shared,
    // which is possible because the parts are not modified once stored.
    GameSnapshot s;
    s.quest = script_.path;
    s.screen = screen_.Snapshot(before ? &before->screen : nullptr);

    // Variables, piece by piece: a piece that reads the same as before's is before's.
    const VariableStore& vars = values_.vars();
    const std::size_t count = vars.VarNames().size();
    constexpr std::size_t kPiece = GameSnapshot::kPieceVariables;
    for (std::size_t at = 0, i = 0; at < count; at += kPiece, ++i) {
        // The last piece takes what is left: if a piece held 100 variables, 250 of them would give
        // pieces of 100, 100 and 50.
        const std::size_t n = std::min(kPiece, count - at);
        // Pieces are matched by position and size. A last piece that has grown is built again, and
        // a removal that shifts later variables can make the pieces after it differ too.
        if (before && i < before->variables.size() && before->variables[i]->size() == n) {
            const std::vector<SavedVariable>& old = *before->variables[i];
            std::size_t k = 0;
            while (k < n && vars.Same(at + k, old[k])) ++k;
            // Reached with k == n only when no variable differed, as the loop above stops at the
            // first difference.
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

    // The run's state is copied in full each time and not compared with the earlier snapshot.
    auto run = std::make_shared<RunSnapshot>();
    run->level = state_.level;
    for (std::size_t i = 0; i < state_.frames.size(); ++i) {
        const CallFrame& f = state_.frames[i];
        // The status is stored as a byte; Restore turns it back into a FrameStatus.
        run->frames.push_back({f.line, f.pending, static_cast<std::uint8_t>(f.status)});
    }
    run->run_token = state_.run_token;
    run->html_block = state_.html_block;
    run->html_buffer = state_.html_buffer;
    run->key_wait = state_.key_wait;
    run->key_variable = state_.key_variable;
    run->input_wait = state_.input_wait;
    run->input_variable = state_.input_variable;
    run->style_dirty = state_.style_dirty;
    run->music_file = state_.music_file;
    run->music_playing = state_.music_playing;
    for (std::size_t i = 0; i < state_.buttons.size(); ++i) {
        const ButtonEntry& b = state_.buttons[i];
        run->buttons.push_back({b.target, b.action, b.text});
    }
    if (suspended_) {
        SuspendedRunSnapshot r;
        r.kind = suspended_->kind;
        r.ms = suspended_->ms;
        r.level = suspended_->level;
        r.zero_after = suspended_->zero_after;
        if (suspended_->block) {
            // Starts at `next`, since the statements before it have run: a block of five with next
            // at 2 gives three texts. The texts let Restore rebuild the rest of the run if the
            // block pointer is absent.
            for (std::size_t k = suspended_->next; k < suspended_->block->size(); ++k)
                r.statements.push_back((*suspended_->block)[k].text);
        }
        r.block = suspended_->block;
        r.next = suspended_->next;
        run->suspended = std::move(r);
    }
    if (question_) {
        // The downloading flag goes with the question, because a network include may have been
        // answered already and be waiting for its text.
        run->question = QuestionSnapshot{question_->question, question_->variable, question_->label,
                                         downloading_};
    }
    // Needed when a snapshot comes without its script part: Restore then learns from this whether
    // the label list was empty.
    run->labels_listed = !labels_.list.empty();
    s.run = std::move(run);

    // The lines and labels: the same reading of the quest with the same list is before's.
    if (before && before->script) {
        const auto* old = static_cast<const ScriptPart*>(before->script.get());
        if (LinesIdentity(old->script) == LinesIdentity(script_) &&
            old->script.path == script_.path && old->labels.list.size() == labels_.list.size()) {
            s.script = before->script;
            s.script_bytes = before->script_bytes;
        }
    }
    if (!s.script) {
        s.script = std::make_shared<const ScriptPart>(ScriptPart{script_, labels_});
        // The list and the index hold about three words a label.
        s.script_bytes = sizeof(ScriptPart) + 12 * labels_.list.size();
    }
    return s;
}

void Engine::Restore(const GameSnapshot& s) {
    // Nothing of the run that waits now goes on, and nothing it left to do is done.
    suspended_.reset();
    // The old waits are dropped first, so that a snapshot without a suspended run or a question
    // leaves none behind.
    question_.reset();
    downloading_ = false;
    wait_asked_ = Awaited::Run::kNone;
    zero_after_run_.clear();

    if (s.script) {
        const auto* part = static_cast<const ScriptPart*>(s.script.get());
        if (LinesIdentity(part->script) != LinesIdentity(script_) ||
            part->script.path != script_.path) {
            script_ = part->script;
            // Blocks kept per line belong to the old lines, so they are dropped and the table is
            // sized for the new ones.
            line_blocks_.Reset(script_.lines.size());
            values_.set_quest_path([&] {
                std::string folder = QuestTextFromPath(script_.folder);
                // The path always ends in one slash, and an empty folder becomes "/". The empty
                // test must come first, as back() needs a character.
                if (folder.empty() || folder.back() != '/') folder += '/';
                return folder;
            }());
        }
        labels_ = part->labels;
    } else if (s.run && !s.run->labels_listed) {
        // With no script part the lines of the open quest stay. The list is emptied to match the
        // snapshot, while the index remains so that labels can still be found.
        labels_.list.clear();
    }
    // Raised even if the labels come out the same, so that nothing remembered under the earlier
    // version is taken as current.
    ++labels_version_;

    VariableStore& vars = values_.vars();
    // Cleared first, or variables created since the snapshot would survive it.
    vars.Clear();
    for (const auto& piece : s.variables) {
        for (const SavedVariable& v : *piece) vars.SetVar(v.name, v.value);
    }
    // A missing inventory means an empty one, whereas a missing random state, below, leaves the
    // generator as it is.
    values_.inventory().Assign(s.inventory ? *s.inventory : std::vector<InvItem>{});
    if (s.random) values_.random().set_state(*s.random);

    const RunSnapshot run = s.run ? *s.run : RunSnapshot{};
    state_.level = run.level;
    // There are at least two frames, whatever the snapshot holds. With one saved, frame 0 is
    // filled from it and frame 1 stays a default CallFrame.
    state_.frames.assign(std::max<std::size_t>(run.frames.size(), 2), CallFrame{});
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        state_.frames[i].line = run.frames[i].line;
        // The mask keeps the number within 0 to 3 before the cast; a stored 6 would become 2.
        state_.frames[i].status = static_cast<FrameStatus>(run.frames[i].status & 3);
        state_.frames.AppendPending(i, run.frames[i].pending);
    }
    state_.run_token = run.run_token;
    // The counter never goes down: at 9 with a restored token of 5 it stays 9, and at 2 it rises
    // to 5, so it does not fall behind the restored run.
    token_counter_ = std::max(token_counter_, run.run_token);
    state_.html_block = run.html_block;
    state_.html_buffer = run.html_buffer;
    state_.key_wait = run.key_wait;
    state_.key_variable = run.key_variable;
    state_.input_wait = run.input_wait;
    state_.input_variable = run.input_variable;
    state_.style_dirty = run.style_dirty;
    state_.buttons.clear();
    // Makes the places that Set then fills by index.
    state_.buttons.Extend(run.buttons.size());
    for (std::size_t i = 0; i < run.buttons.size(); ++i) {
        const ButtonSnapshot& b = run.buttons[i];
        state_.buttons.Set(i, ButtonEntry{b.target, b.action, b.text});
    }
    if (run.suspended) {
        const SuspendedRunSnapshot& r = *run.suspended;
        Suspension sus;
        sus.kind = r.kind;
        sus.ms = r.ms;
        // Taken from the state, not the snapshot's suspension, so the run's token must be restored
        // above this point.
        sus.token = state_.run_token;
        sus.level = r.level;
        sus.zero_after = r.zero_after;
        if (r.block) {
            // With the block at hand the run goes on in it at `next`. Otherwise the remaining
            // statements are joined by line breaks into a new block; as the finished ones are not
            // in it, `next` is not set.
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
        suspended_ = std::move(sus);
    }
    if (run.question) {
        question_ = PendingQuestion{run.question->question, run.question->variable,
                                    run.question->label};
        downloading_ = run.question->downloading;
    }
    // A new wait for the frontends, though it waits for what an earlier one did.
    ++waits_;

    // The music plays as it did; sounds stop.
    port_.media.StopSound();
    if (run.music_playing && OptionOn(Option::Music)) {
        // The same file already playing is left to play on; starting it again would send it back
        // to the beginning. File names are compared without letter case.
        if (!state_.music_playing || !EqualsNoCase(state_.music_file, run.music_file))
            state_.music_playing = port_.media.PlayMusic(QuestFile(run.music_file));
    } else if (state_.music_playing) {
        StopMusic();
    }
    // Set after StopMusic and the comparison above, which still need the old name. The saved name
    // is kept even if the music does not play.
    state_.music_file = run.music_file;
    // True only when the snapshot had music and it really plays now: if PlayMusic failed, the
    // result is false.
    state_.music_playing = run.music_playing && state_.music_playing;

    screen_.Restore(s.screen);
    // The page is written afresh where this game keeps its pages.
    if (s.screen.html_page && !s.screen.html_page->empty() && !html_folder_.empty()) {
        const fs::path page = html_folder_ / "q.html";
        {
            // The inner block closes the stream, so the page is fully written before the screen is
            // told to show it.
            std::ofstream out(page, std::ios::binary | std::ios::trunc);
            out << *s.screen.html_page;
        }
        // The paths differ when the snapshot's page lay in another folder, as after a restart; the
        // screen is then pointed at the new file.
        if (page != screen_.html_file()) screen_.ShowHtmlPage(page, *s.screen.html_page);
    }
}

}  // namespace tavrin
