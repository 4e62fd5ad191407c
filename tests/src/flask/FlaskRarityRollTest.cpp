// The normal draw's rarity roll on its own: the range in rarity order with the level's
// unlocked rarities, the legendary pity with its store, and the slow-charge boost.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/save/PPAdapter.h"
#include "engine/core/Random.h"
#include "flask/FlaskRarityRoll.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/FlaskTuning.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

class FlaskRarityRollTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        random = std::make_shared<engine::ScriptedRandom>();
        // The random source is static. The scripted one goes in after the base setup and is taken
        // out before the base teardown, so it does not reach other tests.
        engine::Random::SetSource(random);
    }
    void TearDown() override {
        engine::Random::SetSource(nullptr);
        SaveTest::TearDown();
    }
    static RaritySpawnChances Chances(float c, float u, float r, float e, float l) {
        RaritySpawnChances x;
        x.commonChance = c;
        x.uncommonChance = u;
        x.rareChance = r;
        x.epicChance = e;
        x.legendaryChance = l;
        return x;
    }
    static FlaskLevelConfig Level(RaritySpawnChances chances, std::vector<Rarity> unlocked) {
        FlaskLevelConfig config;
        config.chances = chances;
        config.unlockedRarities = std::move(unlocked);
        return config;
    }
    // Feeds the roll one number from 0 to 1, which is spread over the summed weights of the
    // unlocked rarities. The legendary base is passed by itself, held to 0..100, because the pity
    // is added to it.
    Rarity RollAt(FlaskRarityRoll& roll, const FlaskLevelConfig& config, float value01) {
        random->Values({value01});
        return roll.Roll(config.chances, &config, std::clamp(config.chances.legendaryChance, 0.0f, 100.0f));
    }
    std::shared_ptr<engine::ScriptedRandom> random;
};

const std::vector<Rarity> kAll{Rarity::Common, Rarity::Uncommon, Rarity::Rare, Rarity::Epic, Rarity::Legendary};

TEST_F(FlaskRarityRollTest, TheRollSplitsTheRangeInRarityOrderWithBoundariesGoingUp) {
    FlaskRarityRoll roll;
    // The weights sum to 100, so 0.4999 falls at 49.99 in Common and 0.5 at exactly 50, where
    // Uncommon begins. At 1.0 the roll must not slip on to the rarities with zero weight behind
    // it.
    const FlaskLevelConfig halves = Level(Chances(50, 50, 0, 0, 0), kAll);
    EXPECT_EQ(RollAt(roll, halves, 0.4999f), Rarity::Common);
    EXPECT_EQ(RollAt(roll, halves, 0.5f), Rarity::Uncommon) << "x on the Common/Uncommon boundary";
    EXPECT_EQ(RollAt(roll, halves, 1.0f), Rarity::Uncommon) << "the top of the range stays with a rarity that has a weight";

    // A level without Epic unlocked: the Epic chance is not part of the range.
    const FlaskLevelConfig noEpic = Level(Chances(50, 0, 0, 50, 0), {Rarity::Common});
    // With Epic left out the range is 50 wide and all Common. If its weight still counted, 0.75
    // would land in Epic.
    for (float v : {0.0f, 0.5f, 0.75f, 1.0f}) EXPECT_EQ(RollAt(roll, noEpic, v), Rarity::Common) << v;

    // Nothing to roll: Common, and a pity held from before stays.
    FlaskSaveKeys::LegendaryPityBonusPercent.Set(40);
    roll.Load();
    EXPECT_EQ(RollAt(roll, Level(Chances(0, 0, 0, 0, 0), kAll), 0.7f), Rarity::Common);
    EXPECT_FLOAT_EQ(roll.PityBonusPercent(), 40);
    // A null config unlocks nothing, so the range is empty and the roll falls back to Common in
    // spite of the weights.
    EXPECT_EQ(roll.Roll(Chances(50, 50, 0, 0, 0), nullptr, 0), Rarity::Common) << "no level config gates every rarity";
}

