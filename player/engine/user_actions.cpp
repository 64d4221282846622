// Inventory actions and picture clicks: what a user does besides choosing buttons.
#include "engine.h"

#include "engine_internal.h"

namespace tavrin {

namespace {

// xmouse and ymouse count units of this many twips, a little more than a pixel;
// quests place their click areas by it.
constexpr double kMouseTwipsPerUnit = 15.11;

}  // namespace

std::string Engine::ItemKey(int row) const {
    if (row <= 0) return "INV";
    const auto& items = values_.InvItems();
    if (static_cast<std::size_t>(row) > items.size()) return {};
    return std::string(TrimBlanks(items[row - 1].name));
}

std::vector<std::string> Engine::PrepareActions(std::string_view key) const {
    std::vector<std::string> actions;
    if (values_.TextOf(values_.GetVar("hide_use")) != "0") return actions;
    if (!IsZero(values_.GetVar("hide_use_" + std::string(key)))) return actions;
    const std::string prefix = ":USE_" + std::string(key);
    // The label list runs from the last label line to the first.
    for (auto it = loading_.labels.list.rbegin(); it != loading_.labels.list.rend(); ++it) {
        const std::string_view label = *it;
        if (!StartsWithNoCase(label, prefix)) continue;
        if (label.size() > prefix.size() && label[prefix.size()] != '_') continue;
        std::string action(label.size() > prefix.size() + 1 ? label.substr(prefix.size() + 1)
                                                            : std::string_view());
        if (action.empty()) action = W("Осмотреть");
        const std::string hide = "hide_use_" + std::string(key) + "_" + action;
        if (values_.TextOf(values_.GetVar(hide)) == "0") actions.push_back(action);
    }
    return actions;
}

std::string Engine::ActionLabel(std::string_view key, std::string_view action) const {
    std::string label = "USE_" + std::string(key);
    if (action.empty()) return label;
    const std::string look = W("Осмотреть");
    if (!EqualsNoCase(action, look)) return label + "_" + std::string(action);
    for (const std::string_view l : loading_.labels.list) {  // last label line first
        if (EqualsNoCase(l, ":" + label)) return label;
        if (EqualsNoCase(l, ":" + label + "_" + look)) return label + "_" + look;
    }
    return label;
}

void Engine::RunAction(std::string_view key, std::string_view action) {
    const std::string label = ActionLabel(key, action);
    Supersede();
    DoJumpTo(label);
}

void Engine::PictureClick(int n, double x_twips, double y_twips, int button) {
    if (!loading_.labels.Find(":image_click")) return;
    Supersede();
    const std::string var = "BMouse" + std::to_string(n);
    if (n == 1) {
        values_.SetVar("xmouse", QuestValue::Double(x_twips / kMouseTwipsPerUnit));
        values_.SetVar("ymouse", QuestValue::Double(y_twips / kMouseTwipsPerUnit));
        values_.SetVar(var, QuestValue::Int16(button));
    } else {
        values_.SetVar(var, QuestValue::Int16(1));
    }
    // Once the run the click starts has ended, the button counts as released.
    state_.run.zero_after.push_back(var);
    DoJumpTo("image_click");
}

}  // namespace tavrin
