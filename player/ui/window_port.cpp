#include "player/ui/window_port.h"

#include <QWidget>
#include <optional>

#include "player/ui/audio.h"
#include "player/ui/dialogs.h"
#include "player/ui/network_wait.h"
#include "player/ui/units.h"

namespace tavrin::ui {

namespace fs = std::filesystem;

namespace {

// Sounds are read whole; music streams.
constexpr std::uintmax_t kMaxSoundBytes = std::uintmax_t{64} << 20;

// The size of a regular file; nothing for a pipe, a device, a folder or a missing file.
std::optional<std::uintmax_t> RegularFileSize(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(file, ec))) return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return size;
}

}  // namespace

WindowPort::WindowPort(QWidget& owner, const std::unique_ptr<Dialogs>& dialogs, Audio& audio,
                       fs::path saves_folder, Notified notified)
    : owner_(owner), dialogs_(dialogs), audio_(audio), saves_folder_(std::move(saves_folder)),
      notified_(std::move(notified)), network_wait_(new NetworkWait(&owner)) {}

WindowPort::~WindowPort() = default;

std::string WindowPort::AskText(std::string_view prompt, std::string_view title) {
    return ToQuest(dialogs_->AskText(&owner_, FromQuest(prompt), FromQuest(title)));
}

int WindowPort::ShowMessage(std::string_view text, int style, std::string_view title) {
    return dialogs_->Message(&owner_, FromQuest(text), style, FromQuest(title));
}

fs::path WindowPort::AskSaveFile(const fs::path& folder) {
    (void)folder;  // saved games go to the player's quests folder, which survives an uninstall
    std::error_code ec;
    fs::create_directories(saves_folder_, ec);
    const QString title = QString::fromUtf8("Сохранить игру");
    for (;;) {
        const QString file = dialogs_->SaveFile(&owner_, title, FromPath(saves_folder_),
                                                QString::fromUtf8("Сохранения квестов (*.qsv)"));
        if (file.isEmpty()) return {};
        // The dialog asked about the name as typed; a save that goes to another name, one
        // with ".qsv" added, asks about that one before replacing it.
        const fs::path chosen = ToPath(file);
        const fs::path saved = SavedGameFile(chosen);
        if (saved == chosen || !fs::exists(saved, ec)) return chosen;
        const QString question = QString::fromUtf8("Файл «%1» уже существует.\nЗаменить его?")
                                     .arg(FromPath(saved.filename()));
        if (dialogs_->Message(&owner_, question, msgbox::kYesNo | msgbox::kExclamation, title) ==
            msgbox::kPressedYes)
            return chosen;
    }
}

bool WindowPort::KeepWaitingForNetwork() { return network_wait_->KeepWaiting(); }

void WindowPort::PlaySound(const fs::path& file) {
    const std::optional<std::uintmax_t> size = RegularFileSize(file);
    if (!size) return;
    if (*size > kMaxSoundBytes) {
        if (!big_sound_told_)
            dialogs_->Message(&owner_,
                              QString::fromUtf8("Звук «%1» больше 64 МБ и не проигрывается.")
                                  .arg(FromPath(file.filename())),
                              msgbox::kExclamation, owner_.windowTitle());
        big_sound_told_ = true;
        return;
    }
    audio_.PlaySound(file);
}
void WindowPort::StopSound() { audio_.StopSound(); }
bool WindowPort::PlayMusic(const fs::path& file) {
    return RegularFileSize(file) && audio_.PlayMusic(file);
}
void WindowPort::StopMusic() { audio_.StopMusic(); }

void WindowPort::QuestOpening(const fs::path& quest, const fs::path& settings) {
    if (notified_.quest_opening) notified_.quest_opening(quest, settings);
}

void WindowPort::GameReset() {
    if (notified_.game_reset) notified_.game_reset();
}

void WindowPort::PreferencesChanged(const Preferences& before) {
    if (notified_.preferences_changed) notified_.preferences_changed(before);
}

void WindowPort::ShowError(std::string_view message) {
    dialogs_->Message(&owner_, FromQuest(message), msgbox::kCritical, owner_.windowTitle());
}

}  // namespace tavrin::ui
