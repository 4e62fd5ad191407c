/*
 * Checks the two castle stat labels and the snapshot of life stats. The fixture adds two bare
 * labels that the tests bind through SetUpgradeStatTexts; after that, stat changes and
 * ShowUpgradeDelta must reach the label text, and a shown increase fades over the following
 * frames. The snapshot is asked for with and without temporary buffs and must keep the two apart.
 * The expected numbers start from a default castle of 75 health.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "src/combat/CombatTestField.h"

using engine::BigDouble;

namespace {

class CastleStatTexts : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        maxLabel = engine::GameObject::Create("Max")->AddComponent<engine::Label>();
        regenLabel = engine::GameObject::Create("Regen")->AddComponent<engine::Label>();
    }
    engine::Label* maxLabel = nullptr;
    engine::Label* regenLabel = nullptr;
};

TEST_F(CastleStatTexts, LabelsFollowTheCastleAndItsIncreasesFade) {
    life->SetUpgradeStatTexts(maxLabel, regenLabel);
    // The default castle regenerates 0.001 of its maximum per tick: 75 x 0.001 x 10 ticks = 0.75
    // per second.
    EXPECT_EQ(maxLabel->text(), "75.00");
    EXPECT_EQ(regenLabel->text(), "0.75 HP/s");

    // The scale is static state, so the test puts it back to 1 at its end; otherwise later tests
    // would run with time stopped.
    engine::Time::SetTimeScale(0);  // the fade runs on real time, also while paused
    CastleStats::IncreaseHealth(25);
    life->ShowUpgradeDelta(UpgradeType::Health, 25);
    EXPECT_EQ(maxLabel->text(), "100.00 <color=#77F58BFF><size=80%>+25</size></color>");
    // 25 x 0.017 = 0.425 s, by which the colour's alpha has dropped from FF to 80, about half.
    Frames(25, 0.017f);
    EXPECT_NE(maxLabel->text().find("#77F58B80"), std::string::npos) << maxLabel->text();
    // 0.867 s in total, past the end of the fade. The suffix is gone and the stored increase is
    // back to its idle state, zero with a deadline of -1.
    Frames(26, 0.017f);
    EXPECT_EQ(maxLabel->text(), "100.00");
    EXPECT_TRUE(life->maxHealthUpgradeDelta.IsZero());
    EXPECT_FLOAT_EQ(life->maxHealthUpgradeDeltaUntil, -1);
    engine::Time::SetTimeScale(1);
}

TEST_F(CastleStatTexts, OnlyHealthKindsAndPositiveIncreasesShow) {
    life->SetUpgradeStatTexts(maxLabel, regenLabel);
    // Counted after binding, so a redraw caused by the binding itself does not disturb the
    // comparison.
    int refreshes = life->uiRefreshes;
    life->ShowUpgradeDelta(UpgradeType::Health, 0);
    life->ShowUpgradeDelta(UpgradeType::Attack, 5);
    EXPECT_EQ(life->uiRefreshes, refreshes);  // no state change, no redraw
    EXPECT_FLOAT_EQ(life->maxHealthUpgradeDeltaUntil, -1);
    // A regeneration increase lands on its own label and leaves the maximum's label without a
    // suffix.
    life->ShowUpgradeDelta(UpgradeType::HealthRegen, BigDouble(0.5));
    EXPECT_EQ(regenLabel->text(), "0.75 HP/s <color=#77F58BFF><size=80%>+0.5</size></color>");
    EXPECT_EQ(maxLabel->text(), "75.00");
}

TEST_F(CastleStatTexts, RegenLabelCarriesTheBossDebuffWhileTheSnapshotDoesNot) {
    life->SetUpgradeStatTexts(maxLabel, regenLabel);
    life->SetEternalBossLifeRegenDebuffPercent(50, true);
    // 0.75 x 0.5 = 0.375, shown with two decimals. The snapshot below keeps reporting the rate
    // before the debuff.
    EXPECT_EQ(regenLabel->text(), "0.38 HP/s");
    LifeStatSnapshot s = life->GetStatSnapshot(false);
    EXPECT_NEAR(s.TotalRegenPerSecond.ToDouble(), 0.75, 1e-6);
    EXPECT_NEAR(s.BaseRegenPerSecond.ToDouble(), 0.75, 1e-6);
}

// The permanent and temporary flask bonuses add up before they multiply: 1 + 0.2 + 0.3 = 1.5 in
// full, and 1.2 when the temporary part is left out.
TEST_F(CastleStatTexts, SnapshotSeparatesTemporaryBuffs) {
    CastleStats::SetFlaskMaxHealthPermanentBonus(0.2f);
    CastleStats::SetFlaskMaxHealthTemporaryBonus(0.3f);
    CastleStats::SetArmorReductionFromSkillTree(0.1f);
    life->ApplyDamageReduction(0.5f, 10);
    CastleStats::SetArmorFromLevels(100);

    LifeStatSnapshot without = life->GetStatSnapshot(false);
    EXPECT_NEAR(without.FlaskHealthMultiplier.ToDouble(), 1.5, 1e-6);
    // The full multiplier is reported even when temporary buffs are excluded; the applied one is
    // what enters the health figure, 75 x 1.2 = 90.
    EXPECT_NEAR(without.AppliedFlaskMultiplier.ToDouble(), 1.2, 1e-6);
    EXPECT_NEAR(without.MaxHealthWithoutBuffs.ToDouble(), 75, 1e-6);
    EXPECT_NEAR(without.MaxHealthWithBuffs.ToDouble(), 90, 1e-4);
    EXPECT_FLOAT_EQ(without.AppliedPotionDamageReduction, 0);
    EXPECT_FLOAT_EQ(without.TotalDamageReductionWithPotion, without.TotalDamageReductionWithoutPotion);
    EXPECT_EQ(without.TotalArmor, 100);

    LifeStatSnapshot with = life->GetStatSnapshot(true);
    // With temporary buffs the applied multiplier is 1.5: 75 x 1.5 = 112.5.
    EXPECT_NEAR(with.MaxHealthWithBuffs.ToDouble(), 112.5, 1e-4);
    EXPECT_FLOAT_EQ(with.AppliedPotionDamageReduction, life->PotionDamageReduction());
    // Reductions combine by multiplying the shares of damage that remain, not by adding
    // percentages. The potion is one more such factor, so each source cuts what the others let
    // through.
    float kept = (1 - life->armorDr) * (1 - 0.1f);
    EXPECT_NEAR(with.TotalDamageReductionWithoutPotion, 1 - kept, 1e-6);
    EXPECT_NEAR(with.TotalDamageReductionWithPotion, 1 - kept * (1 - life->PotionDamageReduction()), 1e-6);
}

TEST_F(CastleStatTexts, LabelsBoundBeforeTheCastleStartsShowItsRegeneration) {
    // The game screen wires its rows while the scene is built, before the castle's Start.
    auto* fresh = engine::GameObject::Create("Castle2")->AddComponent<LifeManager>();
    // No frame has run since the component was added, so the label can show a rate here only if
    // waking has already worked it out. The frame that follows must not change it.
    fresh->SetUpgradeStatTexts(maxLabel, regenLabel);
    EXPECT_EQ(regenLabel->text(), "0.75 HP/s") << "the rate is known from the castle's wake";
    Frame();
    EXPECT_EQ(regenLabel->text(), "0.75 HP/s");
}

}  // namespace
