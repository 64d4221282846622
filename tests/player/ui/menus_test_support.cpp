#include "menus_test_support.h"

#include <fstream>
#include <iterator>

namespace tavrin::ui::testing {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace tavrin::ui::testing
