// tavrin: plays a quest in a window.
#include <QApplication>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "player/ui/application.h"
#include "player/ui/first_show.h"
#include "player/ui/html_pane.h"
#include "player/ui/main_window.h"
#include "player/prefs/settings.h"
#include "player/ui/termination.h"
#include "tavrin_version.h"

namespace {

// A first start finds the bundled quests (the demo among them) in the quests folder,
// where saved games go too.
void OfferBundledQuests(const tavrin::Places& places) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(places.quests_folder, ec)) return;
    if (!fs::create_directories(places.quests_folder, ec)) return;
    const fs::path program = QCoreApplication::applicationDirPath().toStdString();
    const fs::path installed = program / ".." / "share" / "tavrin" / "quests";
    if (fs::is_directory(installed, ec)) {
        fs::copy(installed, places.quests_folder, fs::copy_options::recursive, ec);
        return;
    }
#ifdef TAVRIN_SAMPLES_DIR
    // A build that is not installed offers the demo from the source tree.
    fs::copy_file(fs::path(TAVRIN_SAMPLES_DIR) / "demo.qst", places.quests_folder / "demo.qst", ec);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system is asked for, so they work without a display.
    // Anything else on the command line is the path of a quest or a saved game.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: tavrin [QUEST | SAVED-GAME]\n"
                     "Plays a URQ quest (.qst, .qs1, .qs3) in a window; a saved game (.qsv) opens "
                     "its quest\nand continues there. The manual: the menu \"?\" > \"Помощь\".\n"
                     "  --help     show this help\n"
                     "  --version  show the version\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tavrin " TAVRIN_VERSION "\n";
        return 0;
    }
    tavrin::ui::HtmlPane::PrepareProcess();
    QApplication app(argc, argv);
    tavrin::ui::PrepareApplication(app);
    tavrin::ui::QuitAfterFirstShowIfAsked(app);
    // Taken before the audio library could take them.
    tavrin::ui::TerminationRequests termination;
    const tavrin::Places places =
        tavrin::FindPlaces(QCoreApplication::applicationDirPath().toStdString());
    OfferBundledQuests(places);
    tavrin::ui::WindowOptions options;
    options.places = places;
    options.program_folder = QCoreApplication::applicationDirPath();
    tavrin::ui::MainWindow window(options);
    // A termination request ends the player as its exit does, without a question; one that
    // comes while the start waits on a question ends it before the main loop begins.
    bool terminated = false;
    QObject::connect(&termination, &tavrin::ui::TerminationRequests::requested, &window,
                     [&window, &terminated] {
                         terminated = true;
                         window.EndWithoutAsking();
                         QApplication::exit(0);
                     });
    window.Start(tavrin::ui::QuestPathFromCommandLine(QApplication::arguments().mid(1)));
    return terminated ? 0 : app.exec();
}
