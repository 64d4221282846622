// Styles, pictures, music and sounds.
#include "player/engine/engine.h"

#include "player/engine/engine_internal.h"
#include "player/values/files.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

void Engine::ApplyStyles() {
    auto as_int32 = [this](std::string_view name) -> std::optional<std::int32_t> {
        try {
            const QuestValue v = AsNumber(values_.GetVar(name));
            return RoundToInt32(v.number());
        } catch (const QuestError&) {
            return std::nullopt;
        }
    };
    if (!OptionOn(Option::PinnedWindows)) {
        const auto h = as_int32("Style_FormMinimumHeight");
        const auto w = as_int32("Style_FormWidth");
        if ((h && *h != 0) || (w && *w != 0)) view_.SetWindowSize(h.value_or(0), w.value_or(0));
    }
    const auto fore = as_int32("Style_TextColor");
    const auto back = as_int32("Style_BackColor");
    if (fore && back) view_.SetPanelColours(*fore, *back);
    if (!OptionOn(Option::Pictures)) return;
    view_.SetWindowPicture(QuestFile(values_.TextOf(values_.GetVar("style_formpicture"))));
    std::string main = values_.TextOf(values_.GetVar("Image"));
    if (main.empty() || main == "0") {
        view_.SetMainPicture(std::nullopt);
        view_.HidePictureWindow();
        return;
    }
    main = values_.CompleteImageName(main);
    const fs::path main_file = QuestFile(main);
    if (!FileExists(main_file)) {
        view_.SetMainPicture(std::nullopt);
        view_.HidePictureWindow();
        return;
    }
    view_.SetMainPicture(main_file);
    for (int n = 2; n <= 101; ++n) {
        const std::string key = "Image" + std::to_string(n);
        const std::string q = values_.TextOf(values_.GetVar(key));
        if (q.empty() || q == "0") {
            view_.SetOverlay(n, std::nullopt, false, 0, 0);
            break;
        }
        const std::string n_text = std::to_string(n);
        auto coord = [this](const std::string& name) {
            try {
                return static_cast<float>(AsNumber(values_.GetVar(name)).number());
            } catch (const QuestError&) {
                return 0.0f;
            }
        };
        view_.SetOverlay(n, QuestFile(TrimBlanks(values_.CompleteImageName(q))), true,
                         coord("image" + n_text + "left"), coord("image" + n_text + "top"));
    }
    const QuestValue& caption = values_.GetVar("image_caption");
    const bool has_caption =
        caption.IsText() ? !(IsNumberText(caption.text()) && NumberOfText(caption.text()) == 0)
                         : caption.number() != 0;
    if (has_caption) {
        view_.SetPictureWindowFrame(values_.TextOf(caption));
    } else {
        view_.SetPictureWindowFrame(std::nullopt);
    }
    view_.ShowPictureWindow();
}

void Engine::MusicUpdate() {
    if (!OptionOn(Option::Music)) return;
    std::string m = values_.TextOf(values_.GetVar("music"));
    if (m == "0") {
        view_.StopMusic();
        return;
    }
    if (m.find('.') == std::string::npos) m = std::string(TrimBlanks(m + ".mid"));
    if (view_.MusicPlaying() && EqualsNoCase(m, state_.music_file)) return;
    state_.music_file = m;
    view_.PlayMusic(QuestFile(m));
}

void Engine::Play(std::string_view a) {
    if (!OptionOn(Option::Sounds)) return;
    std::string name(TrimBlanks(a));
    if (name == "0") {
        view_.StopSound();
        return;
    }
    if (name.find('.') == std::string::npos) name = std::string(TrimBlanks(name + ".wav"));
    view_.PlaySound(QuestFile(name));
}

void Engine::InvVisible(std::string_view a) {
    view_.SetInventoryVisible(IsTrue(a));
}

}  // namespace tavrin
