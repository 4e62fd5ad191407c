// The eternal cards' take-at-once switch: off by default, stored at once, one for both slots.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/EternalAutoActivate.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

namespace {

class EternalAutoActivateTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
};

TEST_F(EternalAutoActivateTest, TheChoiceIsStoredAtOnceForBothSlots) {
    EternalAutoActivate fresh;
    fresh.Load();
    EXPECT_FALSE(fresh.Enabled()) << "off until the player turns it on";
    fresh.Set(true);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("EternalAutoActivateCards", 0), 1);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EternalAutoActivate eternal;
    eternal.Load();
    EXPECT_TRUE(eternal.Enabled());
    eternal.Set(false);
    fresh.Load();
    EXPECT_FALSE(fresh.Enabled()) << "a stored off reads as off";
}

}  // namespace
