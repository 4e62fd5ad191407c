#include <gtest/gtest.h>

#include <functional>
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
#include "support/EngineFixture.h"

using engine::BigDouble;

namespace {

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
    static void Near(const BigDouble& actual, double expected) {
        EXPECT_NEAR(actual.ToDouble(), expected, std::abs(expected) * 1e-5 + 1e-9);
    }
};

struct DamageCase {
    std::string name;
    std::function<void(Archer&)> push;
    double displayed;  // one non-critical arrow hit
};

TEST_F(ArcherTest, DamagePushesGiveTheExpectedArrowHit) {
    std::vector<DamageCase> cases = {
        {"defaults", [](Archer&) {}, 1.0},
        {"upgrade flat", [](Archer& a) { a.IncreaseAttackDamage(4); }, 5.0},
        {"skill tree x2", [](Archer& a) { a.SetDamageMultiplierFromSkillTree(2); }, 2.0},
        {"bow x3 then negative bow", [](Archer& a) { a.SetBowDamageMultiplier(3); a.SetBowDamageMultiplier(-1); }, 0.0},
        {"bow levels below 1 count as 1", [](Archer& a) { a.SetGlobalBowFinalDamageMult(0.5f); }, 1.0},
        {"two cards multiply final damage", [](Archer& a) {
             a.ApplyBowCardStats(0, 0, 0, 20, 0, 0, 0);
             a.ApplyBowCardStats(0, 0, 0, 30, 0, 0, 0);
         }, 1.56},
        {"two pets add final damage", [](Archer& a) {
             a.ApplyPetBowStats(0, 0, 0, 20, 0, 0, 0);
             a.ApplyPetBowStats(0, 0, 0, 30, 0, 0, 0);
         }, 1.5},
        {"card and pet flat and percents", [](Archer& a) {
             a.ApplyBowCardStats(9, 0, 0, 0, 0, 0, 50);  // (1 + 9) x 1.5
             a.ApplyPetBowStats(0, 0, 0, 0, 0, 0, 100);  // x 2
         }, 30.0},
        {"mythic percent", [](Archer& a) { a.SetExternalMythicDamagePercent(50); }, 1.5},
        {"flask permanent and temporary", [](Archer& a) {
             a.SetFlaskAttackDamagePermanentBonus(0.5f);
             a.SetFlaskAttackDamageTemporaryBonus(0.25f);
         }, 1.75},
        {"flask buff apply and remove", [](Archer& a) {
             a.ApplyFlaskAttackDamageBuff(0.4f, 10);
             a.RemoveFlaskAttackDamageBuff(1.0f);
         }, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Application::ResetForTests();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        Archer* a = MakeArcher();
        c.push(*a);
        Near(a->GetDisplayedAttackDamage(), c.displayed);
    }
}

TEST_F(ArcherTest, ExpectedHitWeighsCritsAndCardRemovalsNeverGoBelowNeutral) {
    Archer* a = MakeArcher();
    a->IncreaseAttackDamage(9);            // 10
    a->IncreaseCriticalChance(0.5f);       // 50 %
    a->IncreaseCriticalDamage(0.8f);       // total 1.0
    Near(a->CalculateFinalDamage(), 10 * (1 + 0.5 * 1.0));

    a->ApplyBowCardStats(5, 10, 20, 0, 50, 3, 0);
    a->RemoveBowCardStats(5, 10, 20, 0, 50, 3, 0);
    a->RemoveBowCardStats(5, 10, 20, 40, 50, 3, 60);  // a second removal of the only card
    EXPECT_FLOAT_EQ(a->equippedBowAttackBonus, 0);
    EXPECT_FLOAT_EQ(a->equippedBowCritChanceBonus, 0);
    EXPECT_FLOAT_EQ(a->equippedBowAttackSpeedBonus, 0);
    EXPECT_FLOAT_EQ(a->equippedBowFinalDamageMultiplier, 1);
    EXPECT_FLOAT_EQ(a->equippedBowAttackPercentMultiplier, 1);
    EXPECT_EQ(a->AccuracyFromCards, 0);

    a->RemovePetBowStats(3, 5, 5, 5, 5, 5, 5);
    EXPECT_FLOAT_EQ(a->petAttackBonus, 0);
    EXPECT_FLOAT_EQ(a->petFinalDamagePercent, 0);
    EXPECT_EQ(a->AccuracyFromPets, 0);
}

TEST_F(ArcherTest, CritChanceStopsAtTheCapAndRaisesItsEventOnlyOnChange) {
    Archer* a = MakeArcher();
    int raised = 0;
    auto sub = Archer::CritChanceChanged().Subscribe([&] { ++raised; });
    a->IncreaseCriticalChance(0.6f);
    EXPECT_EQ(raised, 1);
    a->IncreaseCriticalChance(0.6f);  // past 1
    EXPECT_FLOAT_EQ(a->totalCriticalChance, 1.0f);
    EXPECT_TRUE(a->IsCritChanceCapped());
    EXPECT_EQ(raised, 2);
    a->IncreaseCriticalChance(0.3f);  // still capped: no change, no event
    EXPECT_EQ(raised, 2);

    // The eternal modifier lowers the cap to 0.25.
    EternalRunModifierService::SetRunActive(true);
    EternalRunModifierService::TrySelectModifier(EternalRunModifierId::SpellCritOverload);
    a->IncreaseCriticalChance(0);
    EXPECT_FLOAT_EQ(a->totalCriticalChance, 0.25f);
    EXPECT_EQ(raised, 3);
}

TEST_F(ArcherTest, FireRateAndRangeHaveFloors) {
    Archer* a = MakeArcher();
    a->IncreaseFireRate(-5);
    EXPECT_FLOAT_EQ(a->totalFireRate, 0.01f);
    EXPECT_FLOAT_EQ(a->animatorSpeed, 0.01f);
    a->IncreaseRange(-10);
    EXPECT_FLOAT_EQ(a->GetEffectiveRange(), 0.1f);

    engine::Ref<Archer> b = MakeArcher();  // a second archer removes itself
    Frame();
    EXPECT_EQ(Archer::Instance, a);
    EXPECT_FALSE(b);
}

TEST_F(ArcherTest, FireRateAndRangePushesReachTheAnimationsAndSpotlightAtOnce) {
    Archer* a = MakeArcher();
    auto* look = engine::GameObject::Create("Look", &a->transform());
    a->animator = look->AddComponent<engine::Animator>();
    a->shadowAnimator = engine::GameObject::Create("Shadow", &a->transform())->AddComponent<engine::Animator>();
    auto* light = engine::GameObject::Create("Spotlight", &a->transform())->AddComponent<engine::Light2D>();
    a->archerSpotlight = light;
    Frame();

    a->IncreaseFireRate(0.5f);  // no frame in between
    EXPECT_FLOAT_EQ(a->animator->speed, 1.5f);
    EXPECT_FLOAT_EQ(a->shadowAnimator->speed, 1.5f);
    a->ApplyAttackSpeedBuff(1.0f, 10);
    EXPECT_FLOAT_EQ(a->animator->speed, 3.0f);

    a->IncreaseRange(1.5f);  // 4.5 = three times the base range
    engine::Vector3 s = light->transform().localScale();
    EXPECT_NEAR(s.x, 3.054634f * 3, 1e-4);
    EXPECT_NEAR(s.y, 1.5445005f * 3, 1e-4);
    EXPECT_NEAR(s.z, 2.0045547f * 3, 1e-4);
    a->IncreaseRange(-5);  // the floor of 0.1 scales it too
    EXPECT_NEAR(light->transform().localScale().x, 3.054634f * 0.1f / 1.5f, 1e-4);
}

TEST_F(ArcherTest, BurnAndChainChancesCombineTheirSources) {
    auto* tree = engine::GameObject::Create("Tree")->AddComponent<SkillTreeManager>();
    Archer* a = MakeArcher();
    Frame();  // Start: looks the tree up; the tree loads and recalculates
    tree->burnChance = 0.1f;
    tree->chainLightningTriggerProbability = 0;
    EternalRunModifierService::SetRunActive(true);
    EternalRunModifierService::TrySelectModifier(EternalRunModifierId::FlameOfHades);
    a->UpdateItemBurnChanceContribution(10, true);
    EXPECT_NEAR(a->totalBurnChance, 1 - 0.9 * 0.9 * 0.75, 1e-5);
    a->UpdateItemBurnChanceContribution(150, true);
    EXPECT_FLOAT_EQ(a->totalBurnChance, 1.0f);
    a->UpdateItemBurnChanceContribution(150, false);
    EXPECT_NEAR(a->totalBurnChance, 1 - 0.9 * 0.9 * 0.75, 1e-5);

    // Chain: only while the bow prefix reads Chainlightning.
    EternalRunModifierService::TrySelectModifier(EternalRunModifierId::None);
    a->ApplyLegendaryPrefix(LegendaryPrefix::Chainlightning, 20);
    EXPECT_NEAR(a->chainLightningChance, 0.2, 1e-6);
    a->ApplyLegendaryPrefix(LegendaryPrefix::ArrowHaste, 5);
    a->RecalcChainLightningChance();
    EXPECT_NEAR(a->chainLightningChance, 0.0, 1e-6);
    a->RemoveLegendaryPrefix(LegendaryPrefix::ArrowHaste, 5);
    EXPECT_EQ(a->equippedBowLegendaryPrefix, LegendaryPrefix::None);
    EXPECT_FLOAT_EQ(a->equippedBowLegendaryPrefixValue, 20);

    // The tree update event reaches the archer.
    tree->chainLightningTriggerProbability = 0.5f;
    tree->OnSkillTreeUpdated.Raise();
    EXPECT_NEAR(a->chainLightningChance, 0.5, 1e-6);
}

TEST_F(ArcherTest, CodexLevelsRaiseTheFinalDamageAsTheyChange) {
    auto* codex = engine::GameObject::Create("Codex")->AddComponent<LegendaryCodexManager>();
    codex->progressData[LegendaryPrefix::ArrowHaste] = {LegendaryPrefix::ArrowHaste, 2, 0};
    codex->progressData[LegendaryPrefix::ThornGrowth] = {LegendaryPrefix::ThornGrowth, -3, 0};  // skipped
    Archer* a = MakeArcher();
    Frame();
    EXPECT_FLOAT_EQ(a->codexFinalDamage, 1.1f);
    codex->progressData[LegendaryPrefix::Chainlightning] = {LegendaryPrefix::Chainlightning, 4, 0};
    codex->OnPrefixProgressChanged.Raise(LegendaryPrefix::Chainlightning);
    EXPECT_FLOAT_EQ(a->codexFinalDamage, 1.3f);
    Near(a->GetDisplayedAttackDamage(), 1.3);
}

TEST_F(ArcherTest, EmpoweredBurnClampsOnBothSides) {
    Archer* a = MakeArcher();
    a->ApplyEmpoweredBurn(50);
    EXPECT_FLOAT_EQ(a->burnDamageMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(a->empoweredBurnExtraStackChance, 0.25f);
    a->RemoveEmpoweredBurn(80);
    EXPECT_FLOAT_EQ(a->burnDamageMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(a->empoweredBurnExtraStackChance, 0.0f);
    EXPECT_FLOAT_EQ(Archer::GetEmpoweredBurnExtraStackChance(500), 1.0f);
}

TEST_F(ArcherTest, MarkedTargetBonusStacksToItsCapAndFadesAfterItsDuration) {
    Archer* a = MakeArcher();
    Frame();
    a->OnMarkedTargetHit();  // cap 0: nothing
    EXPECT_FLOAT_EQ(a->markedASActive, 0);
    a->SetMarkedTargetAttackSpeedBonusFromSkillTree(0.1f);
    for (int i = 0; i < 11; ++i) a->OnMarkedTargetHit();
    EXPECT_NEAR(a->markedASActive, 0.1f, 1e-6);
    EXPECT_NEAR(a->totalFireRate, 1.1f, 1e-5);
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
    EXPECT_FLOAT_EQ(a->totalFireRate, 3.0f);
    Frames(75, 1.0f / 60);  // 1.25 s
    EXPECT_NEAR(a->totalFireRate, 2.0f, 1e-5);
    Frames(60, 1.0f / 60);
    EXPECT_NEAR(a->totalFireRate, 1.0f, 1e-5);
}

TEST_F(ArcherTest, SnapshotWithoutTemporaryBuffsLeavesThemOut) {
    Archer* a = MakeArcher();
    Frame();
    a->IncreaseAttackDamage(1);  // flat 2
    a->SetFlaskAttackDamagePermanentBonus(0.5f);
    a->SetFlaskAttackDamageTemporaryBonus(0.5f);
    a->SetExternalMythicDamagePercent(100);
    a->ApplyAttackSpeedBuff(1.0f, 10);
    a->SetMarkedTargetAttackSpeedBonusFromSkillTree(0.2f);
    a->OnMarkedTargetHit();

    ArcherStatSnapshot lean = a->GetStatSnapshot(false);
    EXPECT_FLOAT_EQ(lean.AppliedFlaskMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(lean.AppliedAttackSpeedBuffMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(lean.MarkedAttackSpeedBonus, 0.0f);
    EXPECT_FLOAT_EQ(lean.FinalFireRate, 1.0f);
    Near(lean.FinalDamage, 2 * 1.5);  // no mythic percent
    ArcherStatSnapshot full = a->GetStatSnapshot(true);
    EXPECT_FLOAT_EQ(full.AppliedFlaskMultiplier, 2.0f);
    EXPECT_NEAR(full.FinalFireRate, 2 * 1.01f, 1e-5);
    Near(full.FinalDamage, 2 * 2.0);
    Near(a->GetDisplayedAttackDamage(), 2 * 2.0 * 2.0);  // the arrows carry the mythic percent
}

TEST_F(ArcherTest, AccuracyPushesAndTheEternalChainStat) {
    auto* stats = engine::GameObject::Create("Eternal")->AddComponent<EternalStatsManager>();
    stats->statValues["chain_lightning_chance"] = 0.5f;
    Archer* a = MakeArcher();
    Frame();
    EXPECT_NEAR(a->chainLightningChance, 0.5, 1e-6);
    stats->statValues["chain_lightning_chance"] = 0.25f;
    stats->OnStatLeveledUp.Raise(std::string("chain_lightning_chance"));
    EXPECT_NEAR(a->chainLightningChance, 0.25, 1e-6);

    a->AddCardAccuracy(-5);
    a->AddCardAccuracy(10);
    a->RemoveCardAccuracy(25);
    a->AddPetAccuracy(7);
    EXPECT_EQ(a->AccuracyFromCards, 0);
    EXPECT_EQ(a->TotalAccuracy(), 7);
}

}  // namespace
