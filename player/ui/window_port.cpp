/*
 * Turns each wait of the session into one dialog or download and brings the result back, provided
 * that wait is still the current one. Follow notes the wait's serial, puts the opening off to the
 * event loop and hands out callbacks that check the serial again before they answer. The player's
 * answers go through records::TakeAction with the recorder, while downloads and cancelled saves go
 * straight to the session. The remaining methods check files before playing them and pass notices
 * to the callbacks that were supplied.
 */
#include "player/ui/window_port.h"

#include <QTimer>
#include <QWidget>
#include <optional>

#include "player/records/game_record.h"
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
    // The error_code forms keep file system errors from throwing. The file can vanish between the
    // two calls, so the size has its own test after the type has passed.
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(file, ec))) return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return size;
}

}  // namespace

// `dialogs` is kept as a reference to the owner's pointer, not to the object behind it, so calls
// made after a replacement reach the new one. The pointer itself must outlive the port.
WindowPort::WindowPort(QWidget& owner, const std::unique_ptr<Dialogs>& dialogs, Audio& audio,
                       fs::path saves_folder, Notified notified)
    : owner_(owner), dialogs_(dialogs), audio_(audio), saves_folder_(std::move(saves_folder)),
      notified_(std::move(notified)), network_wait_(new NetworkWait(&owner, dialogs)) {}

WindowPort::~WindowPort() = default;

void WindowPort::Follow(Session& session, const Awaited& awaited) {
    using R = Awaited::Run;
    // Calling again with the same wait is harmless: with followed_ at 7, serial 7 returns here.
    // followed_ starts at 0, so a wait numbered 0 would never be opened.
    if ((awaited.run != R::kQuestion && awaited.run != R::kDownload) ||
        awaited.serial == followed_)
        return;
    // Noted now and not when the timer fires, or a second call before the loop's next turn would
    // open the same question twice.
    followed_ = awaited.serial;
    const std::uint64_t serial = awaited.serial;
    // An answer counts only while its own wait goes on.
    const auto current = [&session, serial, run = awaited.run] {
        // Reads the session's state afresh each time; the `awaited` passed to Follow may have
        // changed by then.
        const Awaited& now = session.screen().awaited();
        return now.serial == serial && now.run == run;
    };
    // The question is copied into the callback because it runs after Follow has returned. With the
    // owner as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, &owner_, [this, &session, current, run = awaited.run,
                                     q = awaited.question] {
        // The wait may have ended before the loop got here; then nothing is opened.
        if (!current()) return;
        if (run == R::kDownload) {
            // The check is repeated when the text arrives, so a late result cannot answer a newer
            // wait.
            network_wait_->Start(q.address, [&session, current](std::string text) {
                if (current()) session.Downloaded(std::move(text));
            });
            return;
        }
        switch (q.kind) {
            case Question::Kind::kMessage:
            case Question::Kind::kNetwork:
                dialogs_->OpenMessage(&owner_, FromQuest(q.text), q.style, FromQuest(q.title),
                                      [this, &session, current, kind = q.kind](int pressed) {
                                          if (!current()) return;
                                          // The record takes the button's number for both kinds.
                                          // The session gets that number for a message, but for a
                                          // network question only whether it was Yes.
                                          records::TakeAction(
                                              recorder_,
                                              records::NumberAction(
                                                  records::Action::Kind::kMsgBox, pressed),
                                              [&] {
                                                  return kind == Question::Kind::kNetwork
                                                             ? session.AnswerNetwork(
                                                                   pressed == msgbox::kPressedYes)
                                                             : session.AnswerMessage(pressed);
                                              });
                                      });
                return;
            case Question::Kind::kInputBox:
                dialogs_->OpenAskText(&owner_, FromQuest(q.text), FromQuest(q.title),
                                      [this, &session, current](const QString& text) {
                                          if (!current()) return;
                                          // The record keeps the answer in UTF-8, while the
                                          // session gets it in Windows-1251 like other quest text.
                                          const records::Action answer = records::TextAction(
                                              records::Action::Kind::kAnswer, text.toStdString());
                                          records::TakeAction(recorder_, answer, [&] {
                                              return session.AnswerText(ToQuest(text));
                                          });
                                      });
                return;
            case Question::Kind::kSaveFile:
                AskSaveFile([this, &session, current](const fs::path& file) {
                    if (!current()) return;
                    // A cancelled save has no walkthrough line: a walk cancels it anyway.
                    if (file.empty()) {
                        // The session has to be told of the cancel too, since Follow opens no
                        // second dialog for the same serial.
                        session.AnswerSaveFile(file);
                        return;
                    }
                    const records::Action save =
                        records::TextAction(records::Action::Kind::kSaveFile, file.string());
                    records::TakeAction(recorder_, save,
                                        [&] { return session.AnswerSaveFile(file); });
                });
                return;
            case Question::Kind::kNone:
                return;
        }
    });
}

