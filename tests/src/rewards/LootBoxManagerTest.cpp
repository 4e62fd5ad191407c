/*
 * Exercises the chest manager's two saved states: the list of chests lying on the field and the
 * counters that decide when a chest is robbed. Most tests put values in the preferences or call
 * the manager, then restart it and compare what it loaded. Records in lootBoxDataList and objects
 * in activeLootBoxInstances are checked separately, since the first is what gets saved and the
 * second is what the player sees. Chance and clock are supplied by the tests, so the outcomes are
 * exact.
 */
#include "rewards/LootBoxManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

using Tier = LootBox::LootBoxTier;
using timetest::Utc;

class Chests : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        Make();
    }
    // Builds the chest template and a manager on top of whatever is saved at that moment, so it
    // serves for both the first start and a restart.
    void Make() {
        auto* t = engine::GameObject::CreateTemplate("Chest");
        t->AddComponent<engine::SpriteRenderer>();
        t->AddComponent<LootBox>();
        auto* go = engine::GameObject::Create("LootBoxManager");
        // Kept inactive until the template is assigned, so that the manager starts with it in
        // place; it needs the template to put the saved chests back.
        go->SetActive(false);
        manager = go->AddComponent<LootBoxManager>();
        manager->lootBoxPrefab = t;
        go->SetActive(true);
        Frame();
    }
    // Replaces manager as well, so pointers to the old manager or its chests must not be used
    // afterwards.
    void RestartGame() {
        Restart();
        Make();
    }
    static Tier TierOn(engine::GameObject* chest) { return chest->GetComponent<LootBox>()->ChestTier(); }
    LootBoxManager* manager = nullptr;
};

TEST_F(Chests, ASixthChestEvictsTheOldestAndTheListSurvivesARestartWhereTheChestsLay) {
    // Chests lie at x = 0 to 5, the odd ones gold. The sixth pushes out the silver one at 0, so
    // the list now begins with the gold one at 1, saved as tier 1.
    for (int i = 0; i < 6; ++i) manager->SpawnLootBox({static_cast<float>(i), 0.5f, 0}, i % 2 ? Tier::Gold : Tier::Silver);
    Frame();
    ASSERT_EQ(manager->lootBoxDataList.size(), 5u);
    EXPECT_EQ(manager->lootBoxDataList.front().posX, 1);
    EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<LootBox>().size()), 5);
    EXPECT_EQ(MyGame::PPAdapter::GetString("LootBoxData").rfind(R"({"lootBoxes":[{"posX":1.0,"posY":0.5,"posZ":0.0,"tier":1})", 0),
              0u)
        << MyGame::PPAdapter::GetString("LootBoxData");

    RestartGame();
    ASSERT_EQ(manager->activeLootBoxInstances.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        engine::GameObject* chest = manager->activeLootBoxInstances[i].get();
        ASSERT_TRUE(chest);
        EXPECT_EQ(chest->transform().position().x, static_cast<float>(i + 1));
        // Chest i was spawned with number i + 1, hence the shifted test for gold: the first left
        // is number 1, a gold one.
        EXPECT_EQ(TierOn(chest), (i + 1) % 2 ? Tier::Gold : Tier::Silver);
    }
}

