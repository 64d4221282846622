// Input, pause, message and token statements; style, media and HTML statements;
// saving a game.
#include <cstdio>
#include <fstream>

#include "player/engine/engine.h"
#include "player/values/files.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

bool IsTrue(std::string_view a) {
    return EqualsNoCase(TrimBlanks(a), "true");
}

}  // namespace

void Engine::PumpWait(std::int64_t ms) {
    while (ms > 0) {
        view_.ProcessEvents();
        const int slice = static_cast<int>(std::min<std::int64_t>(ms, 20));
        view_.Sleep(slice);
        ms -= slice;
    }
}

void Engine::Pause(std::string_view a) {
    const double ms = RoundHalfEven(NumberOfText(a));
    if (!(ms >= -2147483648.0 && ms <= 2147483647.0)) errors::Overflow();
    PumpWait(static_cast<std::int64_t>(ms));
}

void Engine::AnyKey(std::string_view a) {
    state_.key_wait = true;
    state_.key_variable = std::string(TrimBlanks(a));
    while (state_.key_wait) {
        pending_wait_ = Wait::Key;
        PumpWait(20);
    }
    pending_wait_ = Wait::None;
}

void Engine::KeyPressed(int code) {
    if (!state_.key_wait) return;
    state_.key_wait = false;
    values_.SetVar(state_.key_variable, QuestValue::Int16(static_cast<std::int16_t>(code)));
}

void Engine::Input(std::string_view a) {
    state_.input_wait = true;
    state_.input_variable = std::string(TrimBlanks(a));
    view_.BeginInput();
    while (state_.input_wait) {
        pending_wait_ = Wait::Input;
        PumpWait(20);
    }
    pending_wait_ = Wait::None;
}

namespace {
QuestValue TypedValue(std::string_view t) {
    if (IsNumberText(t)) return QuestValue::Double(NumberOfText(t));
    return QuestValue::Text(std::string(t));
}
}  // namespace

void Engine::CompleteInput(std::string_view text) {
    if (!text.empty() && text.front() == '>') text.remove_prefix(1);
    text = TrimBlanks(text);
    if (!state_.input_wait) return;  // nothing asked for a line
    values_.SetVar(TrimBlanks(state_.input_variable), TypedValue(text));
    state_.input_wait = false;
}

void Engine::InputBox(std::string_view a) {
    std::string prompt = values_.TextOf(values_.GetVar("input_text"));
    if (prompt == "0") prompt = W("Введите что-нибудь умное");
    std::string title = values_.TextOf(values_.GetVar("input_title"));
    if (title == "0") title = W("Таврин:");
    const std::string answer(TrimBlanks(view_.AskText(prompt, title)));
    values_.SetVar(TrimBlanks(a), TypedValue(answer));
}

void Engine::MsgBox(std::string_view a) {
    a = TrimRightBlanks(a);
    auto field = [&a]() {
        const std::size_t comma = a.find(',');
        if (comma == std::string_view::npos) errors::InvalidCall();
        const std::string_view f = a.substr(0, comma);
        a.remove_prefix(comma + 1);
        return f;
    };
    const std::string text = values_.TextOf(values_.ValueOf(field()));
    const std::string title = values_.TextOf(values_.ValueOf(field()));
    const std::string style_text = values_.TextOf(values_.ValueOf(field()));
    const int style = IsNumberText(style_text) ? RoundToInt16(NumberOfText(style_text)) : 0;
    const std::string variable(TrimBlanks(a));
    values_.SetVar(variable, QuestValue::Int16(view_.ShowMessage(text, style, title)));
}

void Engine::Tokens(std::string_view a) {
    const std::string s = values_.TextOf(values_.ValueOf(a));
    const std::string delims = values_.TextOf(values_.GetVar("tokens_delim"));
    if (EqualsNoCase(delims, "char")) {
        values_.SetVar("tokens_num", QuestValue::Integer(static_cast<double>(s.size())));
        for (std::size_t i = 0; i < s.size(); ++i) {
            values_.SetVar("token" + std::to_string(i + 1), QuestValue::Text(std::string(1, s[i])));
        }
        return;
    }
    const std::string folded = FoldCase(delims);
    int n = 0;
    std::string piece;
    auto store = [&] {
        if (piece.empty()) return;
        values_.SetVar("token" + std::to_string(++n), QuestValue::Text(piece));
        piece.clear();
    };
    for (char c : s) {
        if (folded.find(LowerChar(c)) != std::string::npos) {
            store();
        } else {
            piece += c;
        }
    }
    store();
    values_.SetVar("tokens_num", QuestValue::Integer(n));
}

