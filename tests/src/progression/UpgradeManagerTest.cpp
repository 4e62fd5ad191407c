/*
 * Checks the upgrade manager without any panel: buying levels, saving them per slot, and writing
 * the resulting stats to the ledger, which the fake archer and castle read back. Each test starts
 * from one simulated scene load. A test about saved levels writes them first and then reboots,
 * because the manager picks them up while loading. Refused purchases are checked for side effects
 * as well as for their return value.
 */
#include "progression/UpgradeManager.h"

#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include "app/save/PP.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/progression/UpgradeFakes.h"

namespace {

using engine::BigDouble;
using MyGame::PPAdapter;

class UpgradeManagerTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        savetest::SaveTest::SetUp();
        Boot();
    }
    // One game-scene load: the field, the gold and a fresh manager reading the saved levels.
    void Boot() {
        // The start-up reset comes first, so that static state from an earlier boot is gone before
        // the save slot and the new objects are set up.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::Initialize();
        auto* field = engine::GameObject::Create("Field");
        archer = field->AddComponent<vtest::FakeArcherStats>();
        castle = field->AddComponent<vtest::FakeCastleStats>();
        gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
        manager = MakeManager();
    }
    UpgradeManager* MakeManager() {
        auto* go = engine::GameObject::Create("UpgradeManager");
        // Inactive while its references are assigned, so that its start-up code already finds the
        // gold, the archer and the castle when it is activated.
        go->SetActive(false);
        auto* m = go->AddComponent<UpgradeManager>();
        m->goldManager = gold;
        m->archer = archer;
        m->lifeManager = castle;
        go->SetActive(true);
        return m;
    }
    void Reboot() {
        // Boot assigns new objects to all four pointers below, so a pointer copied before a reboot
        // must not be used after it.
        Restart();
        Boot();
    }

    vtest::FakeArcherStats* archer = nullptr;
    vtest::FakeCastleStats* castle = nullptr;
    GoldManager* gold = nullptr;
    UpgradeManager* manager = nullptr;
};

TEST_F(UpgradeManagerTest, AFreshSavePushesNothingAndPricesTheFirstLevel) {
    ASSERT_EQ(manager->upgrades.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // A row's position equals its enum value; the prestige test also relies on this when it
        // walks both by one index.
        EXPECT_EQ(manager->upgrades[i].type, static_cast<UpgradeType>(i));
        EXPECT_EQ(manager->upgrades[i].level, 0);
    }
    EXPECT_EQ(archer->damage(), BigDouble(1));
    EXPECT_EQ(archer->critChance(), 0.0f);
    EXPECT_EQ(castle->maxHealth(), BigDouble(75));
    // The price is a fraction, below one whole gold.
    EXPECT_NEAR(manager->GetUpgradeCost(UpgradeType::Attack).ToDouble(), 0.917063, 1e-6);
}

TEST_F(UpgradeManagerTest, PurchasesAreSavedAndPushedAgainAfterARestart) {
    gold->SetGold(100);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager->UpgradeAttribute(UpgradeType::Attack, true, 1));
    // Each attack level adds 1 to the default damage of 1, so three levels give 4.
    EXPECT_EQ(archer->damage(), BigDouble(4));
    // The level is stored as text under the slot's prefix, and the integer read must understand
    // the same entry.
    EXPECT_EQ(PP::GetString("save_UpgradeLevel_Attack"), "3");
    EXPECT_EQ(PP::GetInt("save_UpgradeLevel_Attack"), 3);

    Reboot();
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::Attack), 3);
    EXPECT_EQ(archer->damage(), BigDouble(4)) << "the three saved levels are pushed at load";
}

TEST_F(UpgradeManagerTest, SavedLevelsPushEveryStatAtLoad) {
    PPAdapter::SetInt("UpgradeLevel_CriticalChance", 3);
    PPAdapter::SetInt("UpgradeLevel_Health", 4);
    PPAdapter::SetInt("UpgradeLevel_HealthRegen", 7);
    PPAdapter::SetInt("UpgradeLevel_AttackSpeed", 120);  // above the cap: taken as stored
    PPAdapter::SetInt("UpgradeLevel_ArcherRange", 10);
    PPAdapter::Save();
    Reboot();

    // Each level's diminished step, added in turn.
    float crit = 0;
    // Steps shrink with the level: the first adds 0.0001 * 2500 / 2501, about 0.00009996. The
    // comparison is exact, so this loop has to add floats in the same order as the manager.
    for (int k = 1; k <= 3; ++k) crit += 0.0001f * (2500.0f / (2500.0f + static_cast<float>(k)));
    EXPECT_EQ(archer->critChance(), crit);
    EXPECT_EQ(castle->maxHealth(), BigDouble(79));
    EXPECT_EQ(castle->regenPercent(), CastleStats::UpgradeRegenPercentPerTick(7))
        << "regeneration comes from the total level";
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::AttackSpeed), 120);
    // All 120 levels count, including those above the cap of 100: 1 + 1.2 = 2.2.
    EXPECT_FLOAT_EQ(archer->fireRate(), 1 + 0.01f * 120);
    EXPECT_FLOAT_EQ(archer->range(), 3 + 0.002f * 10);
}

