#include "player/ui/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <QtGlobal>

namespace tavrin::ui {

QFunctionPointer ModuleEntry(const char* module, const char* entry) {
    const QString program_dir = QCoreApplication::applicationDirPath();
    QStringList places{QDir(program_dir).filePath(QStringLiteral(TAVRIN_MODULES_FROM_BIN))};
    // The build's folder is looked in only by a program of that build, so that an installed
    // program never loads code from wherever it was once built.
    const QString build_tree = QDir::cleanPath(QStringLiteral(TAVRIN_BUILD_TREE)) + '/';
    if ((QDir::cleanPath(program_dir) + '/').startsWith(build_tree)) places << QStringLiteral(TAVRIN_MODULES_BUILT);
    QString errors;
    for (const QString& place : places) {
        QLibrary library(QDir(place).filePath(QString::fromLatin1(module)));
        if (QFunctionPointer found = library.resolve(entry)) return found;
        errors += "\n  " + library.errorString();
    }
    qWarning("tavrin: the module %s cannot be loaded:%s", module, qPrintable(errors));
    return nullptr;
}

}  // namespace tavrin::ui
