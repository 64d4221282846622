#pragma once
// Which quest a saved game belongs to, for a ".qsv" opened from the file manager. A saved
// game does not name its quest, so the quest is looked for by name and place.

#include <QString>
#include <QStringList>

namespace tavrin::ui {

// True for a path ending in ".qsv" (any letter case).
bool IsSavedGamePath(const QString& path);

// The quest of the saved game `save`, or an empty text when none fits:
// 1. beside the saved game, a quest (".qst", ".qs1", ".qs3") whose name without extension
//    begins the saved game's name ("pismo.qst" for "pismo-2.qsv"), the longest such name;
// 2. among `recent` (newest first), the first whose name begins the saved game's name;
// 3. beside the saved game, the only quest there.
// Names compare without letter case.
QString QuestOfSavedGame(const QString& save, const QStringList& recent);

}  // namespace tavrin::ui
