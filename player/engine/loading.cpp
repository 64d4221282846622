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
    if (loading_.decoder.decode &&
        formats::QuestFileKindOf(path.string()) != formats::QuestFileKind::kPlain) {
        std::string coded(text.view());
        text = QuestBuffer();
        std::string error;
        if (!loading_.decoder.decode(path, coded, error)) {
            port_.notices.ShowError(error);
            return false;
        }
        text = QuestBuffer(std::move(coded));
    }

    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    loading_.script.path = full;
    loading_.script.folder = full.parent_path();
    std::string folder_text = QuestTextFromPath(loading_.script.folder);
    if (folder_text.empty() || folder_text.back() != '/') folder_text += '/';
    values_.set_quest_path(folder_text);

    Supersede();
    ResetGame(false);
    loading_.script.loaded = true;

    // The quest's own settings file: its name without the last four characters, ".ini".
    const std::string name = full.filename().string();
    fs::path ini;
    if (name.size() > 4) {
        ini = loading_.script.folder / (name.substr(0, name.size() - 4) + ".ini");
        if (!FileExists(ini)) ini.clear();
    }
    if (!again) {
        port_.notices.QuestOpening(full, ini);
        if (!ini.empty() && loading_.read_quest_settings) loading_.read_quest_settings(ini);
        loading_.network_files.clear();
    }

    // A modern editor's UTF-8 is recognised before the DOS code page guess.
    // Converting UTF-8 always shortens the text (a mark or multi-byte letters go).
    const std::size_t read = text.size();
    Utf8QuestToCp1251(text);
    if (text.size() == read) DosToWinIfNeeded(text);
    loading_.network_wanted.reset();
    BuildQuestScript(std::move(text), loading_.script.folder, loading_.include_source,
                     loading_.script, loading_.labels);
    ++loading_.labels_version;
    if (loading_.network_wanted) {
        // The load waits for the user's word on the include, then for its download, and
        // then starts afresh with it.
        loading_.opening = path;
        PendingQuestion q;
        q.question.kind = Question::Kind::kNetwork;
        q.question.text = formats::NetworkIncludeQuestion(*loading_.network_wanted);
        q.question.title = formats::NetworkIncludeTitle();
        q.question.style = msgbox::kYesNo | msgbox::kQuestion;
        q.question.address = *loading_.network_wanted;
        state_.waits.question = std::move(q);
        state_.waits.downloading = false;
        ++state_.waits.count;
        return true;
    }
    loading_.network_files.clear();
    loading_.opening.clear();
    line_blocks_.Reset(loading_.script.lines.size());
    screen_.EnableGameMenus();
    Run("");
    return true;
}

void Engine::ResetGame(bool keep_quest) {
    values_.InvClear();
    loading_.script.loaded = false;
    state_.run.level = 1;
    state_.run.frames.assign(2, CallFrame{});
    state_.media.style_dirty = false;
    state_.output.html_buffer.clear();
    state_.output.html_block = false;
    state_.run.token = 0;
    state_.waits.key_wait = false;
    state_.waits.input_wait = false;
    state_.waits.suspended.reset();
    state_.waits.question.reset();
    state_.waits.downloading = false;
    state_.waits.asked = Awaited::Run::kNone;
    state_.output.buttons.clear();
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
        loading_.script.lines.clear();
        loading_.labels.Clear();
        ++loading_.labels_version;
        line_blocks_.Reset(0);
    }
}

std::string Engine::NetworkInclude(const std::string& address) {
    if (!loading_.network_includes) return {};
    const auto known = loading_.network_files.find(address);
    if (known != loading_.network_files.end()) return known->second;
    // The first unknown include is asked about; the load is made afresh once it is known.
    if (!loading_.network_wanted) loading_.network_wanted = address;
    return {};
}

bool Engine::Downloaded(std::string text) {
    if (!state_.waits.question || !state_.waits.downloading) return false;
    loading_.network_files[state_.waits.question->question.address] = std::move(text);
    state_.waits.question.reset();
    state_.waits.downloading = false;
    return DoOpenQuest(loading_.opening, true);
}

}  // namespace tavrin
