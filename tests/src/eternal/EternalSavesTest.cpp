// The eternal wave's keys on disk: written in their scopes, and read back by a new process
// opening the same store file.
#include "eternal/EternalSaves.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/save/PPAdapter.h"
#include "engine/data/PrefStore.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalSpawnMemoryService.h"
#include "eternal/EternalWaveSession.h"
#include "eternal/PrestigeSpeedrunTracker.h"
#include "src/eternal/EternalTestClock.h"

namespace {

using namespace EternalSaves;

// Both halves of the test open prefs.db in DataDir() through this fixture, so the second half can
// only find what the first half left in that file.
class EternalKeysOnDisk : public eternaltest::ClockTest {
protected:
    void OpenFileStore() {
        auto store = std::make_unique<engine::PrefStore>();
        ASSERT_TRUE(store->Open((DataDir() / "prefs.db").string()));
        engine::PrefStore::SetDefault(std::move(store));
    }
};

TEST_F(EternalKeysOnDisk, SessionModifierMemoryAndSpeedrunComeBackInANewProcess) {
    OpenFileStore();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    At(Utc(2025, 1, 9, 10));
    EternalWaveSession::StartNewSession();
    // Using one free reroll here leaves 2, the count that must come back after the restart.
    ASSERT_TRUE(EternalRunModifierService::TryUseFreeRerollForOfferSlot(0));
    const std::vector<int32_t> offers = EternalRunModifierService::GetState().CurrentOfferIds;
    const int32_t seed = EternalSpawnMemoryService::GetOrCreateRunSeed();
    ASSERT_NE(EternalSpawnMemoryService::GetOrCreateBossPlan(
                  4, [](engine::SubtractiveRandom& g) -> std::optional<BossSpawnPlan> {
                      BossSpawnPlan p;
                      p.LeftBossIndex = g.Next(0, 9);
                      return p;
                  }),
              nullptr);
    PrestigeSpeedrunTracker::BeginRun();
    // Save and Flush come before the store is let go, because the second half reads from the file
    // and not from memory.
    MyGame::PPAdapter::Save();
    ASSERT_TRUE(engine::PrefStore::Default().Flush());

    // Global session keys under their own names; the run's records in the eternal slot.
    auto& raw = engine::PrefStore::Default();
    EXPECT_TRUE(raw.HasKey("EternalWave_SessionStartUtc"));
    EXPECT_TRUE(raw.HasKey("EternalWave_WindowId"));
    // In the eternal slot NormalizeKey gives these records a name other than the plain key, so the
    // plain key must be absent while the normalized one is present.
    for (std::string_view key : {ModifierStateJson.name, SpawnMemoryStateJson.name, SpeedrunRunStartTicks.name}) {
        EXPECT_FALSE(raw.HasKey(key)) << key;
        EXPECT_TRUE(raw.HasKey(MyGame::PPAdapter::NormalizeKey(key))) << key;
    }

    engine::PrefStore::SetDefault(nullptr);
    // The store goes first, then the process state; reopening the file and choosing the eternal
    // slot again must precede the reads below.
    RestartProcess();
    OpenFileStore();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    At(Utc(2025, 1, 9, 11));
    EXPECT_TRUE(EternalWaveSession::HasActiveSession());
    // 9 January 2025 is a Thursday, hence the THU ending.
    EXPECT_EQ(WindowId.Get(), "20250109-THU");
    EXPECT_EQ(EternalRunModifierService::GetState().CurrentOfferIds, offers);
    EXPECT_EQ(EternalRunModifierService::GetFreeRerollsRemaining(), 2);
    EXPECT_EQ(EternalSpawnMemoryService::GetOrCreateRunSeed(), seed);
    EXPECT_EQ(EternalSpawnMemoryService::GetState().BossPlans.size(), 1u);
    int64_t ms = 0;
    EXPECT_TRUE(PrestigeSpeedrunTracker::TryGetElapsedMilliseconds(ms));
    // The run began at 10:00 and the clock now reads 11:00: 60 × 60 × 1000 = 3,600,000 ms. The
    // time across the restart counts towards the run.
    EXPECT_EQ(ms, 3'600'000);
}

}  // namespace
