// Rerunning the game when its file changes.
#include "fixture.h"

namespace orvane::test {
namespace {

constexpr const char* kNotice = "\n\nЗапущенный файл был изменен, поэтому он загружается заново.\n";

// Starts a counting game and forces one reload, so every test begins with runs at 2, one re-arm
// counted and the recorded age an hour back.
class ReloadTest : public RunnerFixture {
  protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        start(
            "runs = (runs or 0) + 1 kept = kept or 'first' print('run ' .. runs)\n"
            "function parse(s) end",
            &watch);
        // Start-up recorded the age of a file just written. Moving it an hour back makes the check
        // below see a change and record this age instead.
        touch(gamePath, -3600);  // a known age, well in the past
        watch.signal = true;
        runner->reloadCheck();
        watch.signal = false;
    }
    FakeWatch watch;
};

TEST_F(ReloadTest, ASavedGameFileIsRunAgainInTheSameState) {
    command("look");
    runner->typeText(u"half");
    runner->runChunk("kept = 'changed' font.color(0, 0, 255)", "case");
    // Taken after "half" is typed, so the comparison below begins behind the unfinished input,
    // which stays above the notice.
    int before = console.length();
    write("game.lua", "runs = runs + 1 print('run ' .. runs .. ' ' .. kept)");
    touch(gamePath, -1800);
    watch.signal = true;
    EXPECT_TRUE(runner->reloadCheck());
    // The count goes from 2 to 3 and "changed" survives because the file runs in the same Lua
    // state.
    EXPECT_EQ(text(before), std::string(kNotice) + "run 3 changed\n> ");
    CharAttrs notice = attrsOf("Запущенный");
    EXPECT_EQ(notice.color, kRed);
    EXPECT_TRUE(notice.bold);
    EXPECT_EQ(runner->font().color, kBlue);  // the font state survives a reload
    EXPECT_EQ(runner->keeper().at(0), u"look");
    EXPECT_FALSE(watch.signal);  // re-armed
    EXPECT_EQ(runner->inputStart(), console.length());
}

TEST_F(ReloadTest, NoReloadWithoutSignalOrWithTheSameAge) {
    int before = console.length();
    touch(gamePath, -1800);
    EXPECT_FALSE(runner->reloadCheck());  // not signalled
    // Without a signal the watch is not re-armed either; the one counted is from the set-up.
    EXPECT_EQ(watch.rearms, 1);

    watch.signal = true;  // another file changed: re-armed, nothing else
    write("other.lua", "x = 1");
    touch(gamePath, -3600);
    EXPECT_FALSE(runner->reloadCheck());
    EXPECT_EQ(watch.rearms, 2);
    EXPECT_EQ(console.length(), before);
}

TEST_F(ReloadTest, TwoSavesWithinOneTwoSecondStepReloadOnce) {
    using namespace std::chrono;
    // Ages count in steps of two seconds. With t on an even second, t and t + 1 share a step and t
    // + 2 opens the next, so the second save goes unnoticed and the third reloads.
    auto t = floor<seconds>(fs::file_time_type::clock::now()) - seconds(600);
    // The parity is taken on the system clock, as the file clock may count from another epoch.
    if (duration_cast<seconds>(file_clock::to_sys(t).time_since_epoch()).count() % 2)
        t -= seconds(1);  // the start of a two-second step
    fs::last_write_time(gamePath, t);
    watch.signal = true;
    EXPECT_TRUE(runner->reloadCheck());
    fs::last_write_time(gamePath, t + std::chrono::seconds(1));
    watch.signal = true;
    EXPECT_FALSE(runner->reloadCheck());
    fs::last_write_time(gamePath, t + std::chrono::seconds(2));
    watch.signal = true;
    EXPECT_TRUE(runner->reloadCheck());
}

TEST_F(ReloadTest, AMissingGameFileIsReportedAndTheRunGoesOn) {
    fs::remove(gamePath);
    watch.signal = true;
    // A missing file has the age -1, which differs from the recorded one, so the check goes ahead
    // and reports the failed opening.
    EXPECT_TRUE(runner->reloadCheck());
    EXPECT_NE(text().find("cannot open " + gamePath), std::string::npos) << text();
    EXPECT_EQ(fileAge(gamePath), -1);
    command("still here");
    EXPECT_EQ(runner->keeper().at(0), u"still here");
}

}  // namespace
}  // namespace orvane::test
