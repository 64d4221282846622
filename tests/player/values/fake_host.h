#pragma once
// A ValueHost that records what the value layer asks of the engine.

#include <ostream>
#include <string>
#include <vector>

#include "player/values/numbers.h"
#include "player/values/text.h"
#include "player/values/values.h"

namespace tavrin {
inline void PrintTo(const QuestValue& v, std::ostream* os) {
    if (v.IsText())
        *os << "text \"" << Cp1251ToUtf8(v.text()) << "\"";
    else
        *os << "number " << NumberText(v, '.') << " (kind " << static_cast<int>(v.kind()) << ")";
}
}  // namespace tavrin

namespace tavrin::testing {

class FakeHost : public ValueHost {
  public:
    void PrintLine(std::string_view text) override { printed += text; }
    void MarkStyleDirty() override { ++style_dirty; }
    void MusicUpdate() override { ++music_updates; }
    void ShowInventory(const std::vector<std::string>& r) override { rows = r; }

    std::string printed;
    int style_dirty = 0;
    int music_updates = 0;
    std::vector<std::string> rows;
};

// A value context with a fake host, "." as separator and a fixed seed.
struct Game {
    FakeHost host;
    ValueContext values{&host};
    Game() {
        values.set_decimal_separator('.');
        values.random().Seed(7);
        values.set_quest_path("/quests/");
        values.ResetVars();
    }
    std::string Text(std::string_view expr) { return values.TextOf(values.ValueOf(W(expr))); }
    bool ErrorPrinted() const { return printed_error(); }
    bool printed_error() const {
        return host.printed.find(W("Ошибка выражения")) != std::string::npos;
    }
};

}  // namespace tavrin::testing
