/*
 * Checks the spell level tables, the charge counts derived from level and skill tree, and the text
 * that previews a spell's next upgrade. The table cases are plain function calls gathered in one
 * array, while the charge case needs the engine fixture because it creates a live skill tree
 * component. The preview cases run on spells built in memory, reusing one output struct across
 * calls, so they also show what a failed call leaves in it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "progression/SkillTreeManager.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellInstance.h"
#include "support/EngineFixture.h"
#include "engine/core/GameObject.h"

namespace SE = SpellExtensions;

namespace {

// The defaults give a damage spell worth ten percent per level, which is where the "+10% DMG"
// preview text gets its number. Pass false for damage to get a spell with no fallback line once
// its breakpoints run out.
SpellRef Named(const char* name, bool damage = true, float levelBonus = 10) {
    auto s = std::make_shared<Spell>();
    s->spellName = name;
    s->isDamageSpell = damage;
    s->levelDamageBonusPercent = levelBonus;
    return s;
}

// The pairs sit on both sides of a breakpoint to pin the comparison as "at or below": the sirens'
// slow is 0 at 7, 0.2 at 8, still 0.2 at 19 and 0.5 at 20. Thorns start from 5 at level 0, so a
// table may hold a base as well as additions.
TEST(SpellLevelTables, BreakpointsSumEveryAdditionAtOrBelowTheLevel) {
    struct Case {
        const char* what;
        float got, want;
    } cases[] = {
        {"cards at 0", static_cast<float>(SE::GetCardBonus(0)), 0},
        {"cards at 9", static_cast<float>(SE::GetCardBonus(9)), 8},
        {"cards at 10", static_cast<float>(SE::GetCardBonus(10)), 18},
        {"lightning at 9", SE::GetLightningCooldownReductionOnKill(9), 0.30f},
        {"lightning at 2", SE::GetLightningCooldownReductionOnKill(2), 0},
        {"thorns at 0", static_cast<float>(SE::GetThornStacks(0)), 5},
        {"thorns at 30", static_cast<float>(SE::GetThornStacks(30)), 27},
        {"sirens slow at 7", SE::GetSirenSlowPercent(7), 0},
        {"sirens slow at 8", SE::GetSirenSlowPercent(8), 0.2f},
        {"sirens slow at 19", SE::GetSirenSlowPercent(19), 0.2f},
        {"sirens slow at 20", SE::GetSirenSlowPercent(20), 0.5f},
        {"sirens slow time at 7", SE::GetSirenSlowDuration(7), 0},
        {"sirens slow time at 8", SE::GetSirenSlowDuration(8), 2},
        {"armour pen at 25", SE::GetPiercingArrowArmorPen(25), 0.25f},
        {"armour pen with eternal 3", SE::ApplyPiercingArrowEternalArmorPenBonus(SE::GetPiercingArrowArmorPen(25), 3), 0.75f},
        {"armour pen without a base", SE::ApplyPiercingArrowEternalArmorPenBonus(0, 3), 0},
        {"potion reduction at 30", SE::GetPotionDamageReduction(30), 0.25f},
        {"bounces at 10", static_cast<float>(SE::GetBounceBonus(10)), 13},
        {"freezing slow multiplier at 10", SE::GetFreezingArrowSlowMultiplier(10), 0.7f},
        {"meteor boss factor at 15", SE::GetMeteorBossDamageMultiplier(15), 1.15f},
        {"attack speed at 10", SE::GetAtkSpeedTotalPercent(10), 0.60f},
    };
    // The tolerance absorbs the rounding of summed floats, and the label names the failing row.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5f) << c.what;
}

class SpellCharges : public vtest::EngineTest {};

// The tree's two extra charges are set before any trap is built, and each count is read from a
// fresh instance. The trap goes from 4 to 5 between levels 0 and 6, while Froststrike goes from 1
// to 2 exactly between 5 and 6.
TEST_F(SpellCharges, FireTrapCountsTheSkillTreesChargesAndFroststrikeGainsOneAtSix) {
    auto* tree = engine::GameObject::Create("SkillTree")->AddComponent<SkillTreeManager>();
    tree->fireTrapAdditionalCharges = 2;
    const SpellRef trap = Named("Fire Trap"), frost = Named("Froststrike");
    EXPECT_EQ(SpellInstance(trap, 0, 0, 4).maxCharges, 4);
    EXPECT_EQ(SpellInstance(trap, 0, 6, 4).maxCharges, 5);
    EXPECT_EQ(SpellInstance(frost, 0, 6, 4).maxCharges, 2);
    EXPECT_EQ(SpellInstance(frost, 0, 5, 4).maxCharges, 1);
}

TEST(SpellUpgradePreviews, NextBreakpointThenTheDamageLine) {
    SE::SpellUpgradePreview p;
    const SpellRef boomerang = Named("Boomerang");
    ASSERT_TRUE(SE::TryGetNextUpgradePreview(boomerang.get(), 2, &p));
    EXPECT_EQ(p.Description, "+2 bounces @ Lvl 3");
    EXPECT_EQ(p.TargetLevel, 3);
    EXPECT_TRUE(p.IsBreakpoint);
    // At level 10 no breakpoint is left, so the preview falls back to the damage bonus at the very
    // next level.
    ASSERT_TRUE(SE::TryGetNextUpgradePreview(boomerang.get(), 10, &p));
    EXPECT_EQ(p.Description, "+10% DMG @ Lvl 11");
    EXPECT_EQ(p.TargetLevel, 11);
    EXPECT_FALSE(p.IsBreakpoint);
    // From level 4 the answer is 6 and not 5: a coming breakpoint wins over the plain damage line
    // of the next level.
    EXPECT_EQ(SE::GetNextUpgradeTargetLevel(boomerang.get(), 4), 6);

    // The sirens' text is written with narrow no-break spaces; they read as plain ones.
    ASSERT_TRUE(SE::TryGetNextUpgradePreview(Named("Song of Sirens").get(), 4, &p));
    EXPECT_EQ(p.Description, "+1 s @ Lvl 5");
    ASSERT_TRUE(SE::TryGetNextUpgradePreview(Named("Froststrike").get(), 0, &p));
    EXPECT_EQ(p.Description, "+0.5s freeze @ Lvl 3");

    // Past the last breakpoint a spell that deals no damage has nothing to preview.
    const SpellRef potion = Named("Potion", false);
    EXPECT_FALSE(SE::TryGetNextUpgradePreview(potion.get(), 30, &p));
    // The struct still held Froststrike's level 3, so a failed call must clear it.
    EXPECT_EQ(p.TargetLevel, 0);
    // The target level has its own fallback of level plus one, even where no preview exists.
    EXPECT_EQ(SE::GetNextUpgradeTargetLevel(potion.get(), 30), 31);
    EXPECT_FALSE(SE::TryGetNextUpgradePreview(nullptr, 3, &p));
}

TEST(SpellUpgradePreviews, DesignerTextsWrapUntilTheirLevelTag) {
    const SpellRef spell = Named("Custom", false);
    // Line breaks, tabs and repeated blanks collapse to single spaces, and an entry ends at its
    // level tag whatever the tag's case. The trailing words have no tag and form no entry.
    spell->upgradeInfo = "  Burns twice as long\r\n\n\tand spreads  @ lvl\t7  \n trailing words";
    const auto entries = SE::GetUpgradeInfoEntries(spell->upgradeInfo);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], "Burns twice as long and spreads @ lvl 7");
    for (int level : {0, 3, 6}) EXPECT_EQ(SE::GetNextUpgradeTargetLevel(spell.get(), level), 7) << level;
    // A tag counts only while it lies strictly above the current level, so at 7 the search falls
    // through to 8.
    EXPECT_EQ(SE::GetNextUpgradeTargetLevel(spell.get(), 7), 8);

    // A tag whose number does not fit an int is a tag, but names no level.
    spell->upgradeInfo = "+1 @ Lvl 99999999999\n+2 @ Lvl 4";
    EXPECT_EQ(SE::GetUpgradeInfoEntries(spell->upgradeInfo).size(), 2u);
    SE::SpellUpgradePreview p;
    ASSERT_TRUE(SE::TryGetNextBreakpointUpgrade(spell.get(), 1, &p));
    EXPECT_EQ(p.TargetLevel, 4);
    EXPECT_FALSE(SE::TryGetNextBreakpointUpgrade(spell.get(), 4, &p));
    EXPECT_FALSE(SE::MatchLevelTag("@ Level 3", nullptr));
}

TEST(SpellUpgradePreviews, PercentsShowAtMostOneDecimal) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{12.5f, "12.5"}, {10.0004f, "10"}, {10, "10"}, {-3, "-3"}, {7.96f, "8"}, {3.04f, "3"}};
    for (const Case& c : cases) EXPECT_EQ(SE::FormatPercent(c.value), c.text) << c.value;
}

}  // namespace
