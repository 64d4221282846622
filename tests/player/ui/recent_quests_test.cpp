// The ten recent quests: adding, moving to the top, missing files.
#include "player/ui/recent_quests.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrin::ui {
namespace {

class Recent : public ::testing::Test {
  protected:
    std::set<std::string> missing;
    RecentQuests recent{[this](const std::string& p) { return !missing.count(p); }};

    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        for (int i = 0; i < RecentQuests::kSize; ++i) out.push_back(recent.Entry(i));
        return out;
    }
    static std::string Q(int i) { return "/q/" + std::to_string(i) + ".qst"; }
};

TEST_F(Recent, ElevenQuestsLeaveTheLastTenMostRecentFirst) {
    EXPECT_TRUE(recent.PlaceholderVisible());
    for (int i = 1; i <= 11; ++i) recent.Add(Q(i));
    EXPECT_FALSE(recent.PlaceholderVisible());
    for (int i = 0; i < RecentQuests::kSize; ++i) EXPECT_EQ(recent.Entry(i), Q(11 - i));
}

TEST_F(Recent, OpeningAListedQuestMovesItUp) {
    std::vector<std::string> built;
    for (int i = 1; i <= 10; ++i) built.push_back(Q(i));
    recent.Build(built);
    recent.Add(Q(1));
    EXPECT_EQ(Entries(), built);
    recent.Add(Q(4));
    EXPECT_EQ(Entries(), (std::vector<std::string>{Q(4), Q(1), Q(2), Q(3), Q(5), Q(6), Q(7), Q(8),
                                                   Q(9), Q(10)}));
    // Letter case counts: another spelling is another entry.
    recent.Add("/Q/4.qst");
    EXPECT_EQ(recent.Entry(0), "/Q/4.qst");
    EXPECT_EQ(recent.Entry(1), Q(4));
}

TEST_F(Recent, MissingFilesHideUntilANewPathShowsThem) {
    missing = {Q(2)};
    recent.Build({Q(1), Q(2), Q(3)});
    EXPECT_TRUE(recent.Visible(0));
    EXPECT_FALSE(recent.Visible(1));
    EXPECT_FALSE(recent.Visible(3));  // empty
    EXPECT_EQ(recent.SavedPaths(), (std::vector<std::string>{Q(1), Q(3)}));

    recent.Add(Q(9));  // a new path shows every entry without testing the files
    EXPECT_TRUE(recent.Visible(2));
    recent.Add(Q(3));  // a move to the top tests them again
    EXPECT_EQ(recent.Entry(0), Q(3));
    EXPECT_FALSE(recent.Visible(3));
    EXPECT_EQ(recent.SavedPaths(), (std::vector<std::string>{Q(3), Q(9), Q(1)}));

    missing = {Q(1)};
    recent.Build({Q(1)});
    EXPECT_TRUE(recent.PlaceholderVisible());
}

}  // namespace
}  // namespace tavrin::ui
