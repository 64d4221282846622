// The player's core bound to the page: a session, its port and a view of its screen as
// plain JavaScript objects. Texts cross as UTF-8; the core's are Windows-1251.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/engine/port.h"
#include "player/engine/screen.h"
#include "player/engine/session.h"
#include "player/formats/network_include.h"
#include "player/prefs/preferences.h"
#include "player/saves/autosave.h"
#include "player/saves/game_parts.h"
#include "player/values/msgbox.h"
#include "player/values/text.h"

namespace tavrin::web {

namespace fs = std::filesystem;
using emscripten::val;

// The window's caption before a quest changes it.
constexpr char kPlayerCaption[] = "Tavrin 1.27 beta 2";
// The page's own colours, the first scheme: black on white.
constexpr ColourScheme kPageScheme{0, 0xFFFFFF};
// Pixels of the page count as on a 96-dpi screen.
constexpr double kTwipsPerPixel = kTwipsPerPixelAt96Dpi;

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

val PathValue(const std::optional<fs::path>& path) {
    return path ? val(path->string()) : val::null();
}

// A question the game waits on as the page shows it: its texts, and a message box's buttons
// from the one table with the answers of its default button and of closing it.
val QuestionValue(const Question& q) {
    val out = val::object();
    out.set("kind", std::string(KindName(q.kind)));
    out.set("text", Utf8(q.text));
    out.set("title", Utf8(q.title));
    out.set("address", q.address);
    val buttons = val::array();
    for (const msgbox::Button& b : msgbox::ButtonsOf(q.style)) {
        val button = val::object();
        button.set("pressed", b.pressed);
        button.set("caption", std::string(b.caption));
        buttons.call<void>("push", button);
    }
    out.set("buttons", buttons);
    out.set("defaultButton", static_cast<double>(msgbox::DefaultButtonOf(q.style)));
    out.set("closed", msgbox::ClosedAnswerOf(q.style));
    return out;
}

// The page answers the game's questions through the session's verbs once the user has;
// saved games go to the page's own folder, which the page keeps.
class Player : public Media, public Notices, public ScreenObserver {
  public:
    Player() : session_(Port{*this, *this}, Preferences{}, kPageScheme, kPlayerCaption) {
        session_.AddScreenObserver(this);
        session_.ShowInventoryPanel();
    }
    ~Player() override { session_.RemoveScreenObserver(this); }

    // ---- verbs
    bool OpenQuest(const std::string& path) { return session_.OpenQuest(path); }
    bool NewGame() { return session_.NewGame(); }
    bool LoadGame(const std::string& path) { return session_.LoadGame(path); }
    bool ChooseButton(int row) { return session_.ChooseButton(row); }
    bool Undo() { return session_.Undo(); }
    bool CanUndo() const { return session_.CanUndo(); }
    int Use(const std::string& item, const std::string& action) {
        return static_cast<int>(session_.Use(Utf8ToCp1251(item), Utf8ToCp1251(action)));
    }
    std::string ItemKey(int row) const { return Utf8(session_.ItemKey(row)); }
    val Actions(int row) const {
        val out = val::array();
        for (const std::string& a : session_.Actions(row)) out.call<void>("push", Utf8(a));
        return out;
    }
    void ClickPicture(int n, double x, double y, int button) {
        session_.ClickPicture(n, x * kTwipsPerPixel, y * kTwipsPerPixel, button);
    }
    bool PressKey(int code) { return session_.PressKey(code); }
    bool TypeInput(const std::string& line) { return session_.TypeInput(Utf8ToCp1251(line)); }
    void Continue() { session_.Continue(); }
    bool AnswerMessage(int button) { return session_.AnswerMessage(button); }
    bool AnswerText(const std::string& text) { return session_.AnswerText(Utf8ToCp1251(text)); }
    // The network include's question is a message box too: Yes lets the include be fetched.
    bool AnswerNetwork(int button) { return session_.AnswerNetwork(button == msgbox::kPressedYes); }
    // The include's bytes as the server sent them (a Uint8Array); none when its fetch failed.
    bool Downloaded(const std::string& bytes) { return session_.Downloaded(bytes); }
    static double IncludeSizeLimit() { return static_cast<double>(formats::kIncludeSizeLimit); }
    // A message box's button captions by its style, for the page's own messages.
    static val MessageCaptions(int style) {
        val out = val::array();
        for (const msgbox::Button& b : msgbox::ButtonsOf(style)) out.call<void>("push", std::string(b.caption));
        return out;
    }
    // The file for the saved game, empty when the dialog was cancelled; the file the game was
    // saved in, empty when none.
    std::string AnswerSaveFile(const std::string& file) {
        if (file.empty()) {
            session_.AnswerSaveFile({});
            return {};
        }
        const fs::path chosen = file;
        std::error_code ec;
        fs::create_directories(chosen.parent_path(), ec);
        // A save that fails leaves an older file as it was.
        const fs::path saved = SavedGameFile(chosen);
        const auto before = fs::last_write_time(saved, ec);
        const bool existed = !ec;
        if (!session_.AnswerSaveFile(chosen)) return {};
        const auto after = fs::last_write_time(saved, ec);
        return !ec && (!existed || after != before) ? saved.string() : std::string();
    }
    void MusicEnded() { session_.MusicEnded(); }

