#pragma once
// A main window over a private folder, with dialogs that answer from a script, and
// a driver that acts step by step while the quest runs (a waiting run keeps the
// event loop busy inside it, so the steps run from timers).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "player/ui/dialogs.h"
#include "player/ui/game.h"
#include "player/ui/main_window.h"
#include "player/values/text.h"

namespace tavrin::ui::testing {

namespace fs = std::filesystem;

class ScriptedDialogs : public Dialogs {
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

// Steps run in order, each when its condition holds, from a timer that fires in
// whatever event loop is running.
class Driver {
  public:
    // idle tells when the player waits for the user; each step waits for it too.
    explicit Driver(std::function<bool()> idle) : idle_(std::move(idle)) {}
    void Then(std::function<void()> act, std::function<bool()> when = [] { return true; }) {
        steps_.push_back({std::move(when), std::move(act)});
    }
    // Runs every step; false when a step waited longer than the timeout.
    bool Run(int timeout_ms = 20000) {
        Tick();
        return QTest::qWaitFor([this] { return steps_.empty() && !busy_; }, timeout_ms);
    }

  private:
    struct Step {
        std::function<bool()> when;
        std::function<void()> act;
    };
    void Tick() {
        if (steps_.empty()) return;
        if (!idle_() || !steps_.front().when()) {
            QTimer::singleShot(5, &context_, [this] { Tick(); });
            return;
        }
        Step s = std::move(steps_.front());
        steps_.pop_front();
        // The next tick is armed first: the act may not return while a quest waits.
        QTimer::singleShot(5, &context_, [this] { Tick(); });
        busy_ = true;
        s.act();
        busy_ = false;
    }
    std::function<bool()> idle_;
    std::deque<Step> steps_;
    bool busy_ = false;
    // Ticks still armed when the driver goes are dropped with it.
    QObject context_;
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

    bool Idle() const { return !window || window->game().Idle(); }

    fs::path dir_;
    std::unique_ptr<MainWindow> window;
    ScriptedDialogs* dialogs = nullptr;
};

}  // namespace tavrin::ui::testing
