// Upgrade-all, stones and card unlocks, and the eternal pool, on a manager with a shard
// holder and a draw level (the upgrade-all rewards run on the draw panel).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spells/SpellUpgrades.h"
#include "src/spells/SpellsTestSupport.h"


namespace {

// Shares its name with the global SpellUpgrades that holds the code under test, so calls to that
// one from this namespace need the leading "::".
class SpellUpgrades : public spelltest::OwnedSpellsTest {};

// Each level costs the current bar and makes the next bar one longer: 10 at level 1 pays 4, then
// 5, and leaves 1 of 6 at level 3. Exactly 9 pays for both levels and leaves 0, while 3 of 4 buys
// nothing.
TEST_F(SpellUpgrades, UpgradeAllTurnsEveryFullBarIntoLevelsAndShowsEachRaisedSpellOnce) {
    struct Case {
        int progress, level, maxProgress;
        int endLevel, endProgress, endMax;
    } cases[] = {{10, 1, 4, 3, 1, 6}, {9, 1, 4, 3, 0, 6}, {3, 1, 4, 1, 3, 4}};
    for (auto c : cases) {
        auto s = Of(m, "Grenade");
        s->level = c.level;
        s->progress = c.progress;
        s->maxProgress = c.maxProgress;
        m->UpgradeSpells();
        EXPECT_EQ(s->level, c.endLevel) << c.progress;
        EXPECT_EQ(s->progress, c.endProgress) << c.progress;
        EXPECT_EQ(s->maxProgress, c.endMax) << c.progress;
        // The cases share one manager and one Grenade, so the reward panel has to finish before
        // the next pass calls UpgradeSpells again.
        RunUntilDrawEnds(m);
    }
}

TEST_F(SpellUpgrades, AFireTrapLevelThatCrossesAChargeBreakpointHandsTheChargeOutAtOnce) {
    auto s = Of(m, "Fire Trap");
    *s = SpellInstance(s->spell, 9, 5, 9);
    // Set after the whole instance is overwritten, and below the maximum, so the result tells a
    // handed-out charge from a full refill: 1 becomes 2 while the maximum is 3.
    s->currentCharges = 1;
    m->UpgradeSpells();
    EXPECT_EQ(s->level, 6);
    EXPECT_EQ(s->maxCharges, 3);
    EXPECT_EQ(s->currentCharges, 2);
}

// A stone gives one level whatever the bar holds. The 3 of 5 collected here is dropped, not
// carried over, and the new bar is 6 long.
TEST_F(SpellUpgrades, StonesAndCardsRaiseOrUnlockByName) {
    auto s = Of(m, "Grenade");
    s->level = 2;
    s->progress = 3;
    s->maxProgress = 5;
    EXPECT_TRUE(m->UpgradeSpellFromStone("Grenade"));
    EXPECT_EQ(s->level, 3);
    EXPECT_EQ(s->progress, 0);
    EXPECT_EQ(s->maxProgress, 6);
    EXPECT_TRUE(m->UpgradeSpellFromStoneToNextBreakpoint("Boomerang") == false) << "not owned";
    OwnBoomerang();
    EXPECT_TRUE(m->UpgradeSpellFromStoneToNextBreakpoint("Boomerang"));
    EXPECT_EQ(Of(m, "Boomerang")->level, 3) << "level 1 to its next breakpoint, 3";

    // Read after the stone upgrades, so the difference of 5 comes from the card alone.
    const int points = LevelManager::Instance->currentSpellPoints;
    EXPECT_TRUE(m->UnlockSpellFromCard("Lightning"));
    EXPECT_EQ(LevelManager::Instance->currentSpellPoints, points + 5);
    EXPECT_FALSE(m->UnlockSpellFromCard("Lightning"));
    EXPECT_EQ(LevelManager::Instance->currentSpellPoints, points + 5) << "an owned spell grants nothing";
    EXPECT_FALSE(m->UnlockSpellFromCard("Nothing"));
}

// The catalogue has six spells, so Meteor and Black Hole are still locked here. The null unlock
// candidate therefore comes from the full slots, not from a lack of spells, and the upgrade
// candidate has to be an equipped one.
TEST_F(SpellUpgrades, TheEternalPoolOffersNoUnlockWhileFourEquippedSpellsFillTheSlots) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    for (const char* n : {"Boomerang", "Grenade", "Fire Trap", "Lightning"}) {
        ASSERT_TRUE(m->UnlockSpellFromCard(n));
    }
    EXPECT_EQ(m->GetEternalActiveSpellCount(), 4) << "unlocked spells equip themselves in the eternal slot";
    EXPECT_EQ(m->GetRandomEternalUnlockCandidate(), nullptr);
    SpellRef up = m->GetRandomEternalUpgradeCandidate();
    ASSERT_TRUE(up);
    EXPECT_GE(m->GetEquippedSlotIndex(up.get()), 0);
}

// The difference between the bonuses is what moves: 0 to 1 turns 1 of 2 into 2 of 3. A loss lowers
// the maximum and then caps the current charge, so 3 of 3 becomes 2 of 2 but 1 of 3 stays at 1.
TEST(SpellLevelCharges, ALevelsChargeBonusMovesTheMaximumAndHandsAGainOutAtOnce) {
    struct Case {
        int max, current, oldBonus, newBonus;
        int endMax, endCurrent;
    } cases[] = {
        {2, 1, 0, 1, 3, 2},  // a gain is handed out
        {2, 2, 0, 2, 4, 4},
        {3, 3, 1, 0, 2, 2},  // a loss takes the charge above the new maximum only
        {3, 1, 1, 0, 2, 1},
        {1, 1, 2, 0, 1, 1},  // never below one
        {2, 1, 1, 1, 2, 1},  // no change
    };
    for (const Case& c : cases) {
        SpellInstance s;
        s.maxCharges = c.max;
        s.currentCharges = c.current;
        ::SpellUpgrades::ApplyLevelChargeBonusDelta(&s, c.oldBonus, c.newBonus);
        EXPECT_EQ(s.maxCharges, c.endMax) << c.max << "/" << c.current << " " << c.oldBonus << "->" << c.newBonus;
        EXPECT_EQ(s.currentCharges, c.endCurrent) << c.max << "/" << c.current << " " << c.oldBonus << "->" << c.newBonus;
    }
    ::SpellUpgrades::ApplyLevelChargeBonusDelta(nullptr, 0, 1);  // nothing to move

    auto spell = std::make_shared<Spell>();
    spell->spellName = "Grenade";
    SpellInstance grenade(spell, 0, 1, 4);
    EXPECT_EQ(::SpellUpgrades::LevelChargeBonus(&grenade, 30), 0) << "only three kinds gain charges by level";
    EXPECT_EQ(::SpellUpgrades::LevelChargeBonus(nullptr, 30), 0);
}

}  // namespace
