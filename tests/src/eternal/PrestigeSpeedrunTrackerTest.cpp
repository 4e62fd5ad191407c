// The eternal run's speedrun clock: started once, timed on the trusted clock across
// restarts, dropped when broken, and bound to the slot it runs in.
#include "eternal/PrestigeSpeedrunTracker.h"

#include <gtest/gtest.h>

#include <string>

#include "app/save/PPAdapter.h"
#include "eternal/EternalSaves.h"
#include "src/eternal/EternalTestClock.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;
using namespace EternalSaves;

class Speedrun : public eternaltest::ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    }
};

TEST_F(Speedrun, ElapsedTimeCountsFromTheFirstStartAndIncludesTheTimeAway) {
    int64_t ms = -1;
    EXPECT_FALSE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    EXPECT_EQ(ms, 0);
    At(Utc(2025, 1, 7, 9));
    PrestigeSpeedrunTracker::BeginRun();
    At(Utc(2025, 1, 7, 9, 1));
    PrestigeSpeedrunTracker::BeginRun();  // keeps the first start
    EXPECT_TRUE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    EXPECT_EQ(ms, 60'000);
    EXPECT_EQ(SpeedrunRunStartTicks.Get(), Utc(2025, 1, 7, 9).TicksText());

    RestartProcess();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    At(Utc(2025, 1, 7, 11, 0, 0) + TimeSpan(12'345));  // closed for two hours; 1.2345 ms more
    EXPECT_TRUE(PrestigeSpeedrunTracker::IsRunning());
    EXPECT_TRUE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    EXPECT_EQ(ms, 2 * 3'600'000 + 1) << "truncated to whole milliseconds";

    At(Utc(2025, 1, 7, 8));  // a clock behind the start
    EXPECT_TRUE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    EXPECT_EQ(ms, 0);

    PrestigeSpeedrunTracker::EndRun();
    EXPECT_FALSE(PrestigeSpeedrunTracker::IsRunning());
    EXPECT_EQ(SpeedrunRunActive.Get(), 0);
    EXPECT_FALSE(SpeedrunRunStartTicks.Has());
}

TEST_F(Speedrun, ABrokenStoredRunIsDroppedOnLoad) {
    for (const std::string& text : {std::string("0"), std::string("-3"), std::string("fast"), std::string(),
                                    std::to_string(DateTime::MaxTicks + 1)}) {
        SCOPED_TRACE(text);
        SpeedrunRunActive.Set(1);
        SpeedrunRunStartTicks.Set(text);
        RestartProcess();
        SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
        EXPECT_FALSE(PrestigeSpeedrunTracker::IsRunning());
        EXPECT_EQ(SpeedrunRunActive.Get(), 0);
        EXPECT_FALSE(SpeedrunRunStartTicks.Has());
    }
}

TEST_F(Speedrun, AResetForgetsARunningClock) {
    PrestigeSpeedrunTracker::BeginRun();
    PrestigeSpeedrunTracker::ResetPersistentState();
    EXPECT_FALSE(PrestigeSpeedrunTracker::IsRunning());
    EXPECT_FALSE(SpeedrunRunStartTicks.Has());
    PrestigeSpeedrunTracker::SetPreferredBracket(50);
    EXPECT_EQ(PrestigeSpeedrunTracker::GetPreferredBracket(), 50);
}

// Back in the normal slot the eternal clock reads as stopped, and ending it there writes
// nothing into the normal slot; the eternal slot's clock is found running on return.
TEST_F(Speedrun, TheClockFollowsItsSlot) {
    At(Utc(2025, 1, 7, 9));
    PrestigeSpeedrunTracker::BeginRun();
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    const auto normalKeys = [] {
        std::string all;
        for (std::string_view key : {SpeedrunRunActive.name, SpeedrunRunStartTicks.name, SpeedrunPreferredBracket.name})
            all += std::string(key) + "=" + (MyGame::PPAdapter::HasKey(key) ? MyGame::PPAdapter::GetString(key) : "-") + ";";
        return all;
    };
    const std::string before = normalKeys();
    EXPECT_FALSE(PrestigeSpeedrunTracker::IsRunning());
    PrestigeSpeedrunTracker::EndRun();
    int64_t ms = 0;
    EXPECT_FALSE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    EXPECT_EQ(normalKeys(), before);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    At(Utc(2025, 1, 7, 9, 0, 30));
    EXPECT_TRUE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    EXPECT_EQ(ms, 30'000);
}

}  // namespace
