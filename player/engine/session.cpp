/*
 * Turns each action of a user or a frontend into one guarded run of the engine. Verb refuses to
 * start inside another verb or after Quit, gives up a run that throws QuestError, and publishes
 * the screen on the way out. StepVerb adds a snapshot taken beforehand, which enters the undo
 * history once the action has taken effect. The two flags busy_ and quit_ carry this state between
 * calls. Options and preferences mirror each other: SetPreferences derives options, and SetOptions
 * applies the differences and writes them back through FollowOptions.
 */
#include "player/engine/session.h"

#include "engine.h"
#include "player/prefs/settings.h"
#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

// Members are built in the order the class declares them, so options_ and screen_ exist before the
// engine is given them, and the engine is destroyed before the screen and the temporary folder it
// uses.
Session::Session(Port port, PlayerOptions options, std::string caption)
    : options_(std::move(options)),
      screen_(std::move(caption)),
      engine_(std::make_unique<Engine>(screen_, port, options_)),
      port_(port) {
    // Without a folder of its own the engine makes one when it first needs it.
    if (!temp_.path().empty()) engine_->set_html_folder(temp_.path());
    // The callback holds this session's address, which stays right because a Session cannot be
    // copied and owns the engine that keeps the callback.
    engine_->set_quest_settings_reader([this](const fs::path& file) { ReadQuestSettings(file); });
    FollowOptions();
}

Session::Session(Port port, const Preferences& preferences,
                 std::optional<ColourScheme> desktop_scheme, std::string caption)
    : Session(port, EngineOptions(preferences, desktop_scheme), std::move(caption)) {
    // The constructor called above has already filled the preferences from the options. They are
    // overwritten here because the options do not carry everything, the notepad for one, and
    // because FollowOptions does not record a desktop scheme while the "Dos" one is in use.
    preferences_ = preferences;
    desktop_scheme_ = desktop_scheme;
}

// Defined here, where Engine is a complete type: the header only declares it, and the unique_ptr
// needs the full type to delete it.
Session::~Session() = default;

void Session::AddScreenObserver(ScreenObserver* observer) { screen_.AddObserver(observer); }
void Session::RemoveScreenObserver(ScreenObserver* observer) { screen_.RemoveObserver(observer); }

// The caller gets `refused` in two cases, when the verb never started and when a QuestError ended
// it, so the value must read as "nothing done" for both.
template <class F>
auto Session::Verb(F&& f, decltype(f()) refused) {
    // A notice may call back while a verb runs; nothing starts then.
    if (quit_ || busy_) return refused;
    busy_ = true;
    // The destructor covers a normal return and an exception alike. It clears busy_ before
    // publishing, so busy_ does not refuse a verb that an observer starts in reply.
    struct Done {
        Session& s;
        ~Done() {
            s.busy_ = false;
            s.Publish();
        }
    } done{*this};
    try {
        return f();
    } catch (const QuestError&) {
        // A step the quest cannot take (a variable past its limits when a button is chosen,
        // say) is abandoned; the player goes on.
        return refused;
    }
}

template <class F>
auto Session::PlayVerb(F&& f, decltype(f()) refused) {
    if (engine_->asking()) return refused;
    return Verb(std::forward<F>(f), refused);
}

template <class F, class Took>
auto Session::StepVerb(bool play, bool can_act, F&& f, decltype(f()) refused, Took took) {
    // The refusals are tested before the snapshot, so a refused verb costs no copy of the game.
    // Verb tests two of them again for callers that come to it directly.
    if (quit_ || busy_ || (play && engine_->asking())) return refused;
    if (!can_act) return Verb(std::forward<F>(f), refused);
    // The last step is passed along so that parts of the game unchanged since then can be shared
    // with it instead of copied.
    GameSnapshot before = engine_->Snapshot(undo_.last());
    // Kept before the verb publishes, so that observers find it.
    return Verb(
        [&] {
            auto result = f();
            // A QuestError thrown by f skips this line, so an abandoned action adds no step.
            if (took(result)) undo_.Push(std::move(before));
            return result;
        },
        refused);
}

namespace {
// For verbs whose own result already says whether they acted.
constexpr auto kTrue = [](bool done) { return done; };
}  // namespace

// A failed opening leaves the old game running, so its steps must stay usable.
bool Session::StartedAfresh(bool opened) {
    if (opened) undo_.Clear();
    return opened;
}

bool Session::OpenQuest(const fs::path& quest) {
    return Verb([&] { return StartedAfresh(engine_->OpenQuest(quest)); }, false);
}

bool Session::NewGame() {
    if (engine_->script().path.empty()) return false;
    // A copy, because opening replaces the script this path belongs to while the path is still in
    // use.
    const fs::path quest = engine_->script().path;
    // Unlike OpenQuest this keeps a step, so a restart can be undone. It passes false for `play`,
    // so a waiting question does not block it.
    return StepVerb(false, true, [&] { return engine_->OpenQuest(quest); }, false, kTrue);
}

