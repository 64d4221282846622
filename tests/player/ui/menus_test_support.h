#pragma once
// An offscreen application for the menu and dialog tests, and dialogs answered by the test.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <string>

#include "player/engine/port.h"
#include "player/ui/dialogs.h"
#include "tests/player/ui/dialogs_at_once.h"

namespace tavrin::ui::testing {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A platform chosen from outside is respected; only when none is set do the windows go
        // offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "player_ui_menus_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

  private:
    QApplication* app_ = nullptr;
};

struct MessageSeen {
    QString text;
    int style;
    QString title;
};

// Answers from queues; an empty queue cancels. Records every question.
class FakeDialogs : public DialogsAtOnce {
  public:
    std::deque<QString> files;
    std::deque<std::optional<QFont>> fonts;
    std::vector<QFont> fonts_offered;
    std::deque<int> answers;
    std::vector<MessageSeen> messages;
    QStringList file_titles, file_folders, file_filters;

    QString OpenFile(QWidget*, const QString& title, const QString& folder,
                     const QString& filter) override {
        file_titles << title;
        file_folders << folder;
        file_filters << filter;
        return Pop(files, QString());
    }
    // Shares the files queue and the records with OpenFile, so answers are used in the order of
    // the calls, whichever kind they are.
    QString SaveFile(QWidget* w, const QString& t, const QString& f, const QString& fl) override {
        return OpenFile(w, t, f, fl);
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override {
        fonts_offered.push_back(initial);
        return Pop(fonts, std::optional<QFont>());
    }
    int Message(QWidget*, const QString& text, int style, const QString& title) override {
        messages.push_back({text, style, title});
        // With no answer queued a message counts as confirmed with OK, unlike the file and font
        // dialogs.
        return Pop(answers, msgbox::kPressedOk);
    }
    QString AskText(QWidget*, const QString&, const QString&) override { return {}; }

  private:
    template <class T>
    static T Pop(std::deque<T>& q, T none) {
        if (q.empty()) return none;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

// A private temporary folder, removed at the end.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrin-ui-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable; the path stays empty
        // if it fails.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code does not throw, as a destructor must not.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
// A program that writes each of its arguments on a line of `record`, and what it wrote
// once it has run.
std::filesystem::path WriteStandIn(const std::filesystem::path& program,
                                   const std::filesystem::path& record);
std::string WaitForRecord(const std::filesystem::path& record);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace tavrin::ui::testing

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own
// namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
