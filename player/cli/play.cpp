#include "player/cli/play.h"

#include <poll.h>

#include <random>

#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <ostream>
#include <thread>
#include <utility>

#include "player/engine/session.h"
#include "player/formats/network_include.h"
#include "player/records/actions.h"
#include "player/records/json.h"
#include "player/records/record.h"
#include "player/records/transcript.h"
#include "player/saves/autosaver.h"
#include "player/values/files.h"
#include "player/values/numbers.h"
#include "player/values/text.h"
#include "player/values/values.h"

namespace tavrin::cli {

namespace fs = std::filesystem;

using records::Action;
using records::ParseAction;

namespace {

// Windows-1251 text of the engine as UTF-8 with plain line ends.
std::string Utf8(std::string_view cp1251) {
    std::string s = Cp1251ToUtf8(cp1251);
    ReplaceAll(s, "\r\n", "\n");
    return s;
}

std::string_view TrimLine(std::string_view s) {
    while (!s.empty() &&
           (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The terminal's frontend: one loop that reads the walk or the user, answers what the game
// waits for and prints its screen.
class TerminalPlayer : public Media, public Notices, public ScreenObserver {
  public:
    TerminalPlayer(const PlayOptions& options, std::istream& in, std::ostream& out,
                   std::ostream& err)
        : options_(options),
          in_(in),
          out_(out),
          err_(err),
          session_(Port{*this, *this}, options.preferences, std::nullopt) {
        if (options.seed) session_.SeedRandom(*options.seed);
        if (options.decimal_separator) session_.SetDecimalSeparator(*options.decimal_separator);
        if (!options.autosave_folder.empty()) autosaver_.emplace(session_, options.autosave_folder);
        // The terminal has no menu to show the inventory with: it is always in view.
        session_.ShowInventoryPanel();
        session_.AddScreenObserver(this);
    }
    ~TerminalPlayer() override { session_.RemoveScreenObserver(this); }

    int Run() {
        if (session_.temp_folder().empty()) {
            err_ << "tavrin-cli: cannot create a temporary folder\n";
            return 2;
        }
        if (options_.record) {
            record_file_.open(*options_.record, std::ios::binary | std::ios::app);
            if (!record_file_) {
                err_ << "tavrin-cli: cannot write the walkthrough " << options_.record->string()
                     << "\n";
                return 2;
            }
            recorder_.emplace(record_file_);
        }
        if (options_.transcript) {
            transcript_file_.open(*options_.transcript, std::ios::binary | std::ios::trunc);
            if (!transcript_file_) {
                err_ << "tavrin-cli: cannot write the transcript "
                     << options_.transcript->string() << "\n";
                return 2;
            }
            transcript_.emplace(transcript_file_);
        }
        // A walk's first lines may set the random numbers and the options the quest starts
        // with; a recording starts with both, so that it replays the game exactly.
        std::optional<std::uint32_t> seed = options_.seed;
        if (options_.walk) ReadLeadingSettings(seed);
        if (!seed && recorder_) seed = std::random_device{}();
        if (seed) session_.SeedRandom(*seed);
        if (recorder_) recorder_->Write(records::WalkHeader(*seed, session_.preferences()));
        stop_due_ = true;
        if (!Timed([&] { return OpenQuest(options_.quest); })) return 2;
        while (!session_.has_quit()) {
            // A pause or a long run is no stop: the quest goes on by itself until it is
            // given an action.
            if (GoesOnByItself() || TakesAnAnswer()) continue;
            if (stop_due_) PrintStop();
            KeepGame();
            Action a;
            if (!NextAction(a)) {
                // At the end of a walk a question still open is answered as a closed dialog.
                if (!Asked()) break;
                AnswerByDefault();
                continue;
            }
            // Any other action closes the dialog first, as a walk given no answer expects.
            if (Asked() && !IsAnswer(a)) AnswerByDefault();
            Timed([&] {
                Perform(a);
                return true;
            });
        }
        if (!options_.json && !options_.walk) out_ << '\n';
        out_.flush();
        return 0;
    }

    // ---- questions
    // A message box shown now, answered from the queue, the user or OK; its button.
    int ShowMessage(std::string_view text, int style, std::string_view title) {
        AnnounceMessage(text, style, title);
        std::optional<int> answer = Take(message_answers_);
        if (!answer) answer = AsksTheUser() ? AskMessageButton(style) : msgbox::kPressedOk;
        RecordAnswer("msgbox " + std::to_string(*answer));
        return *answer;
    }

    // ---- notices
    void ShowError(std::string_view message) override {
        std::string line = Utf8(message);
        for (char& c : line) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        err_ << "tavrin-cli: " << line << '\n';
        err_.flush();
    }

    // ---- media: the terminal plays nothing; it names what would sound or show.
    void PlaySound(const fs::path& file) override { Note("звук", file); }
    bool PlayMusic(const fs::path& file) override {
        Note("музыка", file);
        return true;
    }

    void ScreenChanged(unsigned parts) override {
        if (parts & screen_part::kPictures) NotePictures();
    }

  private:
    bool AsksTheUser() const { return !options_.walk && !options_.json; }

    // Opens a quest; with an autosave folder its game goes on from where it was left.
    bool OpenQuest(const fs::path& quest) {
        if (!autosaver_) return session_.OpenQuest(quest);
        const Autosaver::Opened opened = autosaver_->OpenQuest(quest, true);
        if (!opened.message.empty()) err_ << "tavrin-cli: " << opened.message << '\n';
        if (opened.continued) {
            err_ << "tavrin-cli: игра продолжена с места выхода; действие \"new\" начинает её "
                    "сначала.\n";
        }
        err_.flush();
        return opened.ok;
    }

    // The game as it stands at a stop goes to its autosave.
    void KeepGame() {
        if (!autosaver_) return;
        const std::optional<PendingAutosave> pending = autosaver_->Take();
        if (!pending) return;
        if (const std::error_code ec = WriteAutosave(*pending); ec && !told_autosave_failed_) {
            told_autosave_failed_ = true;
            err_ << "tavrin-cli: cannot write the autosave " << pending->file.string() << ": "
                 << ec.message() << '\n';
        }
    }

    bool Asked() const {
        const Awaited::Run run = session_.screen().awaited().run;
        return run == Awaited::Run::kQuestion || run == Awaited::Run::kDownload;
    }
    static bool IsAnswer(const Action& a) {
        return a.kind == Action::Kind::kAnswer || a.kind == Action::Kind::kMsgBox ||
               a.kind == Action::Kind::kSaveFile;
    }

    void AnnounceMessage(std::string_view text, int style, std::string_view title) {
        if (options_.json) {
            out_ << records::JsonMessage(text, style, title);
            out_.flush();
        } else {
            ShowText();
            EndLine();
            out_ << "[" << Utf8(title) << "] " << Utf8(text) << '\n';
        }
    }

    // The question the game waits on is shown once; an answer queued ahead or typed by the
    // user answers it at once, and a download is made here. False when the question stays
    // open for the walk's next line.
    bool TakesAnAnswer() {
        const Awaited& a = session_.screen().awaited();
        if (a.run == Awaited::Run::kDownload) {
            Download(a.question.address);
            return true;
        }
        if (a.run != Awaited::Run::kQuestion) return false;
        const Question& q = a.question;
        if (announced_ != a.serial) {
            announced_ = a.serial;
            if (q.kind == Question::Kind::kInputBox) {
                if (options_.json) {
                    out_ << records::JsonAsk(q.text, q.title);
                    out_.flush();
                } else {
                    ShowText();
                    EndLine();
                    out_ << "[" << Utf8(q.title) << "] " << Utf8(q.text) << '\n';
                }
            } else if (q.kind != Question::Kind::kSaveFile) {
                AnnounceMessage(q.text, q.style, q.title);
            }
        }
        switch (q.kind) {
            case Question::Kind::kInputBox: {
                std::optional<std::string> answer = Take(text_answers_);
                if (!answer && !AsksTheUser()) return false;
                if (!answer) answer = Utf8ToCp1251(ReadAnswer("ответ> ").value_or(""));
                AnswerText(*answer);
                return true;
            }
            case Question::Kind::kSaveFile: {
                std::optional<fs::path> file = Take(save_files_);
                if (!file && !AsksTheUser()) return false;
                if (!file) {
                    EndLine();
                    const std::string name =
                        ReadAnswer("Сохранить игру в файл (пусто: отмена)> ").value_or("");
                    file = name.empty() ? fs::path() : Absolute(name);
                }
                AnswerSaveFile(*file);
                return true;
            }
            case Question::Kind::kMessage:
            case Question::Kind::kNetwork: {
                std::optional<int> answer = Take(message_answers_);
                if (!answer && !AsksTheUser()) return false;
                if (!answer) answer = AskMessageButton(q.style);
                AnswerMessage(*answer);
                return true;
            }
            case Question::Kind::kNone:
                break;
        }
        return false;
    }

    void AnswerText(const std::string& text) {
        RecordAnswer("answer " + Utf8(text));
        Timed([&] { return session_.AnswerText(text); });
    }
    void AnswerSaveFile(const fs::path& file) {
        // A cancelled save dialog has no walkthrough line: a walk cancels it anyway.
        if (!file.empty()) RecordAnswer("savefile " + file.string());
        Timed([&] { return session_.AnswerSaveFile(file); });
    }
    void AnswerMessage(int button) {
        RecordAnswer("msgbox " + std::to_string(button));
        Timed([&] { return session_.AnswerMessage(button); });
    }

    // A dialog left unanswered closes: OK, an empty text, no file.
    void AnswerByDefault() {
        stop_due_ = true;
        switch (session_.screen().awaited().question.kind) {
            case Question::Kind::kInputBox:
                AnswerText({});
                return;
            case Question::Kind::kSaveFile:
                AnswerSaveFile({});
                return;
            default:
                AnswerMessage(msgbox::kPressedOk);
                return;
        }
    }

    // The network include the user let fetch, downloaded here; its messages and its
    // question about the size are message boxes as the quest's own.
    void Download(const std::string& address) {
        class Ui : public formats::IncludeFetchUi {
          public:
            explicit Ui(TerminalPlayer& player) : player_(player) {}
            bool AskYesNo(const std::string& text, const std::string& title) override {
                return player_.ShowMessage(text, msgbox::kYesNo | msgbox::kQuestion, title) ==
                       msgbox::kPressedYes;
            }
            void ShowError(const std::string& text, const std::string& title) override {
                player_.ShowMessage(text, msgbox::kCritical, title);
            }
            std::string Caption() override { return caption_; }
            void SetCaption(const std::string& text) override { caption_ = text; }

          private:
            TerminalPlayer& player_;
            std::string caption_;
        } ui(*this);
        std::string text;
        Timed([&] {
            const std::unique_ptr<formats::IncludeHttp> http = formats::MakeCurlIncludeHttp();
            text = formats::DownloadNetworkInclude(address, ui, *http,
                                                   formats::AnyNetworkInterfaceUp);
            return session_.Downloaded(std::move(text));
        });
    }

    template <class T>
    static std::optional<T> Take(std::deque<T>& answers) {
        if (answers.empty()) return std::nullopt;
        T a = std::move(answers.front());
        answers.pop_front();
        return a;
    }

    static fs::path Absolute(const std::string& utf8) {
        std::error_code ec;
        fs::path p = fs::absolute(fs::path(utf8), ec);
        return ec ? fs::path(utf8) : p;
    }

    // Runs a verb of the session, counting the time it takes as the quest's.
    template <class F>
    auto Timed(F f) -> decltype(f()) {
        const auto start = std::chrono::steady_clock::now();
        auto result = f();
        quest_ms_ += std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
        return result;
    }

    // While the quest pauses or runs on, it goes on by itself: true when it was let go on,
    // false when the walk or the user acts now.
    bool GoesOnByItself() {
        const Awaited& a = session_.screen().awaited();
        const bool pause = a.run == Awaited::Run::kPause;
        if (!pause && a.run != Awaited::Run::kSlice) return false;
        const bool patience_over = quest_ms_ >= options_.patience_ms;
        // A walk, and a user while the quest computes, act once it has gone on long enough
        // since its last stop; a line typed ahead meanwhile waits for that stop.
        if (options_.walk || !pause) {
            if (patience_over) return false;
        } else {
            // During a pause a user may type at any time; the stop shows once patience is over.
            if (patience_over && stop_due_) PrintStop();
            if (!options_.json) ShowText();
            if (LineReady() || !SleepUnlessTyped(a.ms)) return false;
        }
        if (a.run == Awaited::Run::kPause) quest_ms_ += a.ms;
        Timed([&] {
            session_.Continue();
            return true;
        });
        return true;
    }

    // Sleeps ms milliseconds; false as soon as a line is typed.
    bool SleepUnlessTyped(std::int64_t ms) {
        while (ms > 0) {
            const std::int64_t slice = std::min<std::int64_t>(ms, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
            ms -= slice;
            if (LineReady()) return false;
        }
        return true;
    }

    void EndLine() {
        if (!at_line_start_) out_ << '\n';
        at_line_start_ = true;
    }

    void Write(const std::string& s) {
        if (s.empty()) return;
        out_ << s;
        at_line_start_ = s.back() == '\n';
    }

    // The visible pane on the terminal: what it adds, or all of it after a change.
    void ShowText() {
        std::optional<records::NewText::Part> part = new_text_.Take(session_.screen());
        if (!part) return;
        if (part->afresh) {
            EndLine();
            if (printed_screen_) out_ << kRule;
        }
        Write(part->text);
        printed_screen_ = true;
    }

    void Note(std::string_view what, const fs::path& file) {
        if (options_.json) return;
        EndLine();
        out_ << "[" << what << ": " << file.filename().string() << "]\n";
    }

    // Names a picture when one appears, once.
    void NotePictures() {
        const Pictures& p = session_.screen().pictures();
        NotePicture(1, p.main);
        for (int n = Pictures::kFirstOverlay; n <= Pictures::kLastOverlay; ++n) {
            const Overlay& o = p.overlay(n);
            NotePicture(n, o.shown ? o.file : std::nullopt);
        }
    }

    void NotePicture(int n, const std::optional<fs::path>& file) {
        std::optional<fs::path>& last = pictures_[n];
        if (last == file) return;
        last = file;
        if (!file) return;
        Note(n == 1 ? std::string("картинка") : "картинка " + std::to_string(n), *file);
    }

    std::string WaitingName() const {
        return std::string(records::WaitingName(session_.screen().awaited()));
    }

    // A line typed by the user is there to read without waiting.
    bool LineReady() {
        if (in_.rdbuf()->in_avail() > 0) return true;
        if (&in_ != &std::cin) return false;
        pollfd p{0, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
    }

    void PrintStop() {
        stop_due_ = false;
        // A bound the quest met is said once, on standard error and in the stop's JSON.
        new_caps_ = session_.screen().caps() & ~told_caps_;
        told_caps_ |= new_caps_;
        for (const Screen::Cap cap : {Screen::kCapPage, Screen::kCapButtons, Screen::kCapItems})
            if (new_caps_ & cap) err_ << "tavrin-cli: " << Screen::CapMessage(cap) << '\n';
        err_.flush();
        if (options_.json) {
            PrintJsonStop();
        } else {
            PrintScreen();
        }
        out_.flush();
        if (transcript_) transcript_->Stop(session_.screen());
    }

    void PrintJsonStop() { out_ << records::JsonStop(session_, new_caps_, options_.vars); }

    void PrintScreen() {
        const Screen& screen = session_.screen();
        ShowText();
        EndLine();
        out_ << '\n';
        for (const std::string& row : screen.buttons()) out_ << "  " << Cp1251ToUtf8(row) << '\n';
        const std::vector<std::string>& inventory = screen.inventory();
        if (screen.inventory_panel_visible() && inventory.size() > 1) {
            out_ << Cp1251ToUtf8(inventory.front()) << ":";
            for (std::size_t i = 1; i < inventory.size(); ++i) {
                out_ << (i > 1 ? ", " : " ") << Cp1251ToUtf8(inventory[i]);
            }
            out_ << '\n';
        }
        const std::string w = WaitingName();
        out_ << (w == "input" ? "ввод> " : w == "key" ? "клавиша (Enter)> " : "> ");
        if (w == "pause" || w == "running") stop_due_ = false;
        at_line_start_ = false;
    }

    // The next action, recorded when asked to; false when there are no more.
    bool NextAction(Action& action) {
        if (!ReadAction(action)) return false;
        if (recorder_) recorder_->Begin(action);
        if (transcript_ && !IsAnswer(action)) Transcribe(action);
        return true;
    }

    void RecordAnswer(const std::string& line) {
        const Action answer = ParseAction(line);
        if (recorder_) recorder_->Answer(answer);
        if (transcript_) Transcribe(answer);
    }

    void Transcribe(const Action& action) {
        const std::string text = records::ActionText(session_.screen(), action);
        if (!text.empty()) transcript_->Action(text);
    }

    // The seed and option lines before a walk's first action; that action is kept for
    // ReadAction.
    void ReadLeadingSettings(std::optional<std::uint32_t>& seed) {
        std::string raw;
        while (std::getline(in_, raw)) {
            const std::string_view line = TrimLine(raw);
            if (line.empty() || line.front() == '#') continue;
            const Action a = ParseAction(line);
            if (a.kind == Action::Kind::kSeed) {
                seed = a.seed;
            } else if (a.kind == Action::Kind::kOption) {
                SetOption(a);
            } else {
                next_line_ = raw;
                return;
            }
        }
    }

    void SetOption(const Action& a) {
        Preferences p = session_.preferences();
        p.*(SwitchNamed(a.text)->field) = a.on;
        session_.SetPreferences(p);
    }

    // A seed or option line: it takes effect at once, and is no action with a stop of its
    // own.
    bool Settle(const Action& a) {
        if (a.kind == Action::Kind::kSeed) {
            session_.SeedRandom(a.seed);
        } else if (a.kind == Action::Kind::kOption) {
            SetOption(a);
        } else {
            return false;
        }
        if (recorder_) recorder_->Write(*records::WalkLine(a) + '\n');
        return true;
    }

    bool GetLine(std::string& raw) {
        if (next_line_) {
            raw = std::move(*next_line_);
            next_line_.reset();
            return true;
        }
        return static_cast<bool>(std::getline(in_, raw));
    }

    bool ReadAction(Action& action) {
        std::string raw;
        quest_ms_ = 0;
        stop_due_ = true;  // whatever the action does, the screen is shown again
        for (;;) {
            if (!GetLine(raw)) {
                EndLine();
                return false;
            }
            const std::string_view line = TrimLine(raw);
            if (options_.walk) {
                if (line.empty() || line.front() == '#') continue;
                action = ParseAction(line);
                if (Settle(action)) continue;
                if (!options_.json) out_ << line << '\n';
                at_line_start_ = true;
                return true;
            }
            at_line_start_ = true;
            const std::string wait = WaitingName();
            if (line.empty()) {
                // Enter alone answers the waiting statement.
                if (wait == "key") {
                    action = ParseAction("key 13");
                    return true;
                }
                if (wait == "input") {
                    action = ParseAction("input");
                    return true;
                }
                out_ << "> ";
                at_line_start_ = false;
                out_.flush();
                continue;
            }
            action = ParseAction(line);
            if (Settle(action)) {
                out_ << "> ";
                at_line_start_ = false;
                out_.flush();
                continue;
            }
            // While a line is awaited (the button list is out of reach then), a number
            // or anything that is not an action is that line.
            if (wait == "input" &&
                (action.kind == Action::Kind::kInvalid || action.kind == Action::Kind::kChoose)) {
                action = Action{};
                action.kind = Action::Kind::kInput;
                action.text = std::string(line);
            }
            return true;
        }
    }

    // A line answering a dialog; nullopt at the end of input, which ends the game.
    std::optional<std::string> ReadAnswer(std::string_view prompt) {
        out_ << prompt;
        out_.flush();
        std::string line;
        if (!std::getline(in_, line)) {
            session_.Quit();
            return std::nullopt;
        }
        return std::string(TrimLine(line));
    }

    int AskMessageButton(int style) {
        const std::span<const msgbox::Button> buttons = msgbox::ButtonsOf(style);
        if (buttons.size() == 1) return buttons.front().pressed;
        std::string prompt = "(";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (i) prompt += ", ";
            prompt += std::to_string(buttons[i].pressed) + " " + std::string(buttons[i].caption);
        }
        prompt += ")> ";
        for (;;) {
            const std::optional<std::string> read = ReadAnswer(prompt);
            if (!read) return msgbox::ClosedAnswerOf(style);
            for (const msgbox::Button& b : buttons) {
                if (*read == std::to_string(b.pressed) ||
                    EqualsNoCase(Utf8ToCp1251(*read), W(b.caption))) {
                    return b.pressed;
                }
            }
        }
    }

    void Complain(const std::string& text) {
        EndLine();
        err_ << "tavrin-cli: " << text << '\n';
        err_.flush();
    }

    void Perform(const Action& a) {
        using K = Action::Kind;
        switch (a.kind) {
            case K::kChoose:
                if (!session_.ChooseButton(a.number))
                    Complain("no button row " + std::to_string(a.number));
                return;
            case K::kNew:
                if (!(autosaver_ ? autosaver_->NewGame() : session_.NewGame()))
                    Complain("no quest to start again");
                return;
            case K::kOpen:
                OpenQuest(Absolute(a.text));
                return;
            case K::kInput:
                // The input line starts with its ">" prompt.
                if (!session_.TypeInput(std::string(">").append(Utf8ToCp1251(a.text))))
                    Complain("the quest is not waiting for input");
                return;
            case K::kKey:
                session_.PressKey(a.number);  // no key wait: the key does nothing
                return;
            // An answer goes to the question open, or waits for the next one.
            case K::kAnswer:
                text_answers_.push_back(Utf8ToCp1251(a.text));
                return;
            case K::kMsgBox:
                message_answers_.push_back(a.number);
                return;
            case K::kSaveFile:
                save_files_.push_back(Absolute(a.text));
                return;
            case K::kLoad: {
                const fs::path file = Absolute(a.text);
                if (!FileExists(file)) {
                    Complain("no saved game " + a.text);
                    return;
                }
                session_.LoadGame(file);
                return;
            }
            case K::kUse:
                Use(Utf8ToCp1251(a.text));
                return;
            case K::kClick:
                session_.ClickPicture(a.number, a.x * kTwipsPerPixelAt96Dpi,
                                      a.y * kTwipsPerPixelAt96Dpi, a.button);
                return;
            case K::kSeed:
            case K::kOption:
                Settle(a);
                return;
            case K::kUndo:
                if (!session_.Undo()) Complain("nothing to undo");
                return;
            case K::kHelp:
                if (!options_.json) {
                    EndLine();
                    out_ << records::kActionsHelp;
                }
                return;
            case K::kInvalid:
                Complain(a.text);
                return;
        }
    }

    void Use(const std::string& text) {
        const std::optional<Session::ItemAction> split = session_.SplitItemAction(text);
        if (!split) {
            Complain("no inventory row " + Cp1251ToUtf8(text));
            return;
        }
        if (session_.Use(split->item, split->action) == Session::UseResult::kNotOffered) {
            const std::string action = split->action.empty() ? W("Осмотреть") : split->action;
            std::string complaint = "\"";
            complaint += Cp1251ToUtf8(action);
            complaint += "\" is not offered for ";
            complaint += Cp1251ToUtf8(split->item);
            Complain(complaint);
        }
    }

    const PlayOptions& options_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    std::ofstream record_file_;
    std::optional<records::WalkRecorder> recorder_;  // ends before its file
    std::ofstream transcript_file_;
    std::optional<records::Transcript> transcript_;
    std::optional<std::string> next_line_;  // read ahead of the walk's first action
    Session session_;
    std::optional<Autosaver> autosaver_;
    bool told_autosave_failed_ = false;
    // Answers given ahead for the next dialogs.
    std::deque<std::string> text_answers_;
    std::deque<int> message_answers_;
    std::deque<fs::path> save_files_;
    bool stop_due_ = false;  // an action (or the opening) has not had its stop printed
    unsigned told_caps_ = 0, new_caps_ = 0;  // the Screen::Cap bits said, and said at this stop
    std::uint64_t announced_ = 0;  // the wait whose question was last shown
    // The quest's time since the last action: its pauses, and how long its runs took.
    std::int64_t quest_ms_ = 0;
    std::map<int, std::optional<fs::path>> pictures_;
    static constexpr std::string_view kRule = "────────────────────────────────\n";
    records::NewText new_text_;  // what the terminal was not shown yet
    bool printed_screen_ = false;
    bool at_line_start_ = true;
};

}  // namespace

int Play(const PlayOptions& options, std::istream& actions, std::ostream& out, std::ostream& err) {
    TerminalPlayer player(options, actions, out, err);
    return player.Run();
}

}  // namespace tavrin::cli
