// The change watch on the game file's folder.
#pragma once

#include <QObject>
#include <QString>

#include "runner/core/runner.h"

class QFileSystemWatcher;

class FolderWatch : public QObject, public orvane::ChangeWatch {
    Q_OBJECT
  public:
    explicit FolderWatch(QObject* parent = nullptr);

    // Watches the folder (not its subfolders) and the file itself, since a file written in
    // place changes no folder entry. Without a watch the check never fires.
    void start(const QString& gameFile);
    void stop();

    bool signalled() override { return signalled_; }
    void rearm() override;

  signals:
    void changed();

  private:
    void notice();

    QFileSystemWatcher* watcher_ = nullptr;
    QString file_;
    bool signalled_ = false;
};
