// Writes an uninstall information file for the install:
//   uninstall_info_writer OUTPUT [--name N] [--file PATH]... [--dir PATH]...
//                         [--menu-icon FOLDER SHORTCUT]... [--menu-folder FOLDER]...
//                         [--key ROOT SUBKEY]...
// Records are written in the order given.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "uninstall/core/info_writer.h"

namespace {

int Usage(std::string_view why) {
    std::cerr << "uninstall_info_writer: " << why << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using uninstall::InfoRecord;
    if (argc < 2) return Usage("no output file");
    std::vector<InfoRecord> records;
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Arguments still to come after the option. For `OUT --file a` argc is 4 and i is 2, so
        // left is 1 and the path may be read; an option short of values falls through to the bad
        // argument case.
        const int left = argc - i - 1;
        if ((option == "--name" || option == "--file" || option == "--dir" ||
             option == "--menu-folder") &&
            left >= 1) {
            const auto type = option == "--name"   ? uninstall::kAppName
                              : option == "--file" ? uninstall::kFile
                              : option == "--dir"  ? uninstall::kDirectory
                                                   : uninstall::kMenuFolder;
            // The increment takes the value, so the loop does not read it as an option.
            records.push_back({type, argv[++i], {}, 0});
        } else if (option == "--menu-icon" && left >= 2) {
            records.push_back({uninstall::kMenuIcon, argv[i + 1], argv[i + 2], 0});
            i += 2;
        } else if (option == "--key" && left >= 2) {
            char* end = nullptr;
            // Base 0 accepts decimal, octal with a leading 0 and hexadecimal with 0x, so
            // 0x80000001 works as written. A character left over after the number makes the root
            // bad.
            const unsigned long root = std::strtoul(argv[i + 1], &end, 0);
            if (*end != '\0') return Usage("bad registry root " + std::string(argv[i + 1]));
            records.push_back(
                {uninstall::kRegistryKey, argv[i + 2], {}, static_cast<std::uint32_t>(root)});
            i += 2;
        } else {
            return Usage("bad argument " + std::string(option));
        }
    }
    // Opened only after every argument has been parsed, so a wrong option leaves an existing file
    // untouched.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << uninstall::EncodeInfoFile(records);
    // Closing flushes the stream, so a write that fails only then still shows in the test below.
    out.close();
    if (!out) return Usage("cannot write " + std::string(argv[1]));
    return 0;
}