TEST_F(FlaskRarityRollTest, ThePityGrowsPerBatchWithoutALegendaryUpToAFullWeight) {
    // With a legendary base of 1, each batch without a Legendary adds one point of pity.
    const FlaskLevelConfig level = Level(Chances(99, 0, 0, 0, 1), kAll);
    for (int n : {0, 1, 5, 99, 150}) {
        FlaskRarityRoll roll;
        for (int i = 0; i < n; ++i) roll.GrowPity(false, 1, true);
        // Base plus pity, held to 100: five batches give a weight of 6 and a boundary at 99 / 105,
        // about 0.943. After 99 batches the weight is 100, and 150 batches leave it there.
        const float weight = std::min(1.0f + static_cast<float>(n), 100.0f);
        // The range is 99 Common then `weight` Legendary: the boundary sits at 99 / (99 + weight).
        EXPECT_EQ(RollAt(roll, level, 98.9f / (99 + weight)), Rarity::Common) << n;
        // The Common roll has to come first because it leaves the pity alone; this one clears it,
        // which would move the boundary.
        EXPECT_EQ(RollAt(roll, level, 99.01f / (99 + weight)), Rarity::Legendary) << n;
        EXPECT_FLOAT_EQ(roll.PityBonusPercent(), 0) << "a Legendary resets the pity";
        EXPECT_FLOAT_EQ(MyGame::PPAdapter::GetFloat("LegendaryPityBonusPercent", -1), 0) << "and stores it";
    }
    FlaskRarityRoll roll;
    // The growth is the base given, so a base of 30 adds 30 at once.
    roll.GrowPity(false, 30, true);
    roll.GrowPity(true, 1, true);
    EXPECT_FLOAT_EQ(roll.PityBonusPercent(), 30) << "a batch with a Legendary leaves it";
    roll.GrowPity(false, 5, false);
    roll.GrowPity(false, 0, true);
    EXPECT_FLOAT_EQ(roll.PityBonusPercent(), 30) << "no levels or no base: no growth";

    FlaskRarityRoll full;
    // Three times 60 would be 180; the stored bonus itself stops at 100, not just the weight made
    // from it.
    for (int i = 0; i < 3; ++i) full.GrowPity(false, 60, true);
    EXPECT_FLOAT_EQ(full.PityBonusPercent(), 100);
    EXPECT_EQ(RollAt(full, Level(Chances(99, 0, 0, 0, 0), kAll), 1.0f), Rarity::Common)
        << "no legendary chance: no Legendary whatever the bonus";
    EXPECT_FLOAT_EQ(full.PityBonusPercent(), 100);

    FlaskRarityRoll again;
    // A new roll starts without pity and gets the stored 100 only through Load.
    again.Load();
    EXPECT_FLOAT_EQ(again.PityBonusPercent(), 100) << "the pity comes back from the store";
    again.ForgetForPrestige();
    EXPECT_FLOAT_EQ(again.PityBonusPercent(), 0);
    // The prestige reset removes the key, whereas a Legendary stores a zero.
    EXPECT_FALSE(FlaskSaveKeys::LegendaryPityBonusPercent.Has());
}

TEST_F(FlaskRarityRollTest, ASlowChargeRaisesTheLegendaryRateOnlyWithDynamicCapacityOutsideTheEternalSlot) {
    FlaskTuning tuning;
    tuning.useDynamicSoulChargeCapacity = true;
    tuning.increaseLegendaryChanceForLongChargeDurations = true;
    tuning.lateGameLegendaryChancePercent = 8;
    tuning.legendaryChanceMaxBonusAtMinutes = 60;
    const RaritySpawnChances base = Chances(50, 25, 15, 1, 2);
    // 90 minutes are past the 60 at which the bonus is complete, so the rate goes from 2 to the
    // full 8. The 6 points come out of the lower rarities: Epic gives its 1 and Rare the other 5,
    // from 15 to 10, so the sum of the rates stays the same.
    const RaritySpawnChances raised = FlaskRarityRoll::EffectiveChances(tuning, &base, 90, false);
    EXPECT_FLOAT_EQ(raised.legendaryChance, 8);
    EXPECT_FLOAT_EQ(raised.epicChance, 0) << "the amount runs past an empty Epic into Rare";
    EXPECT_FLOAT_EQ(raised.rareChance, 10);
    // 30 of 60 minutes is half the way from 2 to 8: 2 + 0.5 x 6 = 5.
    EXPECT_FLOAT_EQ(FlaskRarityRoll::EffectiveChances(tuning, &base, 30, false).legendaryChance, 5);
    EXPECT_FLOAT_EQ(FlaskRarityRoll::EffectiveChances(tuning, &base, 90, true).legendaryChance, 2) << "eternal";
    EXPECT_FLOAT_EQ(FlaskRarityRoll::EffectiveChances(tuning, nullptr, 90, false).legendaryChance,
                    RaritySpawnChances{}.legendaryChance)
        << "no level: the default rates";
    // The other switch is still on, so this shows that the boost needs both.
    tuning.useDynamicSoulChargeCapacity = false;
    EXPECT_FLOAT_EQ(FlaskRarityRoll::EffectiveChances(tuning, &base, 90, false).legendaryChance, 2);
}

}  // namespace
