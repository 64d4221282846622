#pragma once
// A main window over a private folder, with dialogs that answer from a script. Every verb
// returns once its run ends or waits, so a test acts, then reads the widgets; the waits that
// time ends it answers itself.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>

#include "player/ui/dialogs.h"
#include "tests/player/ui/dialogs_at_once.h"
#include "player/ui/main_window.h"
#include "player/ui/output_pane.h"
#include "player/values/values.h"
#include "player/values/text.h"

namespace tavrin::ui::testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScriptedDialogs : public DialogsAtOnce {
  public:
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return Next(files);
    }
    QString SaveFile(QWidget*, const QString&, const QString&, const QString&) override {
        return Next(files);
    }
    int Message(QWidget*, const QString& text, int, const QString&) override {
        messages.push_back(text);
        if (answers.empty()) return 7;  // No
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    QString AskText(QWidget*, const QString&, const QString&) override { return Next(texts); }

    std::deque<QString> files;
    std::deque<QString> texts;
    std::deque<int> answers;
    std::vector<QString> messages;

  private:
    static QString Next(std::deque<QString>& q) {
        if (q.empty()) return {};
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() /
               ("tavrin-ui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    ~WindowTest() override {
        if (window) {
            window->close();
            QApplication::processEvents();
            window.reset();
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void Make() {
        WindowOptions o;
        o.places.settings_file = dir_ / "config" / "tavrin.ini";
        o.places.quests_folder = dir_ / "Quests";
        o.places.autosave_folder = autosave_folder;
        o.splash = false;
        window = std::make_unique<MainWindow>(o);
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        window->SetDialogs(std::move(d));
    }
    void Start(const QString& command_line = {}) {
        if (!window) Make();
        window->Start(command_line);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A quest file written as an author would: Windows-1251 with CR LF.
    fs::path WriteQuest(const std::string& name, std::string_view utf8) {
        std::string bytes;
        for (char c : W(utf8)) {
            if (c == '\n') bytes += '\r';
            bytes += c;
        }
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

    // Ends the pauses and gives a long run its turns at once, as the window's timer would
    // later, and lets the window's loop open the dialogs the scripted answers close, until
    // the game stops or waits for the user.
    void Finish() {
        Session& s = window->session();
        for (;;) {
            const Awaited::Run r = s.screen().awaited().run;
            if (r == Awaited::Run::kQuestion || r == Awaited::Run::kDownload) {
                QTest::qWait(1);
                continue;
            }
            if (r != Awaited::Run::kPause && r != Awaited::Run::kSlice) return;
            s.Continue();
        }
    }
    // What the output pane shows, and a quest variable, as UTF-8.
    std::string Text() const { return Cp1251ToUtf8(window->outputPane()->VisibleText()); }
    std::string Var(const char* utf8_name) const {
        const ValueContext& v = window->session().values();
        return Cp1251ToUtf8(v.TextOf(v.GetVar(W(utf8_name))));
    }

    fs::path dir_;
    // Where the window keeps its games; none by default, so each test starts its quests afresh.
    fs::path autosave_folder;
    std::unique_ptr<MainWindow> window;
    ScriptedDialogs* dialogs = nullptr;
};

}  // namespace tavrin::ui::testing

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
