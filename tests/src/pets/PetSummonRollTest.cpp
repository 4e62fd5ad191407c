// One summon's roll on a bare tuning, without a manager: the pity caps, the rarities a
// draw may give, the stone amounts, and the mythic stones staying off without a pet level.
#include <gtest/gtest.h>

#include <vector>

#include "armory/LevelManager.h"
#include "engine/core/Random.h"
#include "pets/PetPity.h"
#include "pets/PetSummonRoll.h"
#include "pets/PetTuning.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;
using R = PetRarity;

// Rolls summons from a tuning, a pity counter and an empty level manager reference, all held by
// the fixture. Roll() builds a fresh roll from them, so a test can change the tuning between
// calls. Seeds are fixed where amounts are random, which keeps the observed extremes repeatable.
class PetSummonRollTest : public PetsTest {
protected:
    PetTuning tuning;
    PetPity pity;
    engine::Ref<LevelManager> levels;
    PetSummonRoll Roll() { return PetSummonRoll(tuning, pity, levels); }
};

// Caps are whole quotients where the share is 1/n.
TEST_F(PetSummonRollTest, ThePityCapOfAnExactShareIsExact) {
    struct Case {
        std::vector<PetRaritySpawnChance> pool;
        int cap;
    } cases[] = {
        {{{R::Common, 30}, {R::Uncommon, 30}, {R::Rare, 24}, {R::Epic, 12}, {R::Legendary, 2}}, 49},
        {{{R::Common, 70}, {R::Rare, 29}, {R::Legendary, 1}}, 100},
        {{{R::Common, 99.5f}, {R::Legendary, 0.5f}}, 200},
        {{{R::Common, 97}, {R::Legendary, 3}}, 34},  // 33.3: the next whole summon
        {{{R::Legendary, 5}}, 1},
        {{{R::Common, 1e9f}, {R::Legendary, 1}}, 1000000},
        {{{R::Common, 5}, {R::Legendary, 0}}, 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(PetSummonRoll::GetPityCapForRarity(R::Legendary, c.pool), c.cap) << c.cap;
}

TEST_F(PetSummonRollTest, WithoutALevelManagerADrawGivesTheCataloguesDrawableRarities) {
    // Rarities come in the order they first appear, without duplicates and without Mythic. If
    // nothing remains, Common is returned so that a draw has a rarity to use.
    struct Case {
        std::vector<R> catalogue;
        std::vector<R> rarities;
    } cases[] = {
        {{R::Rare, R::Common, R::Mythic, R::Rare}, {R::Rare, R::Common}},
        {{R::Mythic}, {R::Common}},
        {{}, {R::Common}},
    };
    for (const Case& c : cases) {
        tuning.allPets.clear();
        for (R r : c.catalogue) {
            auto pet = std::make_shared<PetDefinition>();
            pet->rarity = r;
            tuning.allPets.push_back(pet);
        }
        EXPECT_EQ(Roll().GetUnlockedRaritiesForDraw(), c.rarities) << c.catalogue.size();
    }
    tuning.allPets.clear();
    EXPECT_EQ(Roll().GetRandomReward({R::Common}).Pet, nullptr) << "an empty catalogue rolls nothing";
}

TEST_F(PetSummonRollTest, BondingStoneStacksSpreadAroundTheirBase) {
    engine::Random::InitState(11);
    // Both bounds start outside the possible amounts, so the first roll replaces them.
    int lo = 1000, hi = 0;
    for (int i = 0; i < 400; ++i) {
        const int n = Roll().GetBondingStoneAmountForRarity(R::Common);
        lo = std::min(lo, n), hi = std::max(hi, n);
    }
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 8);

    tuning.bondingStoneAmountByRarity = {{R::Rare, 1}};
    tuning.bondingStoneAmountSpreadPercent = 100;
    lo = 1000, hi = 0;
    for (int i = 0; i < 200; ++i) {
        const int n = Roll().GetBondingStoneAmountForRarity(R::Rare);
        lo = std::min(lo, n), hi = std::max(hi, n);
    }
    // A spread of 100 percent around 1 would reach from 0 to 2, but a stack holds at least one
    // stone.
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
}

TEST_F(PetSummonRollTest, WithoutAPetLevelNoMythicStoneDropsAndItsCounterStays) {
    tuning.awakeningMythicPityCapSummons = 1;
    // The counter of 5 is already past the cap of 1, so the missing pet level is what holds the
    // drop back. The reward passes through unchanged, and the counter neither rises nor resets.
    pity.SetAwakeningMythic(5);
    PetSummonRoll roll = Roll();
    PetManager::DrawReward stones;
    stones.Kind = PetManager::DrawRewardKind::BondingStones;
    stones.Rarity = R::Rare;
    stones.BondingStoneAmount = 3;
    bool dropped = true;
    const PetManager::DrawReward kept = roll.ResolveAwakeningMythicStoneReward(stones, dropped);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(kept.Kind, PetManager::DrawRewardKind::BondingStones);
    EXPECT_EQ(kept.BondingStoneAmount, 3);
    roll.UpdateAwakeningMythicPityAfterSummon(false);
    EXPECT_EQ(pity.AwakeningMythic(), 5);
    EXPECT_FALSE(levels) << "no level manager runs to be found";
}

}  // namespace
