/*
 * Keeps three files per game in step with the session. Actions arrive through Taking and Taken and
 * screen changes through ScreenChanged; these paths meet in Follow, which decides whether a
 * question or a stop has to be written. walk_ doubles as the sign that a record is open, pending_
 * marks an action the session has not yet answered, and stop_due_ keeps one stop from being
 * written twice. The functions at the top build record names and recognise them again, which
 * pruning and resuming rely on.
 */
#include "player/records/game_record.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <vector>

#include "player/engine/session.h"
#include "player/records/json.h"
#include "player/records/record.h"
#include "player/records/transcript.h"

namespace tavrin::records {

namespace fs = std::filesystem;

namespace {

// Open pairs these by index with the text, walkthrough and JSON streams, so the order here and in
// its array must stay the same.
constexpr const char* kExtensions[] = {".txt", ".walk", ".json"};

// A '0' here stands for any digit; every other character must match itself.
constexpr std::string_view kShape = "0000-00-00 00-00-00";
constexpr std::size_t kStampSize = kShape.size();

// "YYYY-MM-DD HH-MM-SS", and a " (N)" a record begun in the same second adds.
bool IsStamp(std::string_view s) {
    if (s.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = s[i] >= '0' && s[i] <= '9';
        if (kShape[i] == '0' ? !digit : s[i] != kShape[i]) return false;
    }
    const std::string_view rest = s.substr(kShape.size());
    // At least one character must stand between the brackets: " (2)" has four characters and
    // passes, " ()" has three and does not.
    return rest.empty() || (rest.size() > 3 && rest.substr(0, 2) == " (" && rest.back() == ')');
}

}  // namespace

std::string RecordBaseName(const fs::path& quest, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return quest.stem().string() + " " + stamp;
}

std::vector<std::string> RecordsOf(const fs::path& folder, const fs::path& quest) {
    // The trailing blank keeps a quest "demo" from claiming the records of "demo2".
    const std::string prefix = quest.stem().string() + " ";
    // A set, because the three files of one record yield the same base name.
    std::set<std::string> bases;
    std::error_code ec;
    // A folder that is missing or cannot be read sets ec, so the loop is skipped and the list
    // comes back empty instead of an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        const std::string base = name.stem().string();
        if (base.compare(0, prefix.size(), prefix) != 0 || !IsStamp(base.substr(prefix.size())))
            continue;
        const std::string ext = name.extension().string();
        if (std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions))
            bases.insert(base);
    }
    // Stamps sort as the times they stand for; the records of one second by their number.
    const auto key = [&](const std::string& base) {
        const std::string_view rest = std::string_view(base).substr(prefix.size());
        // The 2 skips the " (" before the number, so " (12)" gives 12, and a record without a
        // suffix counts as 1. Compared as text, " (10)" would come before " (2)".
        const int n = rest.size() > kStampSize ? std::atoi(base.c_str() + prefix.size() + kStampSize + 2) : 1;
        return std::pair{rest.substr(0, kStampSize), n};
    };
    std::vector<std::string> sorted(bases.begin(), bases.end());
    std::sort(sorted.begin(), sorted.end(),
              [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return sorted;
}

void PruneRecords(const fs::path& folder, const fs::path& quest, std::size_t keep) {
    std::vector<std::string> oldest = RecordsOf(folder, quest);
    if (oldest.size() <= keep) return;
    // The list runs oldest first, so what stays after the cut is what gets deleted: 23 records
    // with keep 20 leave the first 3. The return above keeps this subtraction from wrapping below
    // zero.
    oldest.resize(oldest.size() - keep);
    std::error_code ec;
    for (const std::string& base : oldest) {
        for (const char* ext : kExtensions) fs::remove(folder / (base + ext), ec);
    }
}

GameRecorder::GameRecorder(Session& session, fs::path folder)
    : session_(session), folder_(std::move(folder)) {
    session_.AddScreenObserver(this);
}

GameRecorder::~GameRecorder() {
    End();
    session_.RemoveScreenObserver(this);
}

void GameRecorder::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) End();
}

