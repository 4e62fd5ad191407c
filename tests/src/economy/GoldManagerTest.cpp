/*
 * Checks how gold is priced per kill and per minute, and how the balance is changed, saved and
 * shown. Pricing tests add an EnemySpawnerBody whose world number drives the price; balance tests
 * need only the holder, which works without a run. The balance is stored as text under CurrentGold
 * and read when a holder is created, so load tests prepare the store first and then make a new
 * holder.
 */
#include "economy/GoldManager.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Label.h"
#include "eternal/EternalRunModifierService.h"
#include "run/EnemySpawnerBody.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/eternal/EternalTestRun.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;
using MyGame::PPAdapter;

namespace {

class Gold : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    void TearDown() override {
        // The modifier service is reached through static calls, so a modifier begun in one test
        // would still price kills in the next.
        EternalRunModifierService::Reset();
        SaveTest::TearDown();
    }
    // The run state the prices read; it never starts its loop here.
    EnemySpawnerBody* MakeRun(int world) {
        auto* go = engine::GameObject::Create("Run");
        // The object stays inactive until the auto-start flag is cleared. Adding the component to
        // an active object would let it wake with the flag's default.
        go->SetActive(false);
        auto* run = go->AddComponent<EnemySpawnerBody>();
        spawnerprobe::TuningOf(run).autoStartGameOnSceneStart = false;
        go->SetActive(true);
        run->runPosition.SetWorld(world);
        return run;
    }
    GoldManager* MakeGold() {
        auto* go = engine::GameObject::Create("Gold");
        // Held inactive so that the label is in place when the component wakes and loads its
        // balance.
        go->SetActive(false);
        auto* g = go->AddComponent<GoldManager>();
        g->goldText = engine::GameObject::Create("GoldText")->AddComponent<engine::Label>();
        go->SetActive(true);
        return g;
    }
};

TEST_F(Gold, KillGoldByKindAndWorld) {
    EnemySpawnerBody* run = MakeRun(1);
    GoldManager* gold = MakeGold();
    // A plain kill pays 1.618^(world - 1), doubled through world 10. World 10 gives 75.9988 * 2 =
    // 151.9976, while world 11 gives 122.966 with no doubling, so the price drops there. In world
    // 1 a boss pays twice and an event enemy fifty times the plain 2. A negative factor pays 0 and
    // takes nothing away.
    struct Case {
        int world;
        bool boss, event;
        float factor;
        double paid;
    } cases[] = {{1, false, false, 1, 2},         {1, true, false, 1, 4},       {1, false, true, 1, 100},
                 {1, false, false, 5, 10},        {10, false, false, 1, 151.9976}, {11, false, false, 1, 122.966},
                 {1, false, false, -2, 0}};
    for (auto c : cases) {
        run->runPosition.SetWorld(c.world);
        BigDouble paid = gold->AddGold(c.boss, false, c.event, false, c.factor);
        EXPECT_NEAR(paid.ToDouble(), c.paid, 1e-3) << c.world << " " << c.boss << " " << c.event << " " << c.factor;
    }
}

TEST_F(Gold, KillPriceFollowsGrowthAndTurboChangedBetweenKills) {
    MakeRun(3);
    GoldManager* gold = MakeGold();
    EXPECT_NEAR(gold->AddGold(false, false, false, false, 1).ToDouble(), 2 * 1.618 * 1.618, 1e-9);
    // Growth and turbo are changed on a live holder, so a price worked out earlier must not be
    // reused. World 3 has two growth steps: 2 * 2 * 2 = 8 with the turbo, 4 once turboWorlds ends
    // at 2, and 4 * 3 = 12 with the factor raised to 3.
    gold->goldGrowthFactor = 2;
    EXPECT_NEAR(gold->AddGold(false, false, false, false, 1).ToDouble(), 8, 1e-9);
    EXPECT_NEAR(gold->GetPlainKillGold().ToDouble(), 8, 1e-9);
    gold->turboWorlds = 2;
    EXPECT_NEAR(gold->AddGold(false, false, false, false, 1).ToDouble(), 4, 1e-9) << "world 3 is past the turbo";
    gold->turboWorlds = 10;
    gold->turboFactor = 3;
    EXPECT_NEAR(gold->AddGold(false, false, false, false, 1).ToDouble(), 12, 1e-9);
}

