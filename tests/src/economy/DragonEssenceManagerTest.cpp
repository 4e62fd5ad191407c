/*
 * Checks that the dragon essence balance stays tied to the save slot it was loaded from, and that
 * a HUD can follow it. Each test starts in the Normal slot on an empty store and then moves
 * between slots through SaveSlotManager. The flag passed to UseSlot decides whether the holder is
 * told: a told holder reloads at once, while an untold one has to notice the change before its
 * next write. Results are read from the holder and from PPAdapter, whose keys resolve to the slot
 * in use.
 */
#include "economy/DragonEssenceManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/DragonEssenceHUD.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

class DragonEssence : public economytest::EconomyTest {
protected:
    DragonEssenceManager* Make() {
        return engine::GameObject::Create("DragonEssenceManager")->AddComponent<DragonEssenceManager>();
    }
};

TEST_F(DragonEssence, SlotSwitchesAnnounceEachSlotsOwnBalance) {
    DragonEssenceManager* dragon = Make();
    dragon->Add(5);
    std::vector<int> announced;
    auto sub = dragon->OnEssenceChanged.Subscribe([&](int n) { announced.push_back(n); });
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    // Eternal has nothing saved, so the first switch announces 0, and the way back reloads
    // Normal's 5. Add(5) itself is absent because the subscription came after it.
    EXPECT_EQ(announced, (std::vector<int>{0, 5}));
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DragonEssences", -1), 5);
}

TEST_F(DragonEssence, WritesDuringASlotSwitchAreRefusedAndLogged) {
    DragonEssenceManager* dragon = Make();
    dragon->Add(5);
    engine::LogCapture log;
    SaveSlotManager::EnterSlotTransition();
    EXPECT_FALSE(dragon->TrySpend(3));
    dragon->Add(2);
    SaveSlotManager::ExitSlotTransition();
    // Refused calls are dropped, not queued: the balance is still 5 after the transition, so the
    // first spend of 3 leaves 2 and the next one fails.
    EXPECT_EQ(dragon->Essences, 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "[DragonEssenceManager] Skipped TrySpend during save-slot transition."));
    EXPECT_TRUE(log.Contains("[DragonEssenceManager] Skipped Add during save-slot transition."));
    EXPECT_TRUE(dragon->TrySpend(3));
    EXPECT_FALSE(dragon->TrySpend(3)) << "2 left";
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DragonEssences", -1), 2);
}

TEST_F(DragonEssence, AStaleBalanceIsReloadedBeforeAWriteAndNeverSaved) {
    DragonEssenceManager* dragon = Make();
    dragon->Add(5);
    engine::LogCapture log;
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);  // nobody told
    dragon->Add(2);
    EXPECT_TRUE(log.Contains("[DragonEssenceManager] Reloading stale Normal state before writing to Eternal (Add)."));
    // The holder still had Normal's 5 in memory. It must take Eternal's 0 before adding 2; without
    // the reload, 7 would land in the wrong slot.
    EXPECT_EQ(dragon->Essences, 2);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DragonEssences", -1), 2);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DragonEssences", -1), 5) << "the normal slot kept its own";
}

TEST_F(DragonEssence, PrestigeResetActsOnlyInTheEternalSlot) {
    DragonEssenceManager* dragon = Make();
    dragon->Add(4);
    engine::LogCapture log;
    dragon->ResetForPrestige();
    EXPECT_EQ(dragon->Essences, 4);
    EXPECT_TRUE(log.Contains("[DragonEssenceManager] ResetForPrestige ignored outside the Eternal save slot."));
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    dragon->Add(3);
    dragon->ResetForPrestige();
    EXPECT_EQ(dragon->Essences, 0);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("DragonEssences", -1), 0);
}

TEST_F(DragonEssence, AHudEnabledBeforeTheHolderShowsItsBalanceOnceItExists) {
    MyGame::PPAdapter::SetInt("DragonEssences", 7);
    auto* hud = engine::GameObject::Create("Hud")->AddComponent<DragonEssenceHUD>();
    hud->amountText = hud->gameObject()->AddComponent<engine::Label>();
    Frames(3);
    // The saved 7 is not enough: the HUD reads the holder, so its label stays empty until one
    // exists. After that, a change shows without waiting for a frame.
    EXPECT_EQ(hud->amountText->text(), "");
    DragonEssenceManager* dragon = Make();
    Frame();
    EXPECT_EQ(hud->amountText->text(), "7");
    dragon->Add(1);
    EXPECT_EQ(hud->amountText->text(), "8");
}

}  // namespace
