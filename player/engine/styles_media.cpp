// Styles, pictures, music and sounds.
#include "engine.h"

#include "engine_internal.h"
#include "player/values/files.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

// Carries the quest's style and picture variables over to the screen: window size first, then
// colours, then pictures. With the Pictures option off it returns before the picture state is
// opened for editing.
void Engine::ApplyStyles() {
    auto as_int32 = [this](std::string_view name) -> std::optional<std::int32_t> {
        try {
            const QuestValue v = AsNumber(values_.GetVar(name));
            return RoundToInt32(v.number());
        } catch (const QuestError&) {
            // A value that raises a QuestError counts as not given, so one bad style variable does
            // not stop the others.
            return std::nullopt;
        }
    };
    if (!OptionOn(Option::PinnedWindows)) {
        const auto h = as_int32("Style_FormMinimumHeight");
        const auto w = as_int32("Style_FormWidth");
        // One non-zero size is enough to ask, and the other goes as 0 if unreadable: height 600
        // with a bad width asks for (600, 0).
        if ((h && *h != 0) || (w && *w != 0)) screen_.AskWindowSize(h.value_or(0), w.value_or(0));
    }
    const auto fore = as_int32("Style_TextColor");
    const auto back = as_int32("Style_BackColor");
    if (fore && back) screen_.SetPanelColours(*fore, *back);
    if (!OptionOn(Option::Pictures)) return;
    Pictures& pictures = screen_.EditPictures();
    // Set before the main picture is looked at, so the background is updated even when there is no
    // main picture.
    pictures.background = QuestFile(values_.TextOf(values_.GetVar(kBackgroundPicture)));
    std::string main = values_.TextOf(values_.GetVar(kMainPicture));
    // No main picture closes the window, but the overlays and the caption keep their last values.
    if (main.empty() || main == "0") {
        pictures.main.reset();
        pictures.window_shown = false;
        return;
    }
    main = values_.CompleteImageName(main);
    const fs::path main_file = QuestFile(main);
    // Tested on the completed name; a missing file is treated like an unset picture.
    if (!FileExists(main_file)) {
        pictures.main.reset();
        pictures.window_shown = false;
        return;
    }
    pictures.main = main_file;
    for (int n = Pictures::kFirstOverlay; n <= Pictures::kLastOverlay; ++n) {
        const std::string n_text = std::to_string(n);
        const std::string q = values_.TextOf(values_.GetVar(std::string(kMainPicture) + n_text));
        Overlay& overlay = pictures.overlay(n);
        if (q.empty() || q == "0") {
            // Overlays after the first unset number stay as they were.
            overlay = Overlay{};
            break;
        }
        auto coord = [this](const std::string& name) {
            try {
                return static_cast<float>(AsNumber(values_.GetVar(name)).number());
            } catch (const QuestError&) {
                // An unreadable coordinate becomes 0, so the overlay is still shown.
                return 0.0f;
            }
        };
        overlay.file = QuestFile(TrimBlanks(values_.CompleteImageName(q)));
        overlay.shown = true;
        overlay.left = coord("image" + n_text + "left");
        overlay.top = coord("image" + n_text + "top");
    }
    const QuestValue& caption = values_.GetVar("image_caption");
    // Only a zero means no caption, as a number or as numeric text. The text "0" removes it, while
    // "Forest" is not a number and is shown.
    const bool has_caption =
        caption.IsText() ? !(IsNumberText(caption.text()) && NumberOfText(caption.text()) == 0)
                         : caption.number() != 0;
    if (has_caption) {
        pictures.frame = values_.TextOf(caption);
    } else {
        pictures.frame.reset();
    }
    pictures.window_shown = true;
}

void Engine::ClearPictures() {
    Pictures& pictures = screen_.EditPictures();
    pictures.main.reset();
    for (Overlay& overlay : pictures.overlays) overlay = Overlay{};
    pictures.window_shown = false;
    pictures.background.reset();
}

// Unlike ClearPictures, this leaves the overlays in place.
void Engine::HidePictures() {
    Pictures& pictures = screen_.EditPictures();
    pictures.main.reset();
    pictures.window_shown = false;
    pictures.background.reset();
}

// The scheme's colours are also written to the quest's variables, so a later ApplyStyles reads the
// same ones unless the quest has changed them.
void Engine::ApplyColours() {
    if (!options_.scheme) return;
    values_.SetVar("Style_TextColor", QuestValue::Int32(options_.scheme->text));
    values_.SetVar("Style_BackColor", QuestValue::Int32(options_.scheme->back));
    screen_.SetPanelColours(options_.scheme->text, options_.scheme->back);
}

// Brings the player in line with the `music` variable. With the option off it does nothing, not
// even stop what plays.
void Engine::MusicUpdate() {
    if (!OptionOn(Option::Music)) return;
    std::string m = values_.TextOf(values_.GetVar("music"));
    if (m == "0") {
        StopMusic();
        return;
    }
    // "theme" becomes "theme.mid"; a name with a dot anywhere is kept. This must precede the
    // comparison, because music_file holds the completed name.
    if (m.find('.') == std::string::npos) m = std::string(TrimBlanks(m + ".mid"));
    // Leaves a tune that is already playing alone, so repeated updates do not restart it.
    if (state_.media.music_playing && EqualsNoCase(m, state_.media.music_file)) return;
    state_.media.music_file = m;
    // If the start reports false, the flag stays false and the next update tries the same file
    // again.
    state_.media.music_playing = port_.media.PlayMusic(QuestFile(m));
}

void Engine::StopMusic() {
    port_.media.StopMusic();
    state_.media.music_playing = false;
}

// The flag must be cleared first: otherwise MusicUpdate would take the same file as still playing
// and return, and the tune would not repeat.
void Engine::MusicEnded() {
    state_.media.music_playing = false;
    MusicUpdate();
}

// The name "0" stops the sound. Nothing records what was played, so the same name is sent to the
// player again each time.
void Engine::Play(std::string_view a) {
    if (!OptionOn(Option::Sounds)) return;
    std::string name(TrimBlanks(a));
    if (name == "0") {
        port_.media.StopSound();
        return;
    }
    if (name.find('.') == std::string::npos) name = std::string(TrimBlanks(name + ".wav"));
    port_.media.PlaySound(QuestFile(name));
}

void Engine::InvVisible(std::string_view a) {
    screen_.SetInventoryPanelVisible(IsTrue(a));
}

}  // namespace tavrin
