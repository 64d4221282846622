// Opening a quest and starting a game afresh.
#include <cerrno>

#include "engine.h"

#include "player/formats/network_include.h"
#include "player/formats/quest_file.h"
#include "player/values/files.h"

namespace tavrin {

namespace fs = std::filesystem;

bool Engine::DoOpenQuest(const fs::path& path, bool again) {
    std::optional<QuestBuffer> bytes = QuestBuffer::Read(path, kMaxQuestBytes);
    if (!bytes) {
        // The current game stays as it was.
        const bool huge = errno == EFBIG;
        port_.notices.ShowError(W(huge ? "Квест больше 64 МБ, такой не открыть: "
                               : "Не удалось открыть квест: ") +
                        QuestTextFromPath(path));
        return false;
    }
    QuestBuffer text = std::move(*bytes);
    bytes.reset();
    // Plain quests stay where they were read; coded ones become the text decoded.
    if (decoder_.decode &&
        formats::QuestFileKindOf(path.string()) != formats::QuestFileKind::kPlain) {
        std::string coded(text.view());
        text = QuestBuffer();
        std::string error;
        if (!decoder_.decode(path, coded, error)) {
            port_.notices.ShowError(error);
            return false;
        }
        text = QuestBuffer(std::move(coded));
    }

    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    script_.path = full;
    script_.folder = full.parent_path();
    std::string folder_text = QuestTextFromPath(script_.folder);
    if (folder_text.empty() || folder_text.back() != '/') folder_text += '/';
    values_.set_quest_path(folder_text);

    Supersede();
    ResetGame(false);
    script_.loaded = true;

    // The quest's own settings file: its name without the last four characters, ".ini".
    const std::string name = full.filename().string();
    fs::path ini;
    if (name.size() > 4) {
        ini = script_.folder / (name.substr(0, name.size() - 4) + ".ini");
        if (!FileExists(ini)) ini.clear();
    }
    if (!again) {
        port_.notices.QuestOpening(full, ini);
        if (!ini.empty() && read_quest_settings_) read_quest_settings_(ini);
        network_files_.clear();
    }

    // A modern editor's UTF-8 is recognised before the DOS code page guess.
    // Converting UTF-8 always shortens the text (a mark or multi-byte letters go).
    const std::size_t read = text.size();
    Utf8QuestToCp1251(text);
    if (text.size() == read) DosToWinIfNeeded(text);
    network_wanted_.reset();
    BuildQuestScript(std::move(text), script_.folder, include_source_, script_, labels_);
    ++labels_version_;
    if (network_wanted_) {
        // The load waits for the user's word on the include, then for its download, and
        // then starts afresh with it.
        opening_ = path;
        PendingQuestion q;
        q.question.kind = Question::Kind::kNetwork;
        q.question.text = formats::NetworkIncludeQuestion(*network_wanted_);
        q.question.title = formats::NetworkIncludeTitle();
        q.question.style = msgbox::kYesNo | msgbox::kQuestion;
        q.question.address = *network_wanted_;
        question_ = std::move(q);
        downloading_ = false;
        ++waits_;
        return true;
    }
    network_files_.clear();
    opening_.clear();
    line_blocks_.Reset(script_.lines.size());
    screen_.EnableGameMenus();
    Run("");
    return true;
}

void Engine::ResetGame(bool keep_quest) {
    values_.InvClear();
    script_.loaded = false;
    state_.level = 1;
    state_.frames.assign(2, CallFrame{});
    state_.style_dirty = false;
    state_.html_buffer.clear();
    state_.html_block = false;
    state_.run_token = 0;
    state_.key_wait = false;
    state_.input_wait = false;
    suspended_.reset();
    question_.reset();
    downloading_ = false;
    wait_asked_ = Awaited::Run::kNone;
    state_.buttons.clear();
    // The window's part: the output pane instead of the page, no pictures, no sound.
    screen_.SetHtmlMode(false);
    ClearPictures();
    port_.media.StopSound();
    StopMusic();
    port_.notices.GameReset();
    screen_.ClearOutput();
    screen_.ClearButtons();
    values_.InvRefresh();
    values_.ResetVars();
    ApplyColours();
    if (!keep_quest) {
        script_.lines.clear();
        labels_.Clear();
        ++labels_version_;
        line_blocks_.Reset(0);
    }
}

std::string Engine::NetworkInclude(const std::string& address) {
    if (!network_includes_) return {};
    const auto known = network_files_.find(address);
    if (known != network_files_.end()) return known->second;
    // The first unknown include is asked about; the load is made afresh once it is known.
    if (!network_wanted_) network_wanted_ = address;
    return {};
}

bool Engine::Downloaded(std::string text) {
    if (!question_ || !downloading_) return false;
    network_files_[question_->question.address] = std::move(text);
    question_.reset();
    downloading_ = false;
    return DoOpenQuest(opening_, true);
}

}  // namespace tavrin
