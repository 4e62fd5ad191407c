/*
 * Rolls spell draws with scripted random numbers and checks which spell drops, what is paid and
 * what is saved. Single rolls go straight to the result function, to pin down the pity counters,
 * the step-down from an empty rarity and the choice of spawn table. Whole draws go through the
 * paying entry point and run until the draw ends, since their spells, points and refunds are
 * settled along the way. An owned Boomerang matters throughout: without one, a fresh slot's first
 * draw gives it instead of rolling.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "spells/SpellSaveKeys.h"
#include "src/spells/SpellsTestSupport.h"

using MyGame::PPAdapter;

namespace {

class SpellDraws : public spelltest::OwnedSpellsTest {};

TEST_F(SpellDraws, TheTenthDrawWithoutALegendaryIsForcedAndTheCounterIsSavedByName) {
    OwnBoomerang();
    struct Step {
        float roll;
        SpellRarity expected;
        int counterAfter;
    };
    for (int i = 0; i < 9; ++i) {
        random->Values({0.0f});  // the bottom of the roll: Common
        auto r = m->GetRandomSpellResult({SpellRarity::Common, SpellRarity::Legendary});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->spell->rarity, SpellRarity::Common) << i;
        // The fallback of -1 cannot be mistaken for a counter, so a key that was never written
        // fails here.
        EXPECT_EQ(PPAdapter::GetInt("spell_pity_Legendary", -1), i + 1);
    }
    EXPECT_EQ(SpellPity::CapFor(SpellRarity::Legendary, configs[0].spawnChances), 10);
    // The same bottom roll gave a Common nine times. With the counter at 9 and the cap at 10, this
    // draw is the tenth and the roll no longer decides.
    random->Values({0.0f});
    auto forced = m->GetRandomSpellResult({SpellRarity::Common, SpellRarity::Legendary});
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->spell->spellName, "Meteor");
    EXPECT_EQ(PPAdapter::GetInt("spell_pity_Legendary", -1), 0);
    EXPECT_EQ(m->pity.Counter(SpellRarity::Mythic), 0) << "a rarity outside the pool neither grows nor resets";
}

TEST_F(SpellDraws, ARarityWithoutSpellsStepsDownAndResetsTheRarityThatDropped) {
    configs = {{SpellRarity::Common, {{SpellRarity::Rare, 1}, {SpellRarity::Legendary, 1}}}};
    { SpellTuning tuning = m->Tuning(); tuning.spawnConfigurations = configs; m->SetTuning(tuning); }
    catalogue.erase(catalogue.begin() + 4);  // no Legendary spell any more
    { SpellTuning tuning = m->Tuning(); tuning.spells = catalogue; m->SetTuning(tuning); }
    m->pity.Set(SpellRarity::Legendary, 0);
    // Epic is not among the rarities asked for, yet the step down may land on it. The Legendary
    // counter goes from 0 to 1, because what counts is the rarity that dropped, not the one
    // rolled.
    random->Values({1.0f});  // the top of the roll: Legendary, stepping down to Epic
    auto r = m->GetRandomSpellResult({SpellRarity::Rare, SpellRarity::Legendary});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->spell->spellName, "Lightning");
    EXPECT_EQ(m->pity.Counter(SpellRarity::Legendary), 1) << "the drop was an Epic";
}

TEST_F(SpellDraws, DrawLevelsBeyondTheTablesUseTheLastConfigurationAndLevelZeroTheFirst) {
    configs = {{SpellRarity::Common, {{SpellRarity::Common, 1}}}, {SpellRarity::Rare, {{SpellRarity::Rare, 1}}}};
    { SpellTuning tuning = m->Tuning(); tuning.spawnConfigurations = configs; m->SetTuning(tuning); }
    // Level 1 reads the first table and level 2 the second. Level 0 is held up to the first and
    // level 9 down to the second, so no level reads outside the two tables.
    struct Case {
        int level;
        const char* spell;
    } cases[] = {{0, "Boomerang"}, {1, "Boomerang"}, {2, "Fire Trap"}, {9, "Fire Trap"}};
    for (auto c : cases) {
        LevelManager::Instance->currentSpellLevel = c.level;
        random->Ints({0});
        auto r = m->GetRandomSpellResult({SpellRarity::Common, SpellRarity::Rare});
        ASSERT_TRUE(r) << c.level;
        EXPECT_EQ(r->spell->spellName, c.spell) << c.level;
    }
}

TEST_F(SpellDraws, AFreshSlotsFirstDrawGivesBoomerangFirstOutsideThePity) {
    ASSERT_TRUE(m->TryDrawSpells(3, 30));
    RunUntilDrawEnds(m);
    EXPECT_EQ(shards->soulShards, 970);
    EXPECT_EQ(Of(m, "Boomerang")->level, 1);
    EXPECT_EQ(PPAdapter::GetInt("FirstSpellForcedBoomerangDone"), 1);
    // Two misses give 2 + 0 and two Meteors 0 + 2. If the forced Boomerang counted as well, two
    // misses would give 3.
    EXPECT_EQ(m->pity.Counter(SpellRarity::Legendary) + Of(m, "Meteor")->progress, 2)
        << "only the two rolled spells count toward the pity";
    // One point for each spell, the forced one included.
    EXPECT_EQ(LevelManager::Instance->currentSpellPoints, 3);

    // With the marker set, no draw forces it again.
    const int boomerangs = Of(m, "Boomerang")->progress;
    random->Values({1.0f});
    m->TryDrawSpells(1, 0);
    RunUntilDrawEnds(m);
    EXPECT_EQ(Of(m, "Boomerang")->progress, boomerangs);
}

TEST_F(SpellDraws, AnOwnedBoomerangIsNotForcedButTheMarkerIsStillSet) {
    OwnBoomerang();
    random->Values({1.0f});  // Legendary
    m->TryDrawSpells(1, 0);
    RunUntilDrawEnds(m);
    EXPECT_EQ(Of(m, "Meteor")->level, 1);
    EXPECT_EQ(PPAdapter::GetInt("FirstSpellForcedBoomerangDone"), 1);
}

TEST_F(SpellDraws, TooFewShardsDrawNothingAndAFreeDrawNeedsNone) {
    // One shard short of the price of 10: the draw is refused before anything is taken or started.
    shards->soulShards = 9;
    EXPECT_FALSE(m->TryDrawSpells(1, 10));
    EXPECT_FALSE(m->IsDrawing());
    EXPECT_EQ(shards->soulShards, 9);
    shards->soulShards = 0;
    EXPECT_TRUE(m->TryDrawSpells(1, 0));
    RunUntilDrawEnds(m);
    EXPECT_EQ(Of(m, "Boomerang")->level, 1);
}

// Draws that yielded nothing once kept the whole price.
TEST_F(SpellDraws, DrawsThatYieldNothingGiveTheirShareOfThePriceBack) {
    // With Boomerang owned nothing is forced, so with the spawn tables cleared below all ten draws
    // come back empty.
    OwnBoomerang();
    { SpellTuning tuning = m->Tuning(); tuning.spawnConfigurations.clear(); m->SetTuning(tuning); }
    ASSERT_TRUE(m->TryDrawSpells(10, 95));
    RunUntilDrawEnds(m);
    // A draw's share is 95 / 10 = 9 in whole numbers. Ten empty draws return 90, so 995 shards are
    // left and the remainder of 5 stays paid.
    EXPECT_EQ(shards->soulShards, 1000 - 95 + 10 * 9);
}

}  // namespace
