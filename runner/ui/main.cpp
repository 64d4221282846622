// orvane: plays a Lua game in a window.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "runner/ui/main_win.h"
#include "runner/ui/qt_texts.h"
#include "tavrin_version.h"

int main(int argc, char** argv) {
    // Answered before the window system is asked for, so they work without a display.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: orvane [GAME.lua]\n"
                     "Plays the Lua game GAME.lua in a window; without it a file dialog asks for "
                     "one.\n"
                     "  --help     show this help\n"
                     "  --version  show the version\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvane " TAVRIN_VERSION "\n";
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    LoadQtRussianTexts(app);
    const QStringList args = QApplication::arguments();
    TMainWin win(args.size() > 1 ? args.at(1) : QString());
    win.show();
    return app.exec();
}