TEST_F(Gold, EveryKillIsSavedAndShownEvenWhenItPaysNothing) {
    MakeRun(3);
    GoldManager* gold = MakeGold();
    EternalRunModifierDefinition nothing;
    nothing.Id = EternalRunModifierId::GoldRush;
    // A zero multiplier is the way to get a kill that pays nothing while still taking the normal
    // path through AddGold.
    nothing.GoldRewardMultiplier = 0.0f;
    EternalRunModifierService::SetDefinition(nothing);
    eternaltest::BeginModifierRun(EternalRunModifierId::GoldRush);
    // The run modifiers' share, as the eternal room's scene part wires it.
    GoldManager::goldRewardMultiplier = &EternalRunModifierService::GetGoldRewardMultiplier;
    int changes = 0;
    auto sub = gold->OnGoldChanged.Subscribe([&](BigDouble) { ++changes; });
    EXPECT_EQ(gold->AddGold(false, false, false, false, 1), BigDouble::Zero);
    // The event and the save do not depend on the amount: subscribers hear of a kill worth zero as
    // well.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(PPAdapter::HasKey("CurrentGold"));
    EXPECT_FALSE(Store().HasPendingChanges()) << "each change is flushed";
    // The hook is a static member shared by the tests in this program, so it is taken off before
    // the next one prices a kill.
    GoldManager::goldRewardMultiplier = nullptr;
}

TEST_F(Gold, BalanceRoundTripsAsBigNumberText) {
    GoldManager* gold = MakeGold();
    gold->SetGold(BigDouble::Parse("3.2E+25").value());
    // Both forms matter: a large value keeps its exponent text and a small one stays plain
    // decimal, and the same text has to parse back to an equal value.
    EXPECT_EQ(PPAdapter::GetString("CurrentGold"), "3.2E+25");
    gold->SetGold(1234.5);
    EXPECT_EQ(PPAdapter::GetString("CurrentGold"), "1234.5");
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    EXPECT_EQ(MakeGold()->currentGold, BigDouble(1234.5));
}

TEST_F(Gold, BadOrMissingSavedGold) {
    // Three starting balances must be kept apart: a missing key gives 0, unreadable text gives
    // 100, and a prestige reset gives 50.
    EXPECT_EQ(MakeGold()->currentGold, BigDouble::Zero) << "a new game starts with nothing";
    Restart();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    PPAdapter::SetString("CurrentGold", "lots");
    EXPECT_EQ(MakeGold()->currentGold, BigDouble(100));
    // Non-finite texts are not numbers either.
    for (const char* text : {"NaN", "Infinity", "-Infinity"}) {
        SCOPED_TRACE(text);
        Restart();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // Written after the restart and before MakeGold, because the holder reads the key when it
        // is created. A NaN or infinite balance would spoil later sums and comparisons, so these
        // texts get the same fallback as a word.
        PPAdapter::SetString("CurrentGold", text);
        EXPECT_EQ(MakeGold()->currentGold, BigDouble(100));
    }
}

TEST_F(Gold, ElevenKillsOfTwoGoldSaveAndSpendExactly22) {
    MakeRun(1);
    GoldManager* gold = MakeGold();
    // Each kill pays 2 in world 1. Rounding error in the sum could leave slightly less than 22,
    // which would still be displayed as 22 but refuse the spend below; the saved text shows that
    // the total is exact.
    for (int i = 0; i < 11; ++i) gold->AddGold(false, false, false, false, 1);
    EXPECT_EQ(PPAdapter::GetString("CurrentGold"), "22");
    EXPECT_EQ(gold->goldText->text(), "22");
    EXPECT_TRUE(gold->SpendGold(22)) << "a balance shown as 22 can spend 22";
    EXPECT_EQ(PPAdapter::GetString("CurrentGold"), "0");
}

