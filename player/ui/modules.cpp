#include "player/ui/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtGlobal>

namespace tavrin::ui {

QFunctionPointer ModuleEntry(const char* module, const char* entry) {
    const QString places[] = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(TAVRIN_MODULES_FROM_BIN)),
        QStringLiteral(TAVRIN_MODULES_BUILT),
    };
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
