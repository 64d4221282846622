#include "player/values/variables.h"

#include <cmath>

#include "player/values/numbers.h"

namespace tavrin {

namespace {
const QuestValue kZero;
}  // namespace

std::int32_t ColourOf(const QuestValue& v) {
    double x = v.IsText() ? (IsNumberText(v.text()) ? NumberOfText(v.text()) : 0) : v.number();
    x = RoundHalfEven(x);
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(x);
}

const QuestValue& VariableStore::GetVar(std::string_view name) const {
    const QuestValue* v = Find(TrimBlanks(name));
    return v ? *v : kZero;
}

const QuestValue* VariableStore::Find(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void VariableStore::SetVar(std::string_view name, QuestValue value) {
    auto it = values_.find(name);
    if (it != values_.end()) {
        it->second = std::move(value);
        return;
    }
    values_.emplace(std::string(name), std::move(value));
    names_.emplace_back(name);
}

void VariableStore::Clear() {
    values_.clear();
    names_.clear();
}

void VariableStore::ResetVars(std::string_view quest_path) {
    const std::int32_t text_colour = ColourOf(GetVar("Style_TextColor"));
    const std::int32_t back_colour = ColourOf(GetVar("Style_BackColor"));
    Clear();
    SetVar("Style_TextColor", QuestValue::Int32(text_colour));
    SetVar("Style_BackColor", QuestValue::Int32(back_colour));
    static constexpr struct {
        const char* name;
        int value;
    } kConstants[] = {
        {"urq_type", 1},    {"fp_prec", 2},  {"urqNone", 0}, {"urqError", 16}, {"urqQuestion", 32},
        {"urqWarning", 48}, {"urqInfo", 64}, {"UrqOk", 0},   {"UrqOkCan", 1},  {"UrqARI", 2},
        {"UrqYNC", 3},      {"UrqYN", 4},    {"UrqRC", 5},
    };
    for (const auto& c : kConstants) SetVar(c.name, QuestValue::Int16(c.value));
    SetVar("tokens_delim", QuestValue::Text(" ,!.?\""));
    SetVar("quest_path", QuestValue::Text(std::string(quest_path)));
}

std::int32_t PaletteColour(int index) {
    static constexpr int kRgb[16][3] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    if (index < 0 || index > 15) return 0;
    return kRgb[index][0] + 256 * kRgb[index][1] + 65536 * kRgb[index][2];
}

}  // namespace tavrin