bool Session::LoadGame(const fs::path& saved) {
    return Verb([&] { return StartedAfresh(engine_->RestoreGame(saved)); }, false);
}

bool Session::ChooseButton(int row) {
    return StepVerb(
        true,
        row >= 1 && static_cast<std::size_t>(row) <= screen_.buttons().size(),
        [&] {
            // Tested again because StepVerb still runs this when can_act is false. The sign is
            // tested before the cast, since a negative row would become a huge size. With three
            // buttons, rows 1 to 3 pass and 0 and 4 are refused.
            if (row < 1 || static_cast<std::size_t>(row) > screen_.buttons().size()) return false;
            engine_->ChooseButton(row);
            return true;
        },
        false, kTrue);
}

std::string Session::ItemKey(int row) const { return engine_->ItemKey(row); }

std::vector<std::string> Session::Actions(int row) const {
    const std::string key = engine_->ItemKey(row);
    if (key.empty()) return {};
    return engine_->PrepareActions(key);
}

Session::UseResult Session::Use(std::string_view item, std::string_view action) {
    return StepVerb(
        true, true,
        [&] {
            const int rows = static_cast<int>(engine_->values().InvItems().size());
            // The bound is inclusive because row 0 is the heading and items start at 1: two items
            // give rows 0, 1 and 2. The first row whose key matches settles the result, and later
            // rows are not tried.
            for (int row = 0; row <= rows; ++row) {
                const std::string key = engine_->ItemKey(row);
                if (key.empty() || !EqualsNoCase(key, TrimBlanks(item))) continue;
                const std::string wanted = action.empty() ? W("Осмотреть") : std::string(action);
                for (const std::string& offered : engine_->PrepareActions(key)) {
                    if (EqualsNoCase(offered, wanted)) {
                        // The action runs under the spelling the engine offered, not the caller's,
                        // which may differ in letter case.
                        engine_->RunAction(key, offered);
                        return UseResult::kDone;
                    }
                }
                return UseResult::kNotOffered;
            }
            return UseResult::kNoItem;
        },
        UseResult::kNoItem, [](UseResult r) { return r == UseResult::kDone; });
}

std::optional<Session::ItemAction> Session::SplitItemAction(std::string_view text) const {
    text = TrimBlanks(text);
    const int rows = static_cast<int>(engine_->values().InvItems().size());
    std::size_t split = text.size();
    // Tries the whole text as a key, then cuts it at each blank from the right. For "red key use"
    // the keys tried are "red key use", "red key" and "red"; if the inventory holds "red key", the
    // action is "use".
    for (;;) {
        const std::string_view key = TrimBlanks(text.substr(0, split));
        for (int row = 0; row <= rows; ++row) {
            const std::string item = engine_->ItemKey(row);
            if (!item.empty() && EqualsNoCase(item, key))
                return ItemAction{item, std::string(TrimBlanks(text.substr(split)))};
        }
        // Stops an empty text here, before split - 1 would wrap round.
        if (split == 0) break;
        split = text.rfind(' ', split - 1);
        if (split == std::string_view::npos) break;
    }
    return std::nullopt;
}

void Session::ClickPicture(int n, double x_twips, double y_twips, int button) {
    // A quest without a label for clicks takes none.
    const bool taken = engine_->labels().Find(":image_click").has_value();
    // The engine hears of the click even without the label; what depends on `taken` is whether a
    // step is kept.
    StepVerb(
        true, taken,
        [&] {
            engine_->PictureClick(n, x_twips, y_twips, button);
            return taken;
        },
        false, kTrue);
}

bool Session::PressKey(int code) {
    return StepVerb(
        true, engine_->state().waits.key_wait,
        [&] {
            // Reached with no wait as well, since StepVerb runs the function without a snapshot
            // then; the false result becomes the caller's answer.
            if (!engine_->state().waits.key_wait) return false;
            engine_->KeyPressed(code);
            return true;
        },
        false, kTrue);
}

bool Session::TypeInput(std::string_view line) {
    return StepVerb(
        true, engine_->state().waits.input_wait,
        [&] {
            if (!engine_->state().waits.input_wait) return false;
            engine_->CompleteInput(line);
            return true;
        },
        false, kTrue);
}

bool Session::AnswerMessage(int button) {
    // The answer verbs pass false for `play`: the test for a waiting question, which holds back
    // other verbs, would refuse the answer itself.
    return StepVerb(false, engine_->asking(), [&] { return engine_->AnswerMessage(button); }, false,
                    kTrue);
}

bool Session::AnswerText(std::string_view text) {
    return StepVerb(false, engine_->asking(), [&] { return engine_->AnswerText(text); }, false,
                    kTrue);
}

bool Session::AnswerSaveFile(const fs::path& file) {
    return StepVerb(false, engine_->asking(), [&] { return engine_->AnswerSaveFile(file); }, false,
                    kTrue);
}

bool Session::AnswerNetwork(bool fetch) {
    return StepVerb(
        false, engine_->asking(),
        [&] {
            // Without this test a Yes or No meant for a network include would answer an ordinary
            // message box.
            if (engine_->awaited().question.kind != Question::Kind::kNetwork) return false;
            return engine_->AnswerMessage(fetch ? msgbox::kPressedYes : msgbox::kPressedNo);
        },
        false, kTrue);
}

