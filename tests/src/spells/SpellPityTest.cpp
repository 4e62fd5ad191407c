/*
 * Tests the counters that guarantee a rare spell after enough draws without one. A rarity's cap
 * follows from its share of the draw pool, its counter grows with each drop of another rarity, and
 * a counter close enough to the cap forces the rarity. Loading, saving and resetting touch the
 * preference store only if the tuning asks for it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "spells/SpellPity.h"
#include "spells/SpellTuning.h"
#include "src/spells/SpellsTestSupport.h"

using MyGame::PPAdapter;

namespace {

class SpellPityTest : public spelltest::SpellsTest {
protected:
    SpellTuning tuning;
    SpellPity pity;
    // The weights add up to 100, so each can be read as a percentage.
    std::vector<SpellRaritySpawnChance> pool{{SpellRarity::Common, 80}, {SpellRarity::Legendary, 15}, {SpellRarity::Mythic, 5}};
    void SetUp() override {
        SpellsTest::SetUp();
        tuning.spells = catalogue;  // one Legendary (Meteor), one Mythic (Black Hole)
    }
};

// The cap is the total weight divided by the rarity's own, rounded up: 100 / 5 = 20 for Mythic. A
// rarity without weight gets the largest int. The pool of -5 and 5 counts as 5 in total, so its
// cap is 1.
TEST_F(SpellPityTest, TheCapIsOneOverTheRaritysShareOfThePool) {
    struct Case {
        SpellRarity rarity;
        std::vector<SpellRaritySpawnChance> pool;
        int cap;
    };
    const Case cases[] = {
        {SpellRarity::Legendary, pool, 7},             // 15 %: 6.67 draws, rounded up
        {SpellRarity::Mythic, pool, 20},
        {SpellRarity::Common, {{SpellRarity::Common, 1}}, 1},
        {SpellRarity::Epic, pool, 2147483647},         // not in the pool: never forced
        {SpellRarity::Legendary, {{SpellRarity::Common, -5}, {SpellRarity::Legendary, 5}}, 1},  // a negative weight adds nothing
        {SpellRarity::Legendary, {}, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(SpellPity::CapFor(c.rarity, c.pool), c.cap) << SpellRarityName(c.rarity);
}

TEST_F(SpellPityTest, TheHighestDueRarityIsForcedAndADropCountsForEveryOtherRarityInThePool) {
    pity.Load(tuning);
    // The cap is 7 and a counter of 6 already forces: six draws have missed, so the seventh must
    // hit.
    pity.Set(SpellRarity::Legendary, 6);
    EXPECT_EQ(pity.Forced(tuning, pool), SpellRarity::Legendary);
    pity.Set(SpellRarity::Mythic, 19);
    EXPECT_EQ(pity.Forced(tuning, pool), SpellRarity::Mythic);
    // Relies on the Mythic spell being last in the catalogue.
    tuning.spells.pop_back();  // no Mythic spell: its counter cannot force it
    EXPECT_EQ(pity.Forced(tuning, pool), SpellRarity::Legendary);

    // The dropped rarity returns to 0 while Mythic moves from 19 to 20.
    pity.AfterDrop(tuning, SpellRarity::Legendary, pool);
    EXPECT_EQ(pity.Counter(SpellRarity::Legendary), 0);
    EXPECT_EQ(pity.Counter(SpellRarity::Mythic), 20);
    pity.AfterDrop(tuning, SpellRarity::Common, {{SpellRarity::Common, 1}, {SpellRarity::Legendary, 1}});
    EXPECT_EQ(pity.Counter(SpellRarity::Legendary), 1);
    EXPECT_EQ(pity.Counter(SpellRarity::Mythic), 20) << "outside that pool: left alone";
    // A negative value is stored as 0.
    pity.Set(SpellRarity::Legendary, -3);
    EXPECT_EQ(pity.Counter(SpellRarity::Legendary), 0);
}

TEST_F(SpellPityTest, CountersAreKeptByNameOnlyWhenTheTuningKeepsThemBetweenSessions) {
    PPAdapter::SetInt("spell_pity_Legendary", 4);
    PPAdapter::SetInt("spell_pity_Mythic", -2);
    pity.Load(tuning);
    EXPECT_EQ(pity.Counter(SpellRarity::Legendary), 4);
    EXPECT_EQ(pity.Counter(SpellRarity::Mythic), 0) << "a negative stored counter reads as 0";
    pity.Set(SpellRarity::Mythic, 3);
    pity.Save(tuning);
    EXPECT_EQ(PPAdapter::GetInt("spell_pity_Mythic", -1), 3);
    // Resetting clears the counters in memory and also deletes their stored keys.
    pity.Reset(tuning);
    EXPECT_EQ(pity.Counter(SpellRarity::Legendary), 0);
    EXPECT_FALSE(PPAdapter::HasKey("spell_pity_Legendary"));

    // With persistence off, the stored 4 is neither loaded, overwritten nor deleted, while the
    // counters still work in memory.
    tuning.pityPersistBetweenSessions = false;
    PPAdapter::SetInt("spell_pity_Legendary", 4);
    pity.Load(tuning);
    EXPECT_EQ(pity.Counter(SpellRarity::Legendary), 0);
    pity.Set(SpellRarity::Legendary, 2);
    pity.Save(tuning);
    EXPECT_EQ(PPAdapter::GetInt("spell_pity_Legendary", -1), 4) << "nothing written";
    pity.Reset(tuning);
    EXPECT_TRUE(PPAdapter::HasKey("spell_pity_Legendary"));
}

}  // namespace
