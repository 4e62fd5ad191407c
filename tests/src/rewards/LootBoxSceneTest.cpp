// Loot chests as the game scene places and opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "cards/CardSaveKeys.h"
#include "cards/ArtifactStacks.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/data/PrefStore.h"
#include "rewards/LootBox.h"
#include "rewards/LootBoxManager.h"
#include "rewards/SandglassManager.h"
#include "run/EnemySpawnerBody.h"
#include "src/combat/QuietGameScene.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

// Clears the save before the scene loads, so the armory starts without artifact cards and the
// stack counts in the test can begin at 1.
class LootBoxScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);  // an empty save
        QuietGameScene::SetUp();
    }
};

}  // namespace

namespace {

// A yellow elite's gold chest is where artifact cards come from: with the gold chest's
// guarantee due it pays one into the armory, a second one stacks onto it, and the stack is
// kept in the pool both save slots share.
TEST_F(LootBoxScene, AYellowElitesGoldChestGrantsArtifactCardsThatStackInTheSharedPool) {
    EnemySpawnerBody* run = EnemySpawnerBody::Of(spawner);
    ASSERT_TRUE(run);
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    LootBoxManager* chests = LootBoxManager::Instance;
    ASSERT_TRUE(armory && chests && SandglassManager::Instance);
    // Finds the index of the first elite template that is both elite and of the Sandglass drop
    // type; the loop stops at the first match, and empty template entries are skipped.
    int yellow = -1;
    for (size_t i = 0; i < run->Tuning().elitePrefabs.size() && yellow < 0; ++i)
        if (const engine::GameObject* t = spawnerprobe::TuningOf(run).elitePrefabs[i].get())
            if (const auto* e = t->GetComponent<EnemyMovement>();
                e && e->isElite && e->eliteDropType == EnemyKind::EliteDropType::Sandglass)
                yellow = static_cast<int>(i);
    ASSERT_GE(yellow, 0) << "the scene has a yellow elite";
    run->runPosition.SetWorld(12);
    // Reads the inventory afresh on each call and skips empty places, so it reflects what the last
    // chest paid.
    auto artifacts = [&] {
        std::vector<SoulArmoryManagerBody::ItemRef> out;
        for (const auto& card : armory->InventoryItems())
            if (card && card->IsArtifact()) out.push_back(card);
        return out;
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // Written anew in each round so that the guarantee is due for both chests, not just the
        // first.
        MyGame::PPAdapter::SetInt(std::string(LootBox::GoldArtifactPityMissedOpensKey) + "_Normal", 11);
        ASSERT_TRUE(run->SpawnEliteEnemyFromIndex(yellow));
        Frame();
        // The spawn call takes an index and its result serves only as a yes or no here, so the
        // living elite is looked up on the field by the same two marks.
        std::vector<EnemyMovement*> live;
        run->GetActiveEnemies(&live);
        auto it = std::find_if(live.begin(), live.end(), [](EnemyMovement* e) {
            return e->isElite && e->eliteDropType == EnemyKind::EliteDropType::Sandglass;
        });
        ASSERT_NE(it, live.end());
        // Counted before the kill, so that one more afterwards proves the elite dropped a chest
        // and that the last in the list is the new one.
        const size_t chestsBefore = chests->activeLootBoxInstances.size();
        (*it)->TakeDamage(BigDouble(1e300), "test");
        Frames(3);
        ASSERT_EQ(chests->activeLootBoxInstances.size(), chestsBefore + 1);
        auto* box = chests->activeLootBoxInstances.back()->GetComponent<LootBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ChestTier(), LootBox::LootBoxTier::Gold);
        box->CollectBox();
        // The chest is gone once it has paid, so box must not be used after these frames.
        Frames(900);  // bounce, reel and pay-out
        const auto held = artifacts();
        ASSERT_EQ(held.size(), 1u) << "one stack";
        // Round 1 leaves a stack of one and round 2 raises the same stack to two.
        EXPECT_EQ(held[0]->stackCount, round);
    }
    EXPECT_NE(CardSaveKeys::SoulArmorySharedArtifacts.Get(), "") << "the stack lives in the shared pool";
    // Loaded from the saved pool and not taken from the running armory, so this checks that both
    // cards were really stored.
    std::vector<SoulArmoryManagerBody::ItemRef> pool = ArtifactStacks::LoadSharedArtifactInventory();
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[0]->stackCount, 2);
}

}  // namespace
