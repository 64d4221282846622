// Any bytes as what an editor sends the language server, framed or not, over a small quest
// with an include in a folder that the seed sessions name. The server must neither crash nor
// hang, whatever it is sent.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "player/cli/lsp.h"

namespace {

void WriteQuest() {
    static const bool written = [] {
        const std::filesystem::path dir = "/tmp/tavrin-lsp-fuzz";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "quest.qst", std::ios::binary)
            << ":start\r\npln Hello & goto room\r\nbtn room, Go\r\nif a then proc #b$\r\n"
               "end\r\ninclude extra.qst\r\n";
        std::ofstream(dir / "extra.qst", std::ios::binary)
            << ":room\r\npln \xCF\xF0\xE8\xE2\xE5\xF2 ; \xEA\xEE\xEC\r\nCommon = 2\r\nend\r\n"
               ":Common_2\r\nend\r\n";
        return true;
    }();
    (void)written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteQuest();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    tavrin::cli::ServeLanguage(in, out);
    return 0;
}
