// orvane: plays a Lua game in a window.
#include <QApplication>

#include "runner/ui/main_win.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvane");
    const QStringList args = QApplication::arguments();
    TMainWin win(args.size() > 1 ? args.at(1) : QString());
    win.show();
    return app.exec();
}
