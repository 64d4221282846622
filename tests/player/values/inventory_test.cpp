/*
 * Follows items through parsing, adding, removing, clearing and assignment, and compares the rows
 * the host is shown with the counts read back. Most tests work through a Game, where InvAdd,
 * InvRemove and InvKill change the inventory and pass the new rows to the host; the last one uses
 * a bare Inventory to reach its limits on items and name bytes.
 */
#include <gtest/gtest.h>

#include "fake_host.h"

namespace tavrin {
namespace {

using testing::Game;

std::vector<std::string> Rows(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* r : utf8) out.push_back(W(r));
    return out;
}

// What stands before a comma is a count only if it is a number, so "Меч, ржавый" stays one name
// with count 1. A count of 2.5 becomes 2, and 40000 gives 0 rather than a large count.
TEST(Inventory, ParsesCountsAndNames) {
    const struct {
        const char* arg;
        int count;
        const char* name;
    } cases[] = {{"Яблоко", 1, "Яблоко"},      {"3,Яблоко", 3, "Яблоко"},
                 {" 3, Яблоко ", 3, "Яблоко"}, {"Меч, ржавый", 1, "Меч, ржавый"},
                 {"2.5,Гриб", 2, "Гриб"},      {"40000,Гриб", 0, "Гриб"},
                 {"-2,Гриб", -2, "Гриб"}};
    for (const auto& c : cases) {
        const InvArgument a = ParseInvArgument(W(c.arg));
        EXPECT_EQ(a.count, c.count) << c.arg;
        EXPECT_EQ(a.name, W(c.name)) << c.arg;
    }
}

// Adding the same item sums up, 2 + 1 = 3 in one row. A count of 1 is not shown, underscores
// appear as blanks, and text in the item's _m variable replaces the blank between count and name.
// The variable urq_inv counts different items, so it is 3 here and not 3 + 1 + 2.
TEST(Inventory, AddsRemovesAndShowsRows) {
    Game g;
    auto& v = g.values;
    v.InvAdd(W("2,Яблоко"));
    v.InvAdd(W("Яблоко"));
    v.InvAdd(W("Старый_ключ"));
    v.InvAdd(W("2,Меч"));
    v.SetVar(W("Меч_m"), QuestValue::Text(W(" шт. ")));
    // The _m text is set after the last add, so the rows must be rebuilt for it to appear.
    v.InvRefresh();
    EXPECT_EQ(g.host.rows, Rows({"Инвентарь", "3 Яблоко", "Старый ключ", "2 шт. Меч"}));
    EXPECT_EQ(v.GetVar("urq_inv"), QuestValue::Int16(3));
    EXPECT_EQ(v.ValueOf(W("INV_Старый_ключ")).number(), 1);

    // Removing an item not held changes nothing, and adding -2 takes two away, which here leaves
    // no Меч.
    v.InvRemove(W("3,яблоко"));
    v.InvRemove(W("5,Груша"));
    v.InvAdd(W("-2,Меч"));
    EXPECT_EQ(g.host.rows, Rows({"Инвентарь", "Старый ключ"}));
    v.InvAdd(W("Яблоко"));  // re-added items go to the end
    v.InvAdd(W("Меч"));
    EXPECT_EQ(g.host.rows, Rows({"Инвентарь", "Старый ключ", "Яблоко", "Меч"}));
}

TEST(Inventory, KillsOneOrAll) {
    Game g;
    auto& v = g.values;
    v.InvAdd(W("Яблоко"));
    v.InvAdd(W("Груша"));
    v.InvKill(W(" яблоко "));
    EXPECT_EQ(g.host.rows, Rows({"Инвентарь", "Груша"}));
    v.InvAdd(W("Яблоко"));
    // A name that is not held clears the whole inventory, just as the empty name does below.
    v.InvKill(W("Слива"));
    EXPECT_EQ(g.host.rows, Rows({"Инвентарь"}));
    v.InvAdd(W("Яблоко"));
    v.InvKill("");
    EXPECT_EQ(g.host.rows, Rows({"Инвентарь"}));
    EXPECT_EQ(v.GetVar("urq_inv"), QuestValue::Int16(0));
}

// Zero and negative values remove the item, but 0.3 leaves a held count of 2 as it was and creates
// nothing when none is held. The statement a = 1 only fills the second place.
TEST(Inventory, SetsCountsFromAssignments) {
    const struct {
        const char* statements[2];
        int count;
    } cases[] = {{{"inv_Меч = 2", "inv_Меч = 5"}, 5},  {{"inv_Меч = 2", "inv_Меч = 0"}, 0},
                 {{"inv_Меч = 2", "inv_Меч = -1"}, 0}, {{"inv_Меч = 2", "inv_Меч = 0.3"}, 2},
                 {{"inv_Меч = 0.3", "a = 1"}, 0},      {{"inv_Меч = 2.5", "a = 1"}, 2}};
    for (const auto& c : cases) {
        Game g;
        for (const char* s : c.statements) g.values.AssignStatement(W(s) + " ");
        const QuestValue n = g.values.InvCount(W("меч"));
        EXPECT_EQ(n.number(), c.count) << c.statements[0] << "; " << c.statements[1];
    }
    Game g;
    EXPECT_THROW(g.values.AssignStatement("inv_x = 3000000000 "), QuestError);
    // 2147483000 + 1000 would pass the largest 32-bit number, 2147483647, so the add throws and
    // the count stays.
    g.values.AssignStatement("inv_x = 2147483000 ");
    EXPECT_THROW(g.values.InvAdd("1000,x"), QuestError);  // never wraps
    EXPECT_EQ(g.values.InvCount("x").number(), 2147483000);
}

TEST(Inventory, StopsGrowingAtItsLimits) {
    Inventory inv;
    for (std::size_t i = 0; i < Inventory::kMaxItems; ++i) inv.Add("i" + std::to_string(i), 1, false);
    EXPECT_THROW(inv.Add("one more", 1, false), QuestError);
    inv.Add("i5", 2, false);  // items already held still count on
    EXPECT_EQ(inv.Find("i5"), 3);
    // The count is 1 + 2 = 3, so this takes all of it; the slot is filled again after Compact.
    inv.Remove("i5", 3);
    inv.Compact();
    inv.Add("one more", 1, false);  // a slot freed is a slot to fill
    EXPECT_EQ(inv.Items().size(), Inventory::kMaxItems);

    Inventory names;
    // Each name is one byte longer than half the limit, so either fits alone but not both
    // together. Killing everything gives the bytes back at once.
    const std::string big(Inventory::kMaxNameBytes / 2, 'x');
    names.Add(big + "1", 1, false);
    EXPECT_THROW(names.Add(big + "2", 1, false), QuestError);
    EXPECT_LE(names.NameBytes(), Inventory::kMaxNameBytes);
    names.Kill("");
    names.Add(big + "2", 1, false);
    EXPECT_EQ(names.NameBytes(), big.size() + 1);
}

}  // namespace
}  // namespace tavrin
