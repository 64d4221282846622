/*
 * Sets the application's name and installs Qt's Russian translation, owned by the application.
 */
#include "player/ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrin::ui {

void PrepareApplication(QApplication& app) {
    QApplication::setApplicationName("tavrin");
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qt);
    } else {
        // Without the translation file, Qt's dialogs keep their built-in texts.
        delete qt;
    }
}

}  // namespace tavrin::ui