void GameRecorder::GameStarting(const fs::path& quest) {
    End();
    if (!enabled_ || folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string name = RecordBaseName(quest, std::time(nullptr));
    base_ = folder_ / name;
    // Names taken within the same second are told apart by trying 2, 3 and so on until no such
    // ".walk" file exists.
    for (int n = 2; fs::exists(fs::path(base_).concat(".walk"), ec); ++n)
        base_ = folder_ / (name + " (" + std::to_string(n) + ")");
    if (!Open(std::ios::trunc)) return;
    const std::uint32_t seed = std::random_device{}();
    // The same seed goes to the session and into the header; a replay draws the same numbers only
    // while the two agree.
    session_.SeedRandom(seed);
    walk_->Write("# " + quest.string() + "\n" + WalkHeader(seed, session_.preferences()));
    // The first stop is due without any action before it.
    stop_due_ = true;
    announced_ = 0;
    told_caps_ = 0;
    // The new record's files exist by now, so it counts among those kept.
    PruneRecords(folder_, quest, kKeptRecords);
}

void GameRecorder::GameResumed(const fs::path& quest) {
    if (!walk_) return;
    // A copy, since End clears base_ and the name is still needed to delete the files.
    const std::string begun = base_.filename().string();
    std::vector<std::string> records = RecordsOf(folder_, quest);
    std::erase(records, begun);
    // With no earlier record to continue, the one just begun stays open.
    if (records.empty()) return;
    End();
    std::error_code ec;
    for (const char* ext : kExtensions) fs::remove(folder_ / (begun + ext), ec);
    base_ = folder_ / records.back();
    if (!Open(std::ios::app)) return;
    // The screen as it stands was recorded at the record's last stop.
    const Screen& screen = session_.screen();
    transcript_->Continued(screen);
    stop_due_ = false;
    // Marks the question on screen as already written, so that Follow does not repeat it in the
    // continued file.
    announced_ = screen.awaited().serial;
    told_caps_ = screen.caps();
}

bool GameRecorder::Open(std::ios::openmode mode) {
    std::ofstream* files[] = {&text_file_, &walk_file_, &json_file_};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        files[i]->open(fs::path(base_).concat(kExtensions[i]), std::ios::binary | mode);
        // On a failure End closes the streams opened so far and clears base_; walk_ stays null,
        // which turns the later calls into no-ops.
        if (files[i]->is_open()) continue;
        // A folder that cannot be written records nothing.
        End();
        return false;
    }
    transcript_ = std::make_unique<Transcript>(text_file_);
    walk_ = std::make_unique<WalkRecorder>(walk_file_);
    return true;
}

void GameRecorder::End() {
    pending_.reset();
    // Destroying the walkthrough writer puts out any line it still holds, so it must go before its
    // stream is closed.
    walk_.reset();
    transcript_.reset();
    for (std::ofstream* f : {&text_file_, &walk_file_, &json_file_}) {
        if (f->is_open()) f->close();
    }
    base_.clear();
}

void GameRecorder::Taking(const Action& action) {
    if (!walk_) return;
    // The text is made now, while the buttons or the dialog the action refers to are still on the
    // screen.
    pending_ = Pending{action, ActionText(session_.screen(), action)};
}

void GameRecorder::Taken(bool accepted) {
    if (!pending_) return;
    const Pending taken = std::move(*pending_);
    pending_.reset();
    if (accepted) {
        if (const std::optional<std::string> line = WalkLine(taken.action))
            walk_->Write(*line + '\n');
        transcript_->Action(taken.text);
        stop_due_ = true;
    }
    // Runs for a refused action too, as ScreenChanged held back whatever changed while the action
    // was pending.
    Follow();
}

void GameRecorder::Undone() {
    if (!walk_) return;
    walk_->Write("undo\n");
    transcript_->Action("[ход отменён]");
    stop_due_ = true;
    Follow();
}

void GameRecorder::OptionSwitched(const char* name, bool on) {
    if (!walk_) return;
    walk_->Write(std::string("option ") + name + (on ? "=on\n" : "=off\n"));
}

void GameRecorder::ScreenChanged(unsigned parts) {
    // During an action its stop waits until the action is known to be taken.
    if (pending_ || !(parts & screen_part::kAwaited)) return;
    Follow();
}

void GameRecorder::Follow() {
    if (!walk_) return;
    const Awaited& awaited = session_.screen().awaited();
    using R = Awaited::Run;
    // The serial tells one wait from the next, so a question still open at a second call is not
    // written again.
    if (awaited.run == R::kQuestion && awaited.serial != announced_) {
        announced_ = awaited.serial;
        const Question& q = awaited.question;
        // A save dialog gets no line of its own, but the stop below still carries its question.
        if (q.kind == Question::Kind::kInputBox) {
            json_file_ << JsonAsk(q.text, q.title);
        } else if (q.kind != Question::Kind::kSaveFile) {
            json_file_ << JsonMessage(q.text, q.style, q.title);
        }
    }
    // The game goes on by itself through a pause, a long run and a download.
    if (!stop_due_ || awaited.run == R::kPause || awaited.run == R::kSlice ||
        awaited.run == R::kDownload) {
        // stop_due_ stays set here, so the stop is written once the game really waits for the
        // player.
        json_file_.flush();
        return;
    }
    stop_due_ = false;
    // Keeps only bits not reported before in this game: told 001 and now 011 gives 010.
    const unsigned new_caps = session_.screen().caps() & ~told_caps_;
    told_caps_ |= new_caps;
    json_file_ << JsonStop(session_, new_caps, false);
    json_file_.flush();
    transcript_->Stop(session_.screen());
}

}  // namespace tavrin::records
