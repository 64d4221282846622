/*
 * Moves a session's game to its autosave file and back. Take pairs a snapshot with the stamp of
 * the quest as it was opened; OpenQuest compares that stamp with the saved one before it restores
 * anything. AutosaveWriter passes work through a single slot, waiting_, guarded by mutex_: wake_
 * rouses the thread, and idle_ tells waiting callers that the slot was emptied or a write ended.
 */
#include "player/saves/autosaver.h"

#include "player/saves/game_parts.h"
#include "player/values/files.h"
#include "player/values/values.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

fs::path FullPath(const fs::path& quest) {
    // The result is hashed into the autosave's name and compared with the path stored in it, so
    // both saving and opening must come through here. Dots are resolved by text alone: /a/b/../q
    // becomes /a/q, and links are not followed.
    std::error_code ec;
    fs::path full = fs::absolute(quest, ec);
    return ec ? quest : full.lexically_normal();
}

}  // namespace

bool IsAutosaveStop(const Awaited& awaited) {
    switch (awaited.run) {
        case Awaited::Run::kNone:
        case Awaited::Run::kKey:
        case Awaited::Run::kInput:
        case Awaited::Run::kQuestion:
            return true;
        default:
            return false;
    }
}

std::string EncodePending(const PendingAutosave& pending) {
    Autosave save = pending.header;
    // The parts are serialized here and not in Take, which leaves that work to the thread that
    // writes.
    save.parts = GameParts(pending.game);
    return EncodeAutosave(save);
}

std::error_code WriteAutosave(const PendingAutosave& pending) {
    std::error_code ec;
    fs::create_directories(pending.file.parent_path(), ec);
    if (ec) return ec;
    return WriteFileDurably(pending.file, EncodePending(pending));
}

Autosaver::Autosaver(Session& session, fs::path folder) : session_(session), folder_(std::move(folder)) {}

fs::path Autosaver::FileOf(const fs::path& quest) const { return AutosaveFile(folder_, FullPath(quest)); }

std::optional<PendingAutosave> Autosaver::Take() {
    if (folder_.empty() || !session_.quest_loaded() || session_.has_quit()) return std::nullopt;
    const fs::path quest = FullPath(session_.quest_path());
    // The quest is read again only for another path or after a failed stamp. If its file changes
    // during play, the save keeps the old stamp, and the next opening sees the difference.
    if (quest != stamped_ || !stamp_) {
        stamped_ = quest;
        stamp_ = StampQuest(quest);
    }
    if (!stamp_) return std::nullopt;
    PendingAutosave pending;
    pending.file = AutosaveFile(folder_, quest);
    pending.header.quest = quest;
    pending.header.stamp = *stamp_;
    pending.game = session_.Snapshot();
    return pending;
}

Autosaver::Opened Autosaver::OpenQuest(const fs::path& quest, bool resume) {
    Opened out;
    const fs::path full = FullPath(quest);
    if (folder_.empty()) {
        out.ok = session_.OpenQuest(quest);
        return out;
    }
    // Stamped before it opens: the game that follows is played on the quest as it is now.
    stamped_ = full;
    stamp_ = StampQuest(full);
    out.ok = session_.OpenQuest(quest);
    if (!out.ok || !resume) return out;

    const fs::path file = AutosaveFile(folder_, full);
    std::error_code ec;
    // No autosave is the ordinary first opening, so no message is given.
    if (!fs::exists(fs::symlink_status(file, ec))) return out;
    const std::optional<std::string> bytes = ReadWholeFile(file, kMaxAutosaveBytes);
    const std::optional<Autosave> save = bytes ? DecodeAutosave(*bytes) : std::nullopt;
    // A quest with the same bytes is the same quest, whenever it was last written.
    const bool same_quest = stamp_ && save && save->stamp.size == stamp_->size &&
                            save->stamp.hash == stamp_->hash;
    std::optional<GameSnapshot> game;
    // This reason stands for a file that cannot be read or decoded, a stored path other than this
    // one, malformed parts and a refused restore.
    std::string why = "Сохранённое место выхода не прочитано";
    // A changed quest is told apart before the parts are decoded, so its message wins even if they
    // are malformed too.
    if (save && save->quest == full && !same_quest) {
        why = "Квест изменился после выхода из игры";
    } else if (save && save->quest == full && (game = GameOfParts(*save))) {
        if (session_.Restore(*game)) {
            out.continued = true;
            return out;
        }
        // A game put back halfway is no game to go on with: the quest starts again.
        session_.OpenQuest(quest);
    }
    const fs::path aside = SetAutosaveAside(file);
    out.message = why + ", игра начата сначала. " +
                  (aside.empty() ? std::string("Файл ") + file.string() + " не удалось отложить."
                                 : std::string("Прежний файл отложен: ") + aside.string());
    return out;
}

bool Autosaver::NewGame() {
    if (!session_.quest_loaded()) return false;
    if (!folder_.empty()) SetAutosaveAside(AutosaveFile(folder_, FullPath(session_.quest_path())));
    return session_.NewGame();
}

// ---------------------------------------------------------------- the writer thread

AutosaveWriter::AutosaveWriter() : thread_([this] { Work(); }) {}

AutosaveWriter::~AutosaveWriter() {
    {
        std::unique_lock lock(mutex_);
        // Set under the lock, or the thread could test its condition, miss the change and sleep
        // through the notification.
        stopping_ = true;
    }
    wake_.notify_one();
    // Work tests waiting_ before it returns, so a save still in the slot is written before the
    // join ends.
    thread_.join();
}

void AutosaveWriter::Post(PendingAutosave pending) {
    {
        std::unique_lock lock(mutex_);
        // Only the newest of a file matters; another file's waiting one is written first.
        if (waiting_ && waiting_->file != pending.file) {
            // The wait gives up the mutex, so the thread can empty the slot; the caller is held
            // until then, not until that write ends.
            idle_.wait(lock, [this] { return !waiting_; });
        }
        // A waiting save of the same file is replaced: of three posts made during one long write,
        // just the third is written next.
        waiting_ = std::move(pending);
    }
    wake_.notify_one();
}

void AutosaveWriter::Drain() {
    std::unique_lock lock(mutex_);
    // Both are tested because the slot is already empty while its save is being written.
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
}

std::error_code AutosaveWriter::last_error() const {
    std::unique_lock lock(mutex_);
    return last_error_;
}

void AutosaveWriter::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping, and all is written
        PendingAutosave pending = std::move(*waiting_);
        waiting_.reset();
        writing_ = true;
        idle_.notify_all();  // a post for another file may go on
        // The disk write runs without the mutex, so Post and last_error need not wait for it.
        lock.unlock();
        const std::error_code ec = WriteAutosave(pending);
        lock.lock();
        writing_ = false;
        // Set after each write, so a success clears an earlier error.
        last_error_ = ec;
        idle_.notify_all();
    }
}

}  // namespace tavrin
