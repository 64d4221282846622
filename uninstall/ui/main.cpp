#include <QApplication>
#include <iostream>

#include "uninstall/core/command_line.h"
#include "uninstall/ui/app.h"

// uninstall PATH         asks, then removes what the information file PATH lists
// uninstall --quiet PATH removes without asking or a window and prints the log
int main(int argc, char** argv) {
    const uninstall::CommandLine line = uninstall::ParseCommandLine(argc, argv);
    uninstall::LinuxPlatform platform;
    if (line.quiet) return uninstall::RunQuiet(line.path, platform, std::cout, std::cerr);
    QApplication app(argc, argv);
    return uninstall::ui::RunWindowed(line.path, platform);
}
