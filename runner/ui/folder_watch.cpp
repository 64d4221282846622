/*
 * Turns file-system notifications about one game file into a flag that stays set until rearm() or
 * stop() clears it, and sends changed() for each of them.
 */
#include "runner/ui/folder_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {}

void FolderWatch::start(const QString& gameFile) {
    // Drops the previous watcher with its paths and connections, so a second start() watches the
    // new file alone.
    stop();
    QFileInfo info(gameFile);
    file_ = info.absoluteFilePath();
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::notice);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FolderWatch::notice);
    watcher_->addPath(info.absolutePath());
    if (info.exists()) watcher_->addPath(file_);
}

void FolderWatch::stop() {
    delete watcher_;
    watcher_ = nullptr;
    signalled_ = false;
}

void FolderWatch::notice() {
    signalled_ = true;
    emit changed();
}

void FolderWatch::rearm() {
    signalled_ = false;
    // A file replaced by a rename drops out of the watch; take the new one.
    if (watcher_ && !watcher_->files().contains(file_) && QFileInfo::exists(file_))
        watcher_->addPath(file_);
}
