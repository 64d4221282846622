// The least Qt Widgets program that shows a text edit: bench/compare times the player's
// start-up against it, both ending once their first window is shown and painted.
#include <QApplication>
#include <QTextEdit>

#include "player/ui/first_show.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavrin::ui::QuitAfterFirstShowIfAsked(app);
    QTextEdit edit;
    edit.show();
    return app.exec();
}