TEST_F(UpgradeManagerTest, APurchaseThatDoesNotFitUnderTheCapIsRefusedWhole) {
    PPAdapter::SetInt("UpgradeLevel_AttackSpeed", 95);
    Reboot();
    gold->SetGold(BigDouble(1e12));
    // 95 + 10 would pass the cap of 100. The manager does not trim the request to 5, so a caller
    // has to ask for a number that fits, as the second half of the test does.
    EXPECT_FALSE(manager->UpgradeAttribute(UpgradeType::AttackSpeed, true, 10));
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::AttackSpeed), 95);
    EXPECT_EQ(gold->currentGold, BigDouble(1e12));

    // Read before buying, because the price depends on the current level.
    BigDouble price = manager->GetTotalUpgradeCost(UpgradeType::AttackSpeed, 5);
    EXPECT_TRUE(manager->UpgradeAttribute(UpgradeType::AttackSpeed, true, 5));
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::AttackSpeed), 100);
    EXPECT_EQ(gold->currentGold, BigDouble(1e12) - price);
}

TEST_F(UpgradeManagerTest, ShortGoldAndMissingRowsChangeNothing) {
    gold->SetGold(BigDouble(0.9));
    EXPECT_FALSE(manager->UpgradeAttribute(UpgradeType::Attack, true, 1)) << "0.917063 needed";
    // There is no row for this type: buying fails, and the level and cost queries below answer
    // zero.
    EXPECT_FALSE(manager->UpgradeAttribute(UpgradeType::GoldReward, true, 1));
    EXPECT_FALSE(manager->UpgradeAttribute(UpgradeType::Attack, true, -3)) << "levels never go down";
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::GoldReward), 0);
    EXPECT_EQ(manager->GetUpgradeCost(UpgradeType::GoldReward), BigDouble::Zero);
    EXPECT_EQ(manager->GetTotalUpgradeCost(UpgradeType::GoldReward, 5), BigDouble::Zero);
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::Attack), 0);
    EXPECT_EQ(gold->currentGold, BigDouble(0.9));
    // A refused purchase must not even create the save entry.
    EXPECT_FALSE(PPAdapter::HasKey("UpgradeLevel_Attack"));
}

TEST_F(UpgradeManagerTest, ZeroLevelsSpendNothingButStillSaveAndNotify) {
    gold->SetGold(5);
    int goldEvents = 0;
    auto goldSub = gold->OnGoldChanged.Subscribe([&](BigDouble) { ++goldEvents; });
    std::vector<std::pair<UpgradeType, int>> notes;
    auto noteSub = UpgradeManager::UpgradeLevelChanged().Subscribe(
        [&](UpgradeType t, int level) { notes.push_back({t, level}); });

    // Zero levels is a valid purchase: it returns true, raises the gold event once with the
    // balance unchanged, writes the save entry and reports level 0.
    EXPECT_TRUE(manager->UpgradeAttribute(UpgradeType::Health, true, 0));
    EXPECT_EQ(gold->currentGold, BigDouble(5));
    EXPECT_EQ(goldEvents, 1);
    EXPECT_TRUE(PPAdapter::HasKey("UpgradeLevel_Health"));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], std::make_pair(UpgradeType::Health, 0));

    EXPECT_TRUE(manager->UpgradeAttribute(UpgradeType::Health, true, 2));
    EXPECT_EQ(notes.back(), std::make_pair(UpgradeType::Health, 2));
}

TEST_F(UpgradeManagerTest, WithoutAGoldHolderOnlyFreeLevelsAreGiven) {
    // Removed at once, with no frame in between, so the next call already runs without a gold
    // holder.
    engine::DestroyImmediate(gold->gameObject());
    EXPECT_FALSE(manager->UpgradeAttribute(UpgradeType::Attack, true, 1));
    // The second argument decides whether gold is spent; with false the levels are granted even
    // though nothing could pay for them.
    EXPECT_TRUE(manager->UpgradeAttribute(UpgradeType::Attack, false, 2));
    EXPECT_EQ(manager->GetUpgradeLevel(UpgradeType::Attack), 2);
}

TEST_F(UpgradeManagerTest, PrestigeResetZeroesTheEternalSlotOnly) {
    gold->SetGold(1000);
    manager->UpgradeAttribute(UpgradeType::Attack, true, 2);
    // The two levels above went to the normal slot. The writes of 9 below land in the eternal
    // slot, so the zeros checked afterwards can only come from the reset.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    for (const Upgrade& u : manager->upgrades) PPAdapter::SetInt(std::string("UpgradeLevel_") +
                                                                 std::string(UpgradeTypeName(u.type)), 9);
    manager->ResetForPrestige();

    for (int i = 0; i < 7; ++i) {
        std::string name(UpgradeTypeName(static_cast<UpgradeType>(i)));
        EXPECT_EQ(PP::GetString("save_eternal_UpgradeLevel_" + name), "0") << name;
        EXPECT_EQ(manager->upgrades[i].level, 0);
    }
    // The levels are already 0, but the ledger still holds the two bought ones: 1 + 2 = 3.
    EXPECT_EQ(archer->damage(), BigDouble(3)) << "pushed bonuses stay until the reload";
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    // Read after switching back: the normal slot's level is untouched.
    EXPECT_EQ(PPAdapter::GetInt("UpgradeLevel_Attack"), 2);
}

TEST_F(UpgradeManagerTest, ASecondManagerGivesWayAndADestroyedOneIsGone) {
    engine::Ref<UpgradeManager> second = MakeManager();
    EXPECT_EQ(UpgradeManager::Instance, manager);
    // The first manager stays the instance throughout. The newcomer is gone only after a frame has
    // passed, which the tracked reference shows by turning empty.
    Frame();
    EXPECT_FALSE(second);
    engine::Destroy(manager->gameObject());
    Frame();
    EXPECT_EQ(UpgradeManager::Instance, nullptr);
}

}  // namespace
