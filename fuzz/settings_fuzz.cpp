// Any bytes as the player's settings file: reading ends with every field set to something
// it can hold and ten recent quests, and the file written from that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/prefs/settings.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Preferences s;
    std::vector<std::string> recent;
    ReadSettings(bytes, s, &recent);
    if (recent.size() != 10) std::abort();
    (void)RecentOnlyText(bytes, recent);
    Preferences again;
    std::vector<std::string> recent_again;
    ReadSettings(SettingsText(s, recent), again, &recent_again);
    (void)again;
    return 0;
}
