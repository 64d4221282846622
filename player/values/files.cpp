#include "player/values/files.h"

#include <system_error>

#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

bool FileExists(const fs::path& path) {
    std::error_code ec;
    (void)fs::file_size(path, ec);
    return !ec;
}

fs::path PathFromQuestText(std::string_view name) {
    std::string utf8 = Cp1251ToUtf8(name);
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    return fs::path(utf8);
}

std::string QuestTextFromPath(const fs::path& path) {
    return Utf8ToCp1251(path.string());
}

namespace {

// The entry of dir whose name equals component ignoring case, or component itself.
std::string MatchComponent(const fs::path& dir, const std::string& component) {
    std::error_code ec;
    if (fs::exists(dir / component, ec)) return component;
    const std::string wanted = Utf8ToCp1251(component);
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (EqualsNoCase(Utf8ToCp1251(entry), wanted)) return entry;
    }
    return component;
}

}  // namespace

fs::path ResolveQuestPath(const fs::path& base, std::string_view name) {
    const fs::path rel = PathFromQuestText(name);
    fs::path result = rel.is_absolute() ? rel.root_path() : base;
    std::error_code ec;
    if (fs::exists(result / rel.relative_path(), ec)) return result / rel.relative_path();
    for (const fs::path& part : rel.relative_path()) {
        const std::string p = part.string();
        if (p.empty() || p == "." || p == "..") {
            result /= part;
            continue;
        }
        result /= MatchComponent(result, p);
    }
    return result;
}

}  // namespace tavrin