TEST_F(Chests, SavedTiersAboveZeroReadGoldAndABrokenListReadsEmpty) {
    // Tier 7 has no chest of its own and reads as gold; -1 reads as silver.
    MyGame::PPAdapter::SetString("LootBoxData", R"({"lootBoxes":[{"posX":1,"posY":2,"posZ":0,"tier":7},{"posX":3,"posY":2,"posZ":0,"tier":-1}]})");
    RestartGame();
    ASSERT_EQ(manager->activeLootBoxInstances.size(), 2u);
    EXPECT_EQ(TierOn(manager->activeLootBoxInstances[0].get()), Tier::Gold);
    EXPECT_EQ(TierOn(manager->activeLootBoxInstances[1].get()), Tier::Silver);

    MyGame::PPAdapter::SetString("LootBoxData", "{not json");
    MyGame::PPAdapter::SetInt("SpecialEnemy_OpenStreak", 4);
    // Opened before the restart, because the warning is written while the manager loads.
    engine::LogCapture log;
    RestartGame();
    EXPECT_TRUE(manager->activeLootBoxInstances.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[LootBoxManager] saved chests unreadable"));
    EXPECT_EQ(manager->opensSinceLastSpecial, 4);  // the rest of the save stays
}

// One stored chest that did not read once emptied the whole list, and the next save wrote
// the empty list over every chest.
TEST_F(Chests, AStoredChestThatDoesNotReadIsKeptAsStoredAndCostsNoOther) {
    // Four entries: two good chests around one whose posX is text and one that is not an object at
    // all.
    MyGame::PPAdapter::SetString("LootBoxData",
                                 R"({"lootBoxes":[{"posX":1,"posY":2,"posZ":0,"tier":1},{"posX":"left","tier":0},)"
                                 R"("box",{"posX":3,"posY":2,"posZ":0,"tier":0}]})");
    engine::LogCapture log;
    RestartGame();
    ASSERT_EQ(manager->activeLootBoxInstances.size(), 2u);
    EXPECT_EQ(log.Count("kept unchanged"), 2);
    // A new chest makes the manager write its list again, which is the moment the two unreadable
    // entries could be lost.
    manager->SpawnLootBox({5, 0.5f, 0}, Tier::Gold);
    RestartGame();
    EXPECT_EQ(manager->activeLootBoxInstances.size(), 3u);
    const std::string stored = MyGame::PPAdapter::GetString("LootBoxData");
    // The search text runs to the closing brackets, so the kept entries must stand at the end of
    // the list, unchanged and in their old order.
    EXPECT_NE(stored.find(R"({"posX":"left","tier":0},"box"]})"), std::string::npos) << stored;
}

TEST_F(Chests, OpeningAChestForgetsItsOwnRecordEvenWhenAnotherLiesOnTheSameSpot) {
    manager->SpawnLootBox({1, 1, 0}, Tier::Silver);
    manager->SpawnLootBox({1, 1, 0}, Tier::Gold);
    // Both records hold the same position, so a match by place alone could drop the silver one;
    // the tier left must be 0.
    manager->RemoveLootBox(manager->activeLootBoxInstances[1].get());
    ASSERT_EQ(manager->lootBoxDataList.size(), 1u);
    EXPECT_EQ(manager->lootBoxDataList[0].tier, 0);
}

TEST_F(Chests, TheftChanceGrowsByFifteenPercentPerOpeningUpToCertaintyAtTheSeventh) {
    auto random = std::make_shared<engine::ScriptedRandom>();
    engine::Random::SetSource(random);
    manager->specialsLeftToday = 3;
    // The chance is 0.15 times the openings since the last theft plus one; the seventh would be
    // 1.05 and is capped at 1.
    const float chances[] = {0.15f, 0.30f, 0.45f, 0.60f, 0.75f, 0.90f, 1.0f};
    for (int k = 0; k < 7; ++k) {
        int snapshot = -1;
        // The last step has no miss to test, as its chance is already 1.
        if (k < 6) {
            manager->opensSinceLastSpecial = k;
            // A draw just above the chance misses and lengthens the streak: 0.151 against 0.15
            // moves it from 0 to 1.
            random->Values({chances[k] + 0.001f});
            EXPECT_FALSE(manager->ShouldSpawnSpecialEnemy(snapshot)) << k;
            // The snapshot is the streak as it was before the roll, on a hit or a miss; a refund
            // takes such a value to restore it.
            EXPECT_EQ(snapshot, k);
            EXPECT_EQ(manager->opensSinceLastSpecial, k + 1);
        }
        manager->opensSinceLastSpecial = k;
        random->Values({chances[k] - 0.001f});
        EXPECT_TRUE(manager->ShouldSpawnSpecialEnemy(snapshot)) << k;
        EXPECT_EQ(snapshot, k);
        EXPECT_EQ(manager->opensSinceLastSpecial, 0);
        EXPECT_EQ(MyGame::PPAdapter::GetInt("SpecialEnemy_OpenStreak", -1), 0);
        // Filled up again so that the daily limit of three does not stop the later steps.
        manager->specialsLeftToday = 3;
    }
    // None left: no theft and the streak stays.
    manager->specialsLeftToday = 0;
    // A streak of 6 would make the theft certain if one were left.
    manager->opensSinceLastSpecial = 6;
    int snapshot = -1;
    EXPECT_FALSE(manager->ShouldSpawnSpecialEnemy(snapshot));
    EXPECT_EQ(manager->opensSinceLastSpecial, 6);
    // The source is global; without this, later tests would draw from this script.
    engine::Random::SetSource(nullptr);
}

TEST_F(Chests, ARefundGivesOneTheftBackButNeverMoreThanTheDailyThree) {
    manager->specialsLeftToday = 0;
    manager->RefundSpecialEnemySpawn(5);
    EXPECT_EQ(manager->specialsLeftToday, 1);
    EXPECT_EQ(manager->opensSinceLastSpecial, 5);
    // Five refunds from 1 would reach 6 but stop at 3, and the negative streak is stored as 0.
    for (int i = 0; i < 5; ++i) manager->RefundSpecialEnemySpawn(-2);
    EXPECT_EQ(manager->specialsLeftToday, 3);
    EXPECT_EQ(manager->opensSinceLastSpecial, 0);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("SpecialEnemy_DailyCount", -1), 3);
}

TEST_F(Chests, TheThreeDailyTheftsRefillOnlyAcrossEightOClockUtc) {
    struct Case {
        const char* stamp;
        const char* now;
        bool refilled;
    } cases[] = {
        {"2026-03-10T07:59:00.0000000Z", "Tue, 10 Mar 2026 08:01:00 GMT", true},
        {"2026-03-10T08:01:00.0000000Z", "Tue, 10 Mar 2026 09:00:00 GMT", false},
        {"2026-03-09T09:00:00.0000000Z", "Tue, 10 Mar 2026 07:00:00 GMT", false},
        {"2026-03-09T09:00:00.0000000Z", "Tue, 10 Mar 2026 08:00:00 GMT", true},
    };
    // What counts is whether 08:00 lies between stamp and clock, not the time passed: two minutes
    // from 07:59 to 08:01 refill, while 22 hours from 09:00 to 07:00 do not. Reaching 08:00
    // exactly is enough.
    for (const Case& c : cases) {
        MyGame::PPAdapter::SetString("SpecialEnemy_LastReset", c.stamp);
        // One left tells the outcomes apart: a refill reads 3, an untouched count 1.
        MyGame::PPAdapter::SetInt("SpecialEnemy_DailyCount", 1);
        RestartGame();
        SyncAt(c.now);
        Frame();  // the counters load once the clock has synced
        EXPECT_EQ(manager->specialsLeftToday, c.refilled ? 3 : 1) << c.stamp << " -> " << c.now;
    }
    // At exactly 08:00 the next reset is a day later; one second earlier it is the same morning's.
    EXPECT_EQ(manager->NextReset(Utc(2026, 3, 10, 8, 0, 0)), Utc(2026, 3, 11, 8, 0, 0));
    EXPECT_EQ(manager->NextReset(Utc(2026, 3, 10, 7, 59, 59)), Utc(2026, 3, 10, 8, 0, 0));
}

}  // namespace
