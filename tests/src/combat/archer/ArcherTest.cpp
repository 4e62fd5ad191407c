/*
 * Checks how the archer turns pushed stat sources into damage, fire rate, crit, range, burn, chain
 * and accuracy totals. Pushes go through the static ArcherStats into a ledger shared by the whole
 * game, and the archer reads them when SyncStats, a frame or one of its getters brings its totals
 * up to date. Other sources are component managers, the eternal run modifier and timed buffs on
 * the archer itself. The early tests take these one at a time with worked numbers, and the last
 * one switches ledger sources on and off at random to show that nothing is left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "combat/archer/Archer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/render/Light2D.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalStatsManager.h"
#include "cards/LegendaryCodexManager.h"
#include "progression/SkillTreeManager.h"
#include "state/ArcherStats.h"
#include "support/EngineFixture.h"
#include "support/LedgerReads.h"
#include "src/eternal/EternalTestRun.h"

using engine::BigDouble;

namespace {

// Runs the subsystem registration phase after the engine set-up, so a test starts with that phase
// done. MakeArcher adds the component but runs no frame; tests that depend on Start or on timers
// call Frame themselves.
class ArcherTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    Archer* MakeArcher() {
        auto* go = engine::GameObject::Create("Archer");
        return go->AddComponent<Archer>();
    }
    // The tolerance is relative, 1e-5 of the expected value, so it suits small and large damage
    // alike. The added 1e-9 keeps it above zero when the expected value is 0, as in the negative
    // bow case.
    static void Near(const BigDouble& actual, double expected) {
        EXPECT_NEAR(actual.ToDouble(), expected, std::abs(expected) * 1e-5 + 1e-9);
    }
};

// One row of the damage table: push changes the stats of a fresh archer, and displayed is the hit
// expected afterwards. The archer is passed in for cases that call it directly, such as the flask
// buff.
struct DamageCase {
    std::string name;
    std::function<void(Archer&)> push;
    double displayed;  // one non-critical arrow hit
};

TEST_F(ArcherTest, DamagePushesGiveTheExpectedArrowHit) {
    std::vector<DamageCase> cases = {
        {"defaults", [](Archer&) {}, 1.0},
        {"upgrade flat", [](Archer&) { ArcherStats::IncreaseAttackDamage(4); }, 5.0},
        {"skill tree x2", [](Archer&) { ArcherStats::SetDamageMultiplierFromSkillTree(2); }, 2.0},
        {"bow x3 then negative bow", [](Archer&) {
             ArcherStats::SetBowDamageMultiplier(3);
             // A negative multiplier counts as 0, and it replaces the 3 instead of multiplying it.
             ArcherStats::SetBowDamageMultiplier(-1);
         }, 0.0},
        {"bow levels below 1 count as 1", [](Archer&) { ArcherStats::SetGlobalBowFinalDamageMult(0.5f); }, 1.0},
        {"two cards multiply final damage", [](Archer&) {
             // Cards multiply with one another: 1.2 x 1.3 = 1.56.
             ArcherStats::ApplyBowCardStats(1, 0, 0, 0, 20, 0, 0, 0);
             ArcherStats::ApplyBowCardStats(2, 0, 0, 0, 30, 0, 0, 0);
         }, 1.56},
        {"two pets add final damage", [](Archer&) {
             // Pets add their percents first: 1 + 0.2 + 0.3 = 1.5, where the same two values on
             // cards give 1.56.
             ArcherStats::ApplyPetBowStats(1, 0, 0, 0, 20, 0, 0, 0);
             ArcherStats::ApplyPetBowStats(2, 0, 0, 0, 30, 0, 0, 0);
         }, 1.5},
        {"card and pet flat and percents", [](Archer&) {
             ArcherStats::ApplyBowCardStats(1, 9, 0, 0, 0, 0, 0, 50);  // (1 + 9) x 1.5
             ArcherStats::ApplyPetBowStats(1, 0, 0, 0, 0, 0, 0, 100);  // x 2
         }, 30.0},
        {"mythic percent", [](Archer&) { ArcherStats::SetExternalMythicDamagePercent(50); }, 1.5},
        {"flask permanent and temporary", [](Archer&) {
             // Both flask bonuses add inside one factor, 1 + 0.5 + 0.25 = 1.75; as separate
             // factors they would give 1.875.
             ArcherStats::SetFlaskAttackDamagePermanentBonus(0.5f);
             ArcherStats::SetFlaskAttackDamageTemporaryBonus(0.25f);
         }, 1.75},
        {"flask buff apply and remove", [](Archer& a) {
             a.ApplyFlaskAttackDamageBuff(0.4f, 10);
             // Removes more than was applied, 1.0 against 0.4. The bonus stops at 0, so the hit
             // returns to 1.0 and doesn't drop below it.
             a.RemoveFlaskAttackDamageBuff(1.0f);
         }, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stats live in static state, so without this reset each case would inherit the pushes of
        // the one before. The registration phase runs again for the same reason as in SetUp, and
        // the archer is made only after both.
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        Archer* a = MakeArcher();
        c.push(*a);
        Near(a->GetDisplayedAttackDamage(), c.displayed);
    }
}

TEST_F(ArcherTest, ExpectedHitWeighsCritsAndCardRemovalsNeverGoBelowNeutral) {
    Archer* a = MakeArcher();
    ArcherStats::IncreaseAttackDamage(9);       // 10
    ArcherStats::IncreaseCriticalChance(0.5f);  // 50 %
    ArcherStats::IncreaseCriticalDamage(0.8f);  // total 1.0
    // The expected hit averages crits in: 10 x (1 + 0.5 x 1.0) = 15. GetDisplayedAttackDamage,
    // used by the table above, leaves crits out.
    Near(a->CalculateFinalDamage(), 10 * (1 + 0.5 * 1.0));

    ArcherStats::ApplyBowCardStats(1, 5, 10, 20, 0, 50, 3, 0);
    ArcherStats::RemoveCardStats(1);
    // Repeating the removal must change nothing. Were the values subtracted again, the flat attack
    // would end at -5 and the sums below would miss 0.
    ArcherStats::RemoveCardStats(1);  // a second removal of the only card
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::SoulCards), 0);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::CritChance, SourceKind::SoulCards), 0);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackSpeed, SourceKind::SoulCards), 0);
    // The neutral value of a factor is 1, not 0, so the product with no card left must be 1.
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::FinalDamageFactor, SourceKind::SoulCards), 1);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::AttackPercentFactor, SourceKind::SoulCards), 1);
    EXPECT_EQ(a->AccuracyFromCards(), 0);

    // This pet id was never applied, so the removal has to be harmless for an unknown source too.
    ArcherStats::RemovePetBowStats(1);  // a pet that gave nothing
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::AttackFlat, SourceKind::Pets), 0);
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::FinalDamagePercent, SourceKind::Pets), 0);
    EXPECT_EQ(a->AccuracyFromPets(), 0);
}

TEST_F(ArcherTest, CritChanceStopsAtTheCapAndRaisesItsEventOnlyOnChange) {
    Archer* a = MakeArcher();
    int raised = 0;
    auto sub = Archer::CritChanceChanged().Subscribe([&] { ++raised; });
    auto push = [&](float amount) {
        ArcherStats::IncreaseCriticalChance(amount);
        a->SyncStats();
    };
    // Three pushes give raw sums of 0.6, 1.2 and 1.5, which the cap turns into 0.6, 1.0 and 1.0.
    // The event follows the capped value, so the third push raises nothing.
    push(0.6f);
    EXPECT_EQ(raised, 1);
    push(0.6f);  // past 1
    EXPECT_FLOAT_EQ(a->totalCriticalChance, 1.0f);
    EXPECT_TRUE(a->IsCritChanceCapped());
    EXPECT_EQ(raised, 2);
    push(0.3f);  // still capped: no change, no event
    EXPECT_EQ(raised, 2);

    // The eternal modifier lowers the cap to 0.25.
    eternaltest::BeginModifierRun(EternalRunModifierId::SpellCritOverload);
    // The run modifier is not pushed through ArcherStats, so the archer is marked dirty by hand
    // before the sync. The lower cap then cuts 1.0 to 0.25, which is a change and raises the event
    // a third time.
    a->MarkStatsDirty();
    a->SyncStats();
    EXPECT_FLOAT_EQ(a->totalCriticalChance, 0.25f);
    EXPECT_EQ(raised, 3);
}

TEST_F(ArcherTest, FireRateAndRangeHaveFloors) {
    Archer* a = MakeArcher();
    ArcherStats::IncreaseFireRate(-5);
    a->SyncStats();
    // The raw rate is 1 - 5 = -4. The floor keeps it positive, and the animator speed follows the
    // floored value.
    EXPECT_FLOAT_EQ(a->totalFireRate, 0.01f);
    EXPECT_FLOAT_EQ(a->animatorSpeed, 0.01f);
    ArcherStats::IncreaseRange(-10);
    // The raw range is 3 - 10 = -7. No SyncStats is needed before this getter.
    EXPECT_FLOAT_EQ(a->GetEffectiveRange(), 0.1f);

    // Held through a Ref because the second archer is destroyed during the frame; the Ref then
    // tests false, where a plain pointer would dangle. Instance must still be the first archer.
    engine::Ref<Archer> b = MakeArcher();  // a second archer removes itself
    Frame();
    EXPECT_EQ(Archer::Instance, a);
    EXPECT_FALSE(b);
}

TEST_F(ArcherTest, FireRateAndRangeReachTheAnimationsAndSpotlightAtTheNextSync) {
    Archer* a = MakeArcher();
    auto* look = engine::GameObject::Create("Look", &a->transform());
    a->animator = look->AddComponent<engine::Animator>();
    a->shadowAnimator = engine::GameObject::Create("Shadow", &a->transform())->AddComponent<engine::Animator>();
    auto* light = engine::GameObject::Create("Spotlight", &a->transform())->AddComponent<engine::Light2D>();
    a->archerSpotlight = light;
    Frame();

    ArcherStats::IncreaseFireRate(0.5f);
    a->SyncStats();  // no frame in between
    EXPECT_FLOAT_EQ(a->animator->speed, 1.5f);
    EXPECT_FLOAT_EQ(a->shadowAnimator->speed, 1.5f);
    a->ApplyAttackSpeedBuff(1.0f, 10);
    // The buff multiplies the rate already raised by upgrades, 1.5 x (1 + 1.0) = 3.0, and reaches
    // the animator without a call to SyncStats.
    EXPECT_FLOAT_EQ(a->animator->speed, 3.0f);

    ArcherStats::IncreaseRange(1.5f);  // 4.5 = three times the base range
    a->SyncStats();
    engine::Vector3 s = light->transform().localScale();
    // The light's scale is its size at range 1.5 times range / 1.5. The archer starts at 3, so 3 +
    // 1.5 = 4.5 gives a factor of 3 on each axis.
    EXPECT_NEAR(s.x, 3.054634f * 3, 1e-4);
    EXPECT_NEAR(s.y, 1.5445005f * 3, 1e-4);
    EXPECT_NEAR(s.z, 2.0045547f * 3, 1e-4);
    ArcherStats::IncreaseRange(-5);  // the floor of 0.1 scales it too
    a->SyncStats();
    EXPECT_NEAR(light->transform().localScale().x, 3.054634f * 0.1f / 1.5f, 1e-4);
}

TEST_F(ArcherTest, BurnAndChainChancesCombineTheirSources) {
    auto* tree = engine::GameObject::Create("Tree")->AddComponent<SkillTreeManager>();
    Archer* a = MakeArcher();
    Frame();  // Start: looks the tree up; the tree loads and recalculates
    // Set after the frame, because the tree's own load and recalculation would otherwise overwrite
    // these values.
    tree->burnChance = 0.1f;
    tree->chainLightningTriggerProbability = 0;
    eternaltest::BeginModifierRun(EternalRunModifierId::FlameOfHades);
    constexpr int burn = ArcherStats::BurningWoundsPrefix, chain = ArcherStats::ChainlightningPrefix,
                  haste = ArcherStats::ArrowHastePrefix;
    ArcherStats::ApplyLegendaryPrefixValue(1, burn, 10);
    a->SyncStats();
    // The sources combine as independent chances, by multiplying the chances of no burn: 0.9 from
    // the tree, 0.9 from the prefix of 10 and 0.75 from the run modifier. That leaves 1 - 0.6075 =
    // 0.3925, where plain addition would give 0.45.
    EXPECT_NEAR(a->totalBurnChance, 1 - 0.9 * 0.9 * 0.75, 1e-5);
    // A prefix of 150 percent reaches certainty and no further. Removing it must bring back the
    // earlier total, so the capped result can't be what is stored.
    ArcherStats::ApplyLegendaryPrefixValue(2, burn, 150);
    a->SyncStats();
    EXPECT_FLOAT_EQ(a->totalBurnChance, 1.0f);
    ArcherStats::RemoveLegendaryPrefixValue(2, burn);
    a->SyncStats();
    EXPECT_NEAR(a->totalBurnChance, 1 - 0.9 * 0.9 * 0.75, 1e-5);

    // Chain: while a chain-lightning prefix is worn, whatever other bow prefix is worn beside it.
    eternaltest::BeginModifierRun(EternalRunModifierId::None);
    // Ending the modifier run needs the same manual mark as starting one, as no stat push
    // announces it.
    a->MarkStatsDirty();
    ArcherStats::ApplyLegendaryPrefixValue(3, chain, 20);
    a->SyncStats();
    EXPECT_NEAR(a->chainLightningChance, 0.2, 1e-6);
    // A second prefix under another source id must not displace the chain one, neither in the
    // chance nor, once it is gone again, in the equipped prefix.
    ArcherStats::ApplyLegendaryPrefixValue(4, haste, 5);
    a->SyncStats();
    EXPECT_NEAR(a->chainLightningChance, 0.2, 1e-6);
    ArcherStats::RemoveLegendaryPrefixValue(4, haste);
    EXPECT_EQ(a->EquippedBowLegendaryPrefix(), LegendaryPrefix::Chainlightning);
    ArcherStats::RemoveLegendaryPrefixValue(3, chain);
    EXPECT_EQ(a->EquippedBowLegendaryPrefix(), LegendaryPrefix::None);

    // A change of the tree's chance reaches the archer.
    tree->chainLightningTriggerProbability = 0.5f;
    // Writing the field alone tells the archer nothing; the event does. Both prefixes are off by
    // now, so the 0.5 comes from the tree alone.
    tree->OnSkillTreeUpdated.Raise();
    EXPECT_NEAR(a->GetStatSnapshot(true).ChainLightningChance, 0.5, 1e-6);
}

TEST_F(ArcherTest, CodexLevelsRaiseTheFinalDamageAsTheyChange) {
    auto* codex = engine::GameObject::Create("Codex")->AddComponent<LegendaryCodexManager>();
    // Each level adds 5 percent: level 2 gives 1.1, and 2 + 4 = 6 levels give 1.3 further down.
    // The level of -3 is left out of the sum, or it would pull the factor below 1.1.
    codex->progressData[LegendaryPrefix::ArrowHaste] = {LegendaryPrefix::ArrowHaste, 2, 0};
    codex->progressData[LegendaryPrefix::ThornGrowth] = {LegendaryPrefix::ThornGrowth, -3, 0};  // skipped
    codex->OnPrefixProgressChanged.Raise(LegendaryPrefix::ArrowHaste);
    Archer* a = MakeArcher();
    Frame();
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::DamageFactor, SourceKind::Codex), 1.1f);
    codex->progressData[LegendaryPrefix::Chainlightning] = {LegendaryPrefix::Chainlightning, 4, 0};
    codex->OnPrefixProgressChanged.Raise(LegendaryPrefix::Chainlightning);
    EXPECT_FLOAT_EQ(vtest::LedgerProduct(Stat::DamageFactor, SourceKind::Codex), 1.3f);
    Near(a->GetDisplayedAttackDamage(), 1.3);
}

TEST_F(ArcherTest, EmpoweredBurnClampsOnBothSides) {
    Archer* a = MakeArcher();
    ArcherStats::ApplyLegendaryPrefixValue(1, ArcherStats::EmpoweredBurnPrefix, 50);
    // With the negative value counted as 0 the sum stays 50, giving 1 + 0.5 = 1.5 for the damage
    // and half of 50 percent, 0.25, for the extra stack. Subtracting it would give 1.2 and 0.1.
    ArcherStats::ApplyLegendaryPrefixValue(2, ArcherStats::EmpoweredBurnPrefix, -30);  // counts as 0
    a->SyncStats();
    EXPECT_FLOAT_EQ(a->burnDamageMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(a->empoweredBurnExtraStackChance, 0.25f);
    ArcherStats::RemoveLegendaryPrefixValue(1, ArcherStats::EmpoweredBurnPrefix);
    ArcherStats::RemoveLegendaryPrefixValue(2, ArcherStats::EmpoweredBurnPrefix);
    a->SyncStats();
    EXPECT_FLOAT_EQ(a->burnDamageMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(a->empoweredBurnExtraStackChance, 0.0f);
    // Half of 500 percent would be 2.5; a chance stops at 1.
    EXPECT_FLOAT_EQ(Archer::GetEmpoweredBurnExtraStackChance(500), 1.0f);
}

TEST_F(ArcherTest, MarkedTargetBonusStacksToItsCapAndFadesAfterItsDuration) {
    Archer* a = MakeArcher();
    Frame();
    a->OnMarkedTargetHit();  // cap 0: nothing
    EXPECT_FLOAT_EQ(a->markedASActive, 0);
    ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(0.1f);
    // One hit adds 0.01, so ten hits reach the cap of 0.1 and the eleventh must not pass it.
    for (int i = 0; i < 11; ++i) a->OnMarkedTargetHit();
    EXPECT_NEAR(a->markedASActive, 0.1f, 1e-6);
    EXPECT_NEAR(a->totalFireRate, 1.1f, 1e-5);
    // The bonus is still there 4 s after the last hit and gone by about 5.17 s, when the fire rate
    // has to fall back with it.
    Frames(60 * 4, 1.0f / 60);
    EXPECT_GT(a->markedASActive, 0);
    Frames(70, 1.0f / 60);
    EXPECT_FLOAT_EQ(a->markedASActive, 0);
    EXPECT_FLOAT_EQ(a->totalFireRate, 1.0f);
}

TEST_F(ArcherTest, TimedAttackSpeedBuffsStackAndEachRemovesItsOwnFactor) {
    Archer* a = MakeArcher();
    Frame();
    a->ApplyAttackSpeedBuff(0.5f, 1.0f);
    a->ApplyAttackSpeedBuff(1.0f, 2.0f);
    // The buffs multiply: 1.5 x 2 = 3.0. At 1.25 s only the one-second buff has ended, leaving
    // 2.0, and at 2.25 s both have, leaving 1.0.
    EXPECT_FLOAT_EQ(a->totalFireRate, 3.0f);
    Frames(75, 1.0f / 60);  // 1.25 s
    EXPECT_NEAR(a->totalFireRate, 2.0f, 1e-5);
    Frames(60, 1.0f / 60);
    EXPECT_NEAR(a->totalFireRate, 1.0f, 1e-5);
}

TEST_F(ArcherTest, SnapshotWithoutTemporaryBuffsLeavesThemOut) {
    Archer* a = MakeArcher();
    Frame();
    ArcherStats::IncreaseAttackDamage(1);  // flat 2
    ArcherStats::SetFlaskAttackDamagePermanentBonus(0.5f);
    ArcherStats::SetFlaskAttackDamageTemporaryBonus(0.5f);
    ArcherStats::SetExternalMythicDamagePercent(100);
    a->ApplyAttackSpeedBuff(1.0f, 10);
    ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(0.2f);
    a->OnMarkedTargetHit();

    ArcherStatSnapshot lean = a->GetStatSnapshot(false);
    EXPECT_FLOAT_EQ(lean.AppliedFlaskMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(lean.AppliedAttackSpeedBuffMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(lean.MarkedAttackSpeedBonus, 0.0f);
    EXPECT_FLOAT_EQ(lean.FinalFireRate, 1.0f);
    // The lean snapshot keeps the permanent flask bonus, 2 x 1.5 = 3, and drops the temporary one,
    // the speed buff and the marked bonus.
    Near(lean.FinalDamage, 2 * 1.5);  // no mythic percent
    ArcherStatSnapshot full = a->GetStatSnapshot(true);
    EXPECT_FLOAT_EQ(full.AppliedFlaskMultiplier, 2.0f);
    // The speed buff doubles the rate and the single marked hit adds 1 percent: 2 x 1.01 = 2.02.
    EXPECT_NEAR(full.FinalFireRate, 2 * 1.01f, 1e-5);
    Near(full.FinalDamage, 2 * 2.0);
    // Neither snapshot's FinalDamage includes the mythic percent, so at 100 percent the displayed
    // hit is 8 where the full snapshot says 4.
    Near(a->GetDisplayedAttackDamage(), 2 * 2.0 * 2.0);  // the arrows carry the mythic percent
}

TEST_F(ArcherTest, AccuracyPushesAndTheEternalChainStat) {
    auto* stats = engine::GameObject::Create("Eternal")->AddComponent<EternalStatsManager>();
    stats->SetStatValue("chain_lightning_chance", 0.5f);
    Archer* a = MakeArcher();
    Frame();
    EXPECT_NEAR(a->chainLightningChance, 0.5, 1e-6);
    stats->SetStatValue("chain_lightning_chance", 0.25f);
    Frame();  // the archer follows the stat's row on its next frame
    EXPECT_NEAR(a->chainLightningChance, 0.25, 1e-6);

    ArcherStats::AddCardAccuracy(1, -5);
    ArcherStats::AddCardAccuracy(1, 10);
    // One removal takes back everything pushed under card 1, so both accuracy pushes vanish
    // together and only the pet's 7 counts in the total.
    ArcherStats::RemoveCardStats(1);
    ArcherStats::ApplyPetBowStats(1, 0, 0, 0, 0, 0, 7, 0);
    EXPECT_EQ(a->AccuracyFromCards(), 0);
    EXPECT_EQ(a->TotalAccuracy(), 7);
}

// Every source the archer reads, on and off in a seeded random order 10,000 times: once
// all are off again, every total is exactly the base one (the same bits), and no row is left.
TEST_F(ArcherTest, EverySourceOnAndOffInRandomOrderEndsExactlyAtTheBaseStats) {
    // A source and the way to undo it. The off call must clear everything its on call pushed, or
    // the row count and the totals at the end of the test won't match.
    struct Source {
        const char* name;
        std::function<void()> on, off;
    };
    // Turns a lambda into a std::function so that the table rows can be written inline.
    const auto flag = [](auto f) { return std::function<void()>(f); };
    StatLedger& l = StatLedger::Game();
    const std::vector<Source> sources = {
        {"upgrades", flag([] {
             // The Increase calls accumulate and have no matching decrease here, so the off side
             // clears the whole Upgrades kind from the ledger.
             ArcherStats::IncreaseAttackDamage(BigDouble(7.5));
             ArcherStats::IncreaseFireRate(0.37f);
             ArcherStats::IncreaseCriticalChance(0.071f);
             ArcherStats::IncreaseCriticalDamage(0.43f);
             ArcherStats::IncreaseRange(0.29f);
         }), flag([&] { l.ClearKind(SourceKind::Upgrades); })},
        {"skill tree", flag([] {
             ArcherStats::SetDamageMultiplierFromSkillTree(1.7f);
             ArcherStats::SetCriticalChanceBonusFromSkillTree(0.13f);
             ArcherStats::SetFireRateBonusFromSkillTree(0.21f);
             ArcherStats::SetAccuracyFromSkillTree(11);
             ArcherStats::SetArmorPenetrationBonusFromSkillTree(0.17f);
             ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(0.3f);
         }), flag([] {
             // Switching off means pushing the neutral value, 1 for a multiplier and 0 for a
             // bonus. The ledger has to drop the row then, since the test ends by expecting no
             // rows.
             ArcherStats::SetDamageMultiplierFromSkillTree(1);
             ArcherStats::SetCriticalChanceBonusFromSkillTree(0);
             ArcherStats::SetFireRateBonusFromSkillTree(0);
             ArcherStats::SetAccuracyFromSkillTree(0);
             ArcherStats::SetArmorPenetrationBonusFromSkillTree(0);
             ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(0);
         })},
        {"bow", flag([] { ArcherStats::SetBowDamageMultiplier(2.3f); }), flag([] { ArcherStats::SetBowDamageMultiplier(1); })},
        {"bow levels", flag([] { ArcherStats::SetGlobalBowFinalDamageMult(1.31f); }),
         flag([] { ArcherStats::SetGlobalBowFinalDamageMult(1); })},
        {"bow card 1", flag([] { ArcherStats::ApplyBowCardStats(1, 33, 3.3f, 17, 12.5f, 9, 4, 7.7f); }),
         flag([] { ArcherStats::RemoveCardStats(1); })},
        {"bow card 2", flag([] { ArcherStats::ApplyBowCardStats(2, 5, 1.1f, 3, 40, 2, 0, 19); }),
         flag([] { ArcherStats::RemoveCardStats(2); })},
        {"armour card", flag([] { ArcherStats::AddCardAccuracy(3, 13); }), flag([] { ArcherStats::RemoveCardStats(3); })},
        {"card mythic", flag([] { ArcherStats::SetExternalMythicDamagePercent(35); }),
         flag([] { ArcherStats::SetExternalMythicDamagePercent(0); })},
        {"pet 1", flag([] { ArcherStats::ApplyPetBowStats(1, 21, 2.2f, 8, 14, 3, 6, 12); }),
         flag([] { ArcherStats::RemovePetBowStats(1); })},
        {"pet 2", flag([] { ArcherStats::ApplyPetBowStats(2, 4, 0.7f, 1, 9, 1, 2, 3); }),
         flag([] { ArcherStats::RemovePetBowStats(2); })},
        {"chain prefix", flag([] { ArcherStats::ApplyLegendaryPrefixValue(1, ArcherStats::ChainlightningPrefix, 17); }),
         flag([] { ArcherStats::RemoveLegendaryPrefixValue(1, ArcherStats::ChainlightningPrefix); })},
        {"haste prefix", flag([] { ArcherStats::ApplyLegendaryPrefixValue(2, ArcherStats::ArrowHastePrefix, 4); }),
         flag([] { ArcherStats::RemoveLegendaryPrefixValue(2, ArcherStats::ArrowHastePrefix); })},
        {"armour pen prefix", flag([] { ArcherStats::ApplyLegendaryPrefixValue(3, ArcherStats::ArmorPenetrationPrefix, 9); }),
         flag([] { ArcherStats::RemoveLegendaryPrefixValue(3, ArcherStats::ArmorPenetrationPrefix); })},
        {"burn prefix", flag([] { ArcherStats::ApplyLegendaryPrefixValue(4, ArcherStats::BurningWoundsPrefix, 23); }),
         flag([] { ArcherStats::RemoveLegendaryPrefixValue(4, ArcherStats::BurningWoundsPrefix); })},
        {"empowered burn prefix", flag([] { ArcherStats::ApplyLegendaryPrefixValue(5, ArcherStats::EmpoweredBurnPrefix, 31); }),
         flag([] { ArcherStats::RemoveLegendaryPrefixValue(5, ArcherStats::EmpoweredBurnPrefix); })},
        {"codex", flag([] { ArcherStats::SetCodexFinalDamage(1.15f); }), flag([] { ArcherStats::SetCodexFinalDamage(1); })},
        {"flask", flag([] { ArcherStats::SetFlaskAttackDamagePermanentBonus(0.45f); }),
         flag([] { ArcherStats::SetFlaskAttackDamagePermanentBonus(0); })},
        {"flask buff", flag([] { ArcherStats::SetFlaskAttackDamageTemporaryBonus(0.5f); }),
         flag([] { ArcherStats::SetFlaskAttackDamageTemporaryBonus(0); })},
        {"spell buff", flag([&] { l.Set(Stat::AttackSpeedFactor, {SourceKind::SpellBuff, 99}, 1.25f); }),
         flag([&] { l.ClearSource({SourceKind::SpellBuff, 99}); })},
    };
    Archer* a = MakeArcher();
    a->SyncStats();
    // Taken while no source is on, so it is the reference for the comparisons at the end.
    const ArcherStatSnapshot base = a->GetStatSnapshot(true);
    const float baseBurn = a->totalBurnChance, baseChain = a->chainLightningChance;

    // The seed is fixed and the standard defines this generator's output, so a failing order can
    // be repeated.
    std::mt19937 random(64);
    std::vector<bool> on(sources.size(), false);
    for (int step = 0; step < 10000; ++step) {
        const size_t i = random() % sources.size();
        (on[i] ? sources[i].off : sources[i].on)();
        // Each pick flips its source, so a source is never switched on twice in a row or off
        // before it was on.
        on[i] = !on[i];
        if (step % 7 == 0) a->SyncStats();  // read between some of the changes, as frames would
    }
    // The random walk usually ends with some sources on; these are switched off before the final
    // sync.
    for (size_t i = 0; i < sources.size(); ++i)
        if (on[i]) sources[i].off();
    a->SyncStats();

    // Matching totals aren't enough: a row left at its neutral value would hide in them but show
    // up in this count.
    EXPECT_EQ(l.RowCount(), 0u);
    const ArcherStatSnapshot end = a->GetStatSnapshot(true);
    // Compared with EXPECT_EQ because EXPECT_FLOAT_EQ accepts a few units of rounding error.
    // Totals kept by adding and subtracting floats could drift by such amounts over thousands of
    // changes, and this must catch it.
    EXPECT_EQ(end.FinalDamage, base.FinalDamage);
    EXPECT_EQ(a->attackDamage, base.FinalDamage);
    EXPECT_EQ(end.FinalFireRate, base.FinalFireRate);
    EXPECT_EQ(a->totalFireRate, base.FinalFireRate);
    EXPECT_EQ(end.TotalCriticalChance, base.TotalCriticalChance);
    EXPECT_EQ(end.TotalCriticalDamageMultiplier, base.TotalCriticalDamageMultiplier);
    EXPECT_EQ(end.Range, base.Range);
    EXPECT_EQ(end.TotalAccuracy, base.TotalAccuracy);
    EXPECT_EQ(end.AccuracyFromSkillTree, base.AccuracyFromSkillTree);
    EXPECT_EQ(end.ArmorPenetrationPercent, base.ArmorPenetrationPercent);
    EXPECT_EQ(end.ArrowHasteProcChancePercent, base.ArrowHasteProcChancePercent);
    EXPECT_EQ(end.MarkedAttackSpeedCap, base.MarkedAttackSpeedCap);
    EXPECT_EQ(a->totalBurnChance, baseBurn);
    EXPECT_EQ(a->chainLightningChance, baseChain);
    // Checked against the literal neutral values, 1 for the factor and 0 for the chances, since no
    // base was recorded for these fields.
    EXPECT_EQ(a->burnDamageMultiplier, 1.0f);
    EXPECT_EQ(a->empoweredBurnExtraStackChance, 0.0f);
    EXPECT_EQ(a->shatteredGuardArmorPenOnHitPercent, 0.0f);
    EXPECT_EQ(a->EquippedBowLegendaryPrefix(), LegendaryPrefix::None);
}

}  // namespace
