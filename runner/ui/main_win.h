// MainWin: the runner's window.
#pragma once

#include <QMainWindow>
#include <memory>

#include "runner/core/runner.h"
#include "runner/ui/console_edit.h"
#include "runner/ui/folder_watch.h"

namespace common::ui {
class Announcer;
}

class QFileDialog;
class QMenu;
class QKeyEvent;
class QMouseEvent;

class TMainWin : public QMainWindow {
    Q_OBJECT
  public:
    // With a game path no dialog is shown.
    explicit TMainWin(const QString& gamePath = {}, QWidget* parent = nullptr);
    ~TMainWin() override;

    ConsoleEdit* Console;
    QFileDialog* OpenDialog;
    orvane::Keeper& Keeper() { return runner_->keeper(); }
    orvane::Runner& runner() { return *runner_; }
    FolderWatch& watch() { return watch_; }
    bool isStarted() const { return started_; }
    common::ui::Announcer* announcer() const { return announcer_; }

  public slots:
    void FormShow();
    void ApplicationEvents1Idle();
    void FormDestroy();

  signals:
    void startedUp();

  public:
    bool ConsoleKeyDown(QKeyEvent* e);
    void ConsoleMouseDown(QMouseEvent* e);
    bool ConsoleURLClick(QMouseEvent* e);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    // The links of the console, newest first and each text once; choosing one clicks it.
    QMenu* linksMenu();

    std::unique_ptr<orvane::Runner> runner_;
    common::ui::Announcer* announcer_;
    FolderWatch watch_;
    QString gamePath_;
    bool shown_ = false;
    bool started_ = false;
    bool idleQueued_ = false;
};
