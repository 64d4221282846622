/*
 * Finds the quest file for a saved game by comparing base names, first in the save's own folder
 * and then in the recent list, with a lone neighbouring quest as the last resort.
 */
#include "player/ui/saved_game_quest.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin::ui {
namespace {

bool IsQuestPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    for (const char* quest : {"qst", "qs1", "qs3"}) {
        if (suffix.compare(QLatin1String(quest), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// The quest's name without extension begins the saved game's name.
bool NameFits(const QString& quest, const QString& save_name) {
    const QString name = QFileInfo(quest).completeBaseName();
    // An empty name is refused because every text starts with it.
    return !name.isEmpty() && save_name.startsWith(name, Qt::CaseInsensitive);
}

}  // namespace

bool IsSavedGamePath(const QString& path) {
    return path.endsWith(QLatin1String(".qsv"), Qt::CaseInsensitive);
}

QString QuestOfSavedGame(const QString& save, const QStringList& recent) {
    const QFileInfo info(save);
    const QString save_name = info.completeBaseName();
    QStringList beside;
    for (const QFileInfo& entry : info.dir().entryInfoList(QDir::Files | QDir::Readable)) {
        if (IsQuestPath(entry.fileName())) beside << entry.absoluteFilePath();
    }
    QString best;
    for (const QString& quest : beside) {
        // An empty best has length 0, so the first fit is taken and only a strictly longer name
        // replaces it. For "pismo-2.qsv", "pismo-2.qst" wins over "pismo.qst" by 7 characters to
        // 5.
        if (NameFits(quest, save_name) &&
            QFileInfo(quest).completeBaseName().size() > QFileInfo(best).completeBaseName().size()) {
            best = quest;
        }
    }
    if (!best.isEmpty()) return best;
    for (const QString& quest : recent) {
        if (IsQuestPath(quest) && NameFits(quest, save_name) && QFileInfo(quest).isFile()) {
            return QFileInfo(quest).absoluteFilePath();
        }
    }
    // Two or more unmatched quests give no ground for a choice, so the result is empty.
    return beside.size() == 1 ? beside.front() : QString();
}

}  // namespace tavrin::ui