TEST_F(Gold, SpendingNeedsTheWholeAmount) {
    GoldManager* gold = MakeGold();
    gold->SetGold(50);
    PPAdapter::Save();
    // Half a coin short is enough to refuse, and a refusal leaves the balance untouched. Spending
    // exactly the balance is allowed.
    EXPECT_FALSE(gold->SpendGold(50.5));
    EXPECT_EQ(gold->currentGold, BigDouble(50));
    EXPECT_TRUE(gold->SpendGold(50));
    EXPECT_EQ(gold->currentGold, BigDouble::Zero);
    EXPECT_EQ(gold->goldText->text(), "0");
    // Negative and zero amounts are ignored, so adding can't push the balance below zero.
    gold->AddImmediateGold(-5);
    gold->AddImmediateGold(0);
    EXPECT_EQ(gold->currentGold, BigDouble::Zero);
    gold->AddCoinGold(7);
    gold->AddOfflineGold(3);
    EXPECT_EQ(gold->currentGold, BigDouble(10));
}

TEST_F(Gold, PrestigeResetGivesTheStartingGoldWithoutAnEvent) {
    GoldManager* gold = MakeGold();
    gold->SetGold(999);
    int changes = 0;
    auto sub = gold->OnGoldChanged.Subscribe([&](BigDouble) { ++changes; });
    gold->ResetForPrestige();
    EXPECT_EQ(gold->currentGold, BigDouble(50));
    // Subscribers are not told of the reset, so code that shows gold has to read the balance again
    // afterwards. The new value is still saved.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(PPAdapter::GetString("CurrentGold"), "50");
}

TEST_F(Gold, GoldPerMinutePricesTimeRewards) {
    GoldManager* gold = MakeGold();
    // With no run to ask, a fixed rate is used, and the bonus multiplier scales it directly: 21
    // becomes 42.
    EXPECT_NEAR(gold->GetGoldPerMinute().ToDouble(), 21.0, 1e-9) << "without run state";
    gold->SetGoldBonusMultiplier(2);
    EXPECT_NEAR(gold->GetGoldPerMinute().ToDouble(), 42.0, 1e-9);
    gold->SetGoldBonusMultiplier(1);

    EnemySpawnerBody* run = MakeRun(1);
    EXPECT_EQ(gold->GetExpectedEnemyKillsPerWorld(1), 19);
    EXPECT_FLOAT_EQ(gold->GetExpectedWorldDurationSeconds(19), 39.5f);
    // World 1 is expected to take 39.5 s, so 63.797 a minute comes to 42 gold for the whole world.
    EXPECT_NEAR(gold->GetGoldPerMinute().ToDouble(), 63.797, 1e-2);
    // Goblins are paid in minutes of income, not by the kill price: 5 * 63.797 = 318.99, and 90 *
    // 63.797 gives about 5741.8 for the event one. The estimate must agree with what the kill
    // really pays.
    EXPECT_NEAR(gold->AddGold(false, true, false, false, 1).ToDouble(), 318.99, 1e-2) << "goblin: five minutes";
    EXPECT_NEAR(gold->AddGold(false, false, true, true, 1).ToDouble(), 5741.8, 0.1) << "goblin event: ninety minutes";
    EXPECT_NEAR(gold->GetEventGoblinGoldRewardEstimate().ToDouble(), 5741.8, 0.1);

    run->runPosition.SetWorld(10);
    EXPECT_EQ(gold->GetExpectedEnemyKillsPerWorld(10), 32);
    EXPECT_NEAR(gold->GetGoldPerMinute().ToDouble(), 10309.4, 0.5);
    // This is 1.618^9 alone, half of what a plain kill in world 10 pays through AddGold.
    EXPECT_NEAR(gold->GetCurrentGoldReward().ToDouble(), 75.9988, 1e-3) << "no early-world factor";
}

TEST_F(Gold, ASecondHolderRemovesItself) {
    GoldManager* first = MakeGold();
    // Held through a Ref, which turns empty once the component is gone; a raw pointer could not
    // show that. The frame lets the removal take effect.
    engine::Ref<GoldManager> second = MakeGold();
    Frame();
    EXPECT_EQ(GoldManager::Instance, first);
    EXPECT_FALSE(second);
}

}  // namespace