// Calls `answered` with the chosen path, or with an empty one on cancel. Refusing a replacement
// starts the method over with the same callback, so there may be several rounds before the answer.
void WindowPort::AskSaveFile(std::function<void(fs::path)> answered) {
    // Saved games go to the player's quests folder, which survives an uninstall.
    std::error_code ec;
    // A failure is ignored and the dialog opens anyway.
    fs::create_directories(saves_folder_, ec);
    const QString title = QString::fromUtf8("Сохранить игру");
    dialogs_->OpenSaveFile(
        &owner_, title, FromPath(saves_folder_), QString::fromUtf8("Сохранения квестов (*.qsv)"),
        [this, title, answered](const QString& file) {
            if (file.isEmpty()) return answered({});
            // The dialog asked about the name as typed; a save that goes to another name, one
            // with ".qsv" added, asks about that one before replacing it.
            const fs::path chosen = ToPath(file);
            const fs::path saved = SavedGameFile(chosen);
            std::error_code exists_ec;
            // If "a" is to be saved as "a.qsv", the names differ and an existing "a.qsv" brings up
            // the question; a typed "a.qsv" needs none here. A failed existence check counts as
            // absent. The name as chosen is passed on, not the lengthened one.
            if (saved == chosen || !fs::exists(saved, exists_ec)) return answered(chosen);
            const QString question = QString::fromUtf8("Файл «%1» уже существует.\nЗаменить его?")
                                         .arg(FromPath(saved.filename()));
            dialogs_->OpenMessage(&owner_, question, msgbox::kYesNo | msgbox::kExclamation, title,
                                  [this, chosen, answered](int pressed) {
                                      if (pressed == msgbox::kPressedYes) return answered(chosen);
                                      AskSaveFile(answered);  // another name
                                  });
        });
}

void WindowPort::PlaySound(const fs::path& file) {
    const std::optional<std::uintmax_t> size = RegularFileSize(file);
    if (!size) return;
    // The limit is 67,108,864 bytes, and a sound of exactly that size still plays.
    if (*size > kMaxSoundBytes) {
        if (!big_sound_told_)
            dialogs_->OpenMessage(&owner_,
                                  QString::fromUtf8("Звук «%1» больше 64 МБ и не проигрывается.")
                                      .arg(FromPath(file.filename())),
                                  msgbox::kExclamation, owner_.windowTitle(), {});
        big_sound_told_ = true;
        return;
    }
    audio_.PlaySound(file);
}
void WindowPort::StopSound() { audio_.StopSound(); }
bool WindowPort::PlayMusic(const fs::path& file) {
    // The optional is tested for presence, not for its value, so an empty file still reaches the
    // audio unit. Anything but a regular file gives false without asking it.
    return RegularFileSize(file) && audio_.PlayMusic(file);
}
void WindowPort::StopMusic() { audio_.StopMusic(); }

void WindowPort::QuestOpening(const fs::path& quest, const fs::path& settings) {
    // Each callback may be left empty, and calling an empty std::function would throw.
    if (notified_.quest_opening) notified_.quest_opening(quest, settings);
}

void WindowPort::GameReset() {
    if (notified_.game_reset) notified_.game_reset();
}

void WindowPort::PreferencesChanged(const Preferences& before) {
    if (notified_.preferences_changed) notified_.preferences_changed(before);
}

void WindowPort::ShowError(std::string_view message) {
    dialogs_->OpenMessage(&owner_, FromQuest(message), msgbox::kCritical, owner_.windowTitle(), {});
}

}  // namespace tavrin::ui