bool Session::CanUndo() const {
    return !quit_ && !busy_ && !undo_.empty();
}

bool Session::Undo() {
    if (!CanUndo()) return false;
    return Verb(
        [&] {
            // Restored before the pop, because last() refers to the step that Pop removes. Plain
            // Verb is used, so an undo does not become a step.
            engine_->Restore(*undo_.last());
            undo_.Pop();
            return true;
        },
        false);
}

GameSnapshot Session::Snapshot() const { return engine_->Snapshot(undo_.last()); }

bool Session::Restore(const GameSnapshot& snapshot) {
    return Verb(
        [&] {
            engine_->Restore(snapshot);
            return true;
        },
        false);
}

bool Session::Downloaded(std::string text) {
    // Going on after a download is not a user's action, so no step is kept.
    return Verb([&] { return engine_->Downloaded(std::move(text)); }, false);
}

void Session::Continue() {
    Verb(
        [&] {
            engine_->Continue();
            // Verb needs a value to return, as its `refused` parameter takes the function's result
            // type, which cannot be void.
            return true;
        },
        false);
}

void Session::MusicEnded() {
    Verb(
        [&] {
            engine_->MusicEnded();
            return true;
        },
        false);
}

void Session::Publish() {
    // Set before the screen publishes, so observers learn of the wait together with the other
    // changes.
    screen_.SetAwaited(engine_->awaited());
    screen_.Publish();
}

void Session::Quit() {
    engine_->StopRun();
    // Set before publishing, so a verb that an observer calls in reply is already refused.
    quit_ = true;
    Publish();
}

void Session::SetPreferences(const Preferences& preferences) {
    // Stored even if the options come out the same, since a preference such as the notepad has no
    // option to change.
    preferences_ = preferences;
    const PlayerOptions options = EngineOptions(preferences_, desktop_scheme_);
    if (options != options_) SetOptions(options);
}

void Session::FollowOptions() {
    // A scheme other than the "Dos" one is the desktop's.
    preferences_.sounds = options_.sounds;
    preferences_.music = options_.music;
    preferences_.pictures = options_.pictures;
    preferences_.count_visits_by_name = options_.count_visits_by_name;
    preferences_.pinned_windows = options_.pinned_windows;
    preferences_.dos_scheme = options_.scheme == kDosScheme;
    // Under the "Dos" scheme the remembered desktop scheme is left alone, so it is still there
    // when the player switches back.
    if (!preferences_.dos_scheme) desktop_scheme_ = options_.scheme;
}

void Session::SetDesktopScheme(std::optional<ColourScheme> scheme) {
    desktop_scheme_ = scheme;
    SetPreferences(preferences_);
}

void Session::ReadQuestSettings(const fs::path& file) {
    // The file is read into a copy, so a failed read leaves the preferences as they were.
    Preferences after = preferences_;
    if (!ReadSettingsFile(file, after, nullptr)) return;
    // Put back before the comparison, so a file that changes nothing but the notepad causes no
    // notice.
    after.notepad = preferences_.notepad;
    if (after == preferences_) return;
    const Preferences before = preferences_;
    SetPreferences(after);
    // Told after the change, so the frontend finds the new values in preferences() and gets the
    // old ones as the argument.
    port_.notices.PreferencesChanged(before);
}

void Session::SetOptions(const PlayerOptions& options) {
    if (quit_) return;
    const PlayerOptions before = options_;
    options_ = options;
    FollowOptions();
    try {
        // Each effect depends on a change from `before`, so setting the same options again does
        // not stop or redraw anything.
        if (before.sounds && !options.sounds) port_.media.StopSound();
        if (before.music && !options.music) engine_->StopMusic();
        if (!before.pictures && options.pictures) engine_->ApplyStyles();
        if (before.pictures && !options.pictures) engine_->HidePictures();
        if (options.scheme && before.scheme != options.scheme) {
            // Recolouring replaces the old text colour by the new one, so it needs an earlier
            // scheme; the panels and variables take the new colours either way.
            if (before.scheme) screen_.Recolour(before.scheme->text, options.scheme->text);
            engine_->ApplyColours();
        }
    } catch (const QuestError&) {
    }
    // Changed from a notice during a run (a quest's own settings file, read as the quest
    // opens), the run takes the new options from here on and publishes them when it returns.
    if (!busy_) Publish();
}

bool Session::quest_loaded() const { return engine_->script().loaded; }
const fs::path& Session::quest_path() const { return engine_->script().path; }
const fs::path& Session::quest_folder() const { return engine_->script().folder; }
const ValueContext& Session::values() const { return engine_->values(); }
void Session::SeedRandom(std::uint32_t seed) { engine_->values().random().Seed(seed); }
void Session::SetDecimalSeparator(char separator) {
    engine_->values().set_decimal_separator(separator);
}

}  // namespace tavrin