// ---------------------------------------------------------------- style, media, HTML

void Engine::ApplyStyles() {
    auto as_int32 = [this](std::string_view name) -> std::optional<std::int32_t> {
        try {
            const QuestValue v = AsNumber(values_.GetVar(name));
            return RoundToInt32(v.number());
        } catch (const QuestError&) {
            return std::nullopt;
        }
    };
    if (!view_.OptionOn("clocwindow")) {
        const auto h = as_int32("Style_FormMinimumHeight");
        const auto w = as_int32("Style_FormWidth");
        if ((h && *h != 0) || (w && *w != 0)) view_.SetWindowSize(h.value_or(0), w.value_or(0));
    }
    const auto fore = as_int32("Style_TextColor");
    const auto back = as_int32("Style_BackColor");
    if (fore && back) view_.SetPanelColours(*fore, *back);
    if (!view_.OptionOn("pic")) return;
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
    if (!view_.OptionOn("Music")) return;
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
    if (!view_.OptionOn("Zvuk")) return;
    std::string name(TrimBlanks(a));
    if (name == "0") {
        view_.StopSound();
        return;
    }
    if (name.find('.') == std::string::npos) name = std::string(TrimBlanks(name + ".wav"));
    view_.PlaySound(QuestFile(name));
}

void Engine::Html(std::string_view a) {
    view_.SetHtmlMode(IsTrue(a));
}

void Engine::HtmlBlock(std::string_view s) {
    state_.html_block = true;
    state_.html_buffer = std::string(s);
}

void Engine::InvVisible(std::string_view a) {
    view_.SetInventoryVisible(IsTrue(a));
}

// ---------------------------------------------------------------- saving

void Engine::SaveGame(std::string_view label) {
    fs::path chosen = view_.AskSaveFile(script_.folder);
    if (chosen.empty()) return;
    std::string name = chosen.string();
    const std::size_t qsv = FindNoCase(name, ".qsv");
    name = (qsv == std::string::npos ? name : name.substr(0, qsv)) + ".qsv";

    std::string out;
    auto line = [&out](std::string_view text) {
        if (!out.empty()) out += "\r\n";
        out += text;
    };
    for (const std::string& var : values_.vars().VarNames()) {
        const QuestValue& v = values_.GetVar(var);
        const std::string text = values_.TextOf(v);
        line(var + "=" + (IsNumberText(text) ? text : "\"" + text + "\""));
    }
    if (label.empty()) {
        // Every line of the pane; a last line without a line break counts too.
        const std::string screen = view_.VisibleText();
        std::size_t start = 0;
        while (start < screen.size()) {
            std::size_t end = screen.find("\r\n", start);
            if (end == std::string::npos) end = screen.size();
            line("PrintLn " + screen.substr(start, end - start));
            start = end + 2;
        }
        const bool numbered = values_.TextOf(values_.GetVar("hide_num")) == "0";
        const int rows = view_.ButtonCount();
        for (int k = 1; k <= rows && static_cast<std::size_t>(k) <= state_.buttons.size(); ++k) {
            const ButtonEntry& b = state_.buttons[k - 1];
            std::string_view caption = b.text;
            if (numbered) {
                const std::size_t dot = caption.find('.');
                caption =
                    dot == std::string_view::npos ? std::string_view() : caption.substr(dot + 1);
            }
            line("xBtn " + b.target + ",{" + b.action + "}," + std::string(TrimBlanks(caption)));
        }
    }
    for (const InvItem& item : values_.InvItems()) {
        if (item.name.empty() || item.count == 0) continue;
        line("Inv+ " + std::to_string(item.count) + "," + item.name);
    }
    if (label.empty()) {
        line("end");
    } else {
        line("Cls");
        line("GoTo " + std::string(label));
    }

    // Write beside the target and rename, so a failed write never destroys an older save.
    const fs::path target(name);
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << out;
        f.flush();
        if (!f) {
            f.close();
            std::error_code ec;
            fs::remove(temp, ec);
            errors::InvalidCall();
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        errors::InvalidCall();
    }
}

}  // namespace tavrin