    // The game as it stands, as an autosave's bytes (a Uint8Array) the page keeps; null when
    // no quest is open.
    val Autosave() const {
        if (!session_.quest_loaded()) return val::null();
        const std::optional<QuestStamp> stamp = StampQuest(session_.quest_path());
        if (!stamp) return val::null();
        tavrin::Autosave save{session_.quest_path(), *stamp, GameParts(session_.Snapshot())};
        const std::string bytes = EncodeAutosave(save);
        return val::global("Uint8Array")
            .new_(emscripten::typed_memory_view(bytes.size(),
                                                reinterpret_cast<const std::uint8_t*>(bytes.data())));
    }
    // Continues a game the page kept, over the quest opened afresh. The quest's folder differs
    // between visits, so only its bytes must match; false when they do not or the bytes are
    // no game.
    bool Resume(const std::string& bytes) {
        if (!session_.quest_loaded()) return false;
        std::optional<tavrin::Autosave> save = DecodeAutosave(bytes);
        const std::optional<QuestStamp> stamp = StampQuest(session_.quest_path());
        if (!save || !stamp || save->stamp.size != stamp->size || save->stamp.hash != stamp->hash) return false;
        save->quest = session_.quest_path();
        const std::optional<GameSnapshot> game = GameOfParts(*save);
        return game && session_.Restore(*game);
    }
    // The preferences' switches by name, as the menus name them.
    val Switches() const {
        val out = val::object();
        for (const Switch& sw : tavrin::Switches()) out.set(sw.name, session_.preferences().*sw.field);
        return out;
    }
    bool SetSwitch(const std::string& name, bool on) {
        const Switch* sw = SwitchNamed(name);
        if (!sw) return false;
        Preferences p = session_.preferences();
        p.*(sw->field) = on;
        session_.SetPreferences(p);
        return true;
    }
    std::string QuestPath() const { return session_.quest_loaded() ? session_.quest_path().string() : ""; }

    // The parts changed since the last call (screen_part bits).
    unsigned TakeChanges() { return std::exchange(changes_, 0u); }
    // What the port heard since the last call: questions, sounds, music, errors.
    val TakeEvents() { return std::exchange(events_, val::array()); }

    // The visible output from position `from` on (as Screen counts), run by run.
    val Output(double from) const {
        val runs = val::array();
        session_.screen().ForEachVisibleRun(static_cast<std::size_t>(from),
                                            [&runs](std::string_view text, std::int32_t colour) {
                                                val run = val::object();
                                                run.set("text", Utf8(text));
                                                run.set("colour", colour);
                                                runs.call<void>("push", run);
                                            });
        return runs;
    }

