#include <QApplication>
#include <cstring>
#include <iostream>

#include "tavrin_version.h"
#include "uninstall/core/command_line.h"
#include "uninstall/ui/app.h"

// uninstall PATH         asks, then removes what the information file PATH lists
// uninstall --quiet PATH removes without asking or a window and prints the log
int main(int argc, char** argv) {
    // Only as the sole argument: everything else is a path (a file named so is ./--help).
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << "usage: uninstall [--quiet] PATH\n"
                     "Removes the installed package as its uninstall information file PATH lists "
                     "it.\n"
                     "Everything after the program's name (and --quiet) is the path.\n"
                     "  --quiet    no question and no window: prints the log; exit code 1 when the\n"
                     "             file is missing or cannot be read\n"
                     "  --help     show this help\n"
                     "  --version  show the version\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "uninstall " TAVRIN_VERSION "\n";
        return 0;
    }
    const uninstall::CommandLine line = uninstall::ParseCommandLine(argc, argv);
    uninstall::LinuxPlatform platform;
    if (line.quiet) return uninstall::RunQuiet(line.path, platform, std::cout, std::cerr);
    QApplication app(argc, argv);
    return uninstall::ui::RunWindowed(line.path, platform);
}
