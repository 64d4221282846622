// tavrin: plays a quest in a window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "player/ui/html_pane.h"
#include "player/ui/main_window.h"
#include "player/ui/settings.h"

namespace {

// A first start finds the bundled demo quest in the quests folder.
void OfferDemo(const tavrin::ui::Places& places) {
    const QString folder = QString::fromStdString(places.quests_folder.string());
    if (QFileInfo::exists(folder)) return;
    if (!QDir().mkpath(folder)) return;
    const QString program = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        program + "/../share/tavrin/quests/demo.qst",
        program + "/samples/demo.qst",
#ifdef TAVRIN_SAMPLES_DIR
        QString(TAVRIN_SAMPLES_DIR) + "/demo.qst",
#endif
    };
    for (const QString& demo : candidates) {
        if (QFileInfo(demo).isFile()) {
            QFile::copy(demo, folder + "/demo.qst");
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tavrin::ui::HtmlPane::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("tavrin");
    QApplication::setApplicationDisplayName("Tavrin");
    const tavrin::ui::Places places =
        tavrin::ui::FindPlaces(QCoreApplication::applicationDirPath().toStdString());
    OfferDemo(places);
    tavrin::ui::MainWindow window({places, QCoreApplication::applicationDirPath(), true});
    window.Start(tavrin::ui::QuestPathFromCommandLine(QApplication::arguments().mid(1)));
    return app.exec();
}
