#include <iostream>
#include <string>
#include <vector>

#include "player/cli/cli.h"
#include "tavrin_version.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "tavrin-cli " TAVRIN_VERSION "\n";
        return 0;
    }
    // The language server reads standard input through a buffer of its own, which tells
    // whether more messages have come before it answers.
    if (!args.empty() && args[0] == "lsp") std::ios::sync_with_stdio(false);
    return tavrin::cli::RunCli(args, std::cin, std::cout, std::cerr);
}
