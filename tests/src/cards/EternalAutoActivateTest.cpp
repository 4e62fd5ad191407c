// The eternal cards' take-at-once switch: off by default, stored at once, one for both slots;
// its toggle shows the choice without telling it, its row only in the eternal slot.
#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/EternalAutoActivate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "support/EngineFixture.h"

namespace {

// Checks EternalAutoActivate, which keeps one on/off choice in the store and shows it on a toggle
// and row handed to it. Each test starts in the normal slot on a reset store, where an unset
// choice reads as off. Separate objects share the choice through the store alone, so one has to
// Load to learn what another has set.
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

    // Changing the slot between the write and the read is the point here: a value kept per slot
    // would read as off again.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EternalAutoActivate eternal;
    eternal.Load();
    EXPECT_TRUE(eternal.Enabled());
    eternal.Set(false);
    fresh.Load();
    EXPECT_FALSE(fresh.Enabled()) << "a stored off reads as off";
}

}  // namespace

namespace {

TEST_F(EternalAutoActivateTest, TheSwitchShowsTheChoiceQuietlyAndOnlyInTheEternalSlot) {
    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::GameObject* row = engine::UiFactory::CreateNode("Row", &canvas->transform())->gameObject();
    engine::Toggle* toggle = engine::UiFactory::CreateToggle("Toggle", &row->transform(), false);
    int told = 0;
    // Counts the toggle's change events, so setting it without raising one leaves the count at 0.
    auto sub = toggle->onValueChanged.Subscribe([&](bool) { ++told; });

    EternalAutoActivate autoActivate;
    autoActivate.ShowSwitch(true);  // nothing handed over: nothing to show
    autoActivate.Set(true);
    autoActivate.SetSwitch(toggle, row);
    // The call that hides the row still brings the toggle up to date: it was created off and must
    // read on afterwards.
    autoActivate.ShowSwitch(false);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(told, 0) << "showing the choice is no change of it";
    EXPECT_FALSE(row->activeSelf());
    EXPECT_TRUE(toggle->gameObject()->activeSelf()) << "the row hides, not the toggle";
    autoActivate.ShowSwitch(true);
    EXPECT_TRUE(row->activeSelf());

    // Without a row the toggle itself shows and hides.
    EternalAutoActivate bare;
    // This object has not called Load, so its choice is off although the store holds on. Showing
    // it must turn the toggle, left on by the first object, off again.
    bare.SetSwitch(toggle, nullptr);
    EXPECT_EQ(bare.Row(), toggle->gameObject());
    bare.ShowSwitch(false);
    EXPECT_FALSE(toggle->gameObject()->activeSelf());
    EXPECT_FALSE(toggle->isOn()) << "its own choice is off";
}

}  // namespace