    // Everything the page renders but the output's text.
    val Snapshot() const {
        const Screen& s = session_.screen();
        val out = val::object();
        out.set("clears", static_cast<double>(s.clears()));
        out.set("recolours", static_cast<double>(s.recolours()));
        out.set("dropped", static_cast<double>(s.dropped()));
        out.set("visibleEnd", static_cast<double>(s.visible_end()));
        out.set("buttons", Texts(s.buttons()));
        out.set("inventory", Texts(s.inventory()));
        out.set("inventoryPanel", s.inventory_panel_visible());
        out.set("caption", Utf8(s.caption()));
        out.set("htmlMode", s.html_mode());
        out.set("htmlPage", Utf8(s.html_page()));
        out.set("htmlPages", static_cast<double>(s.html_pages()));
        out.set("fore", s.fore_colour() ? val(*s.fore_colour()) : val::null());
        out.set("back", s.back_colour() ? val(*s.back_colour()) : val::null());
        out.set("askedWidth", s.asked_width());
        out.set("askedHeight", s.asked_height());
        out.set("sizeAsks", static_cast<double>(s.size_asks()));
        out.set("gameMenus", s.game_menus());

        const Pictures& p = s.pictures();
        val pictures = val::object();
        pictures.set("main", PathValue(p.main));
        pictures.set("frame", p.frame ? val(Utf8(*p.frame)) : val::null());
        pictures.set("shown", p.window_shown);
        pictures.set("background", PathValue(p.background));
        val overlays = val::array();
        for (const Overlay& o : p.overlays) {
            if (!o.file || !o.shown) {
                overlays.call<void>("push", val::null());
                continue;
            }
            val overlay = val::object();
            overlay.set("file", o.file->string());
            overlay.set("left", o.left / kTwipsPerPixel);
            overlay.set("top", o.top / kTwipsPerPixel);
            overlays.call<void>("push", overlay);
        }
        pictures.set("overlays", overlays);
        out.set("pictures", pictures);

        const Awaited& a = s.awaited();
        static constexpr const char* kRuns[] = {"none", "pause", "slice",   "key",
                                                "input", "question", "download"};
        val awaited = val::object();
        awaited.set("run", std::string(kRuns[static_cast<int>(a.run)]));
        awaited.set("ms", static_cast<double>(a.ms));
        awaited.set("serial", static_cast<double>(a.serial));
        awaited.set("inputLine", a.input_line);
        awaited.set("keysToGame", a.keys_to_game);
        awaited.set("question", QuestionValue(a.question));
        out.set("awaited", awaited);
        return out;
    }

    // ---- Media
    void PlaySound(const fs::path& file) override { Event("sound").set("file", file.string()); }
    void StopSound() override { Event("stopSound"); }
    // MIDI has no player in a page: it counts as not playing, and the page says so.
    bool PlayMusic(const fs::path& file) override {
        Event("music").set("file", file.string());
        std::string ext = file.extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return ext != ".mid" && ext != ".midi";
    }
    void StopMusic() override { Event("stopMusic"); }

    // ---- Notices
    void GameReset() override { Event("reset"); }
    void ShowError(std::string_view message) override { Event("error").set("text", Utf8(message)); }

    // ---- ScreenObserver
    void ScreenChanged(unsigned parts) override { changes_ |= parts; }

  private:
    static val Texts(const std::vector<std::string>& texts) {
        val out = val::array();
        for (const std::string& t : texts) out.call<void>("push", Utf8(t));
        return out;
    }
    val& Event(const char* type) {
        pending_ = val::object();
        pending_.set("type", std::string(type));
        events_.call<void>("push", pending_);
        return pending_;
    }

    Session session_;
    unsigned changes_ = 0;
    val events_ = val::array();
    val pending_ = val::null();
};

EMSCRIPTEN_BINDINGS(tavrin_player) {
    emscripten::class_<Player>("Player")
        .constructor<>()
        .function("openQuest", &Player::OpenQuest)
        .function("newGame", &Player::NewGame)
        .function("loadGame", &Player::LoadGame)
        .function("chooseButton", &Player::ChooseButton)
        .function("undo", &Player::Undo)
        .function("canUndo", &Player::CanUndo)
        .function("use", &Player::Use)
        .function("itemKey", &Player::ItemKey)
        .function("actions", &Player::Actions)
        .function("clickPicture", &Player::ClickPicture)
        .function("pressKey", &Player::PressKey)
        .function("typeInput", &Player::TypeInput)
        .function("continue", &Player::Continue)
        .function("answerMessage", &Player::AnswerMessage)
        .function("answerText", &Player::AnswerText)
        .function("answerSaveFile", &Player::AnswerSaveFile)
        .function("answerNetwork", &Player::AnswerNetwork)
        .function("downloaded", &Player::Downloaded)
        .class_function("includeSizeLimit", &Player::IncludeSizeLimit)
        .class_function("messageCaptions", &Player::MessageCaptions)
        .function("musicEnded", &Player::MusicEnded)
        .function("autosave", &Player::Autosave)
        .function("resume", &Player::Resume)
        .function("switches", &Player::Switches)
        .function("setSwitch", &Player::SetSwitch)
        .function("questPath", &Player::QuestPath)
        .function("takeChanges", &Player::TakeChanges)
        .function("takeEvents", &Player::TakeEvents)
        .function("output", &Player::Output)
        .function("snapshot", &Player::Snapshot);
}

}  // namespace tavrin::web
