/*
 * Builds the flask's record in layers. ReadFlaskTuning starts from the in-class defaults, lets the
 * table of dotted keys write over them, then handles what the table does not cover: the level
 * list, the eternal rarity weights and two tab colors. A member with neither a table row nor a
 * line in ReadFlaskTuning leaves here with its default, whatever the file holds.
 */
#include "flask/FlaskTuning.h"

#include <string>
#include <utility>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"

// Serves both as the starting value of eternalMythicEffects and as the fallback of
// FlaskTuningRecord::RepairMythicEffects, so a change here reaches both.
std::vector<EternalMythicEffect> FlaskTuning::DefaultEternalMythicEffects() {
    return {EternalMythicEffect::FutureEternalSouls, EternalMythicEffect::DoubleDamage,
            EternalMythicEffect::DoubleHealth, EternalMythicEffect::Gold24Hours};
}

namespace {

using Table = MyGame::TuningTable<FlaskTuning>;

// The table is a function-local static: it is built on the first call and shared by later ones, so
// it does not depend on the initialization order of other sources' globals. A new tunable number
// needs a row here besides its member in the header. The two numbers after a member are the lowest
// and highest value meant for it; in a list row they apply to the entries.
const Table& FlaskTable() {
    static const Table table{
        Table::Field("pacing.useDynamicSoulChargeCapacity", &FlaskTuning::useDynamicSoulChargeCapacity),
        Table::Field("pacing.expectedWavesPerMinute", &FlaskTuning::expectedWavesPerMinute, 0.0f, 1000.0f),
        Table::Field("pacing.expectedSoulDropChance", &FlaskTuning::expectedSoulDropChance, 0.0f, 1.0f),
        Table::Field("pacing.expectedWavesPerBossCycle", &FlaskTuning::expectedWavesPerBossCycle, 0.0f, 1000.0f),
        Table::Field("pacing.includeBossSoulRewardsInChargePacing", &FlaskTuning::includeBossSoulRewardsInChargePacing),
        Table::Field("pacing.minimumSoulChargeCapacity", &FlaskTuning::minimumSoulChargeCapacity, 1, 1000000000),
        Table::Field("pacing.dynamicSoulCapacityRefreshInterval", &FlaskTuning::dynamicSoulCapacityRefreshInterval,
                     0.1f, 3600.0f),
        Table::List("pacing.defaultMinutesPerChargeByLevel", &FlaskTuning::defaultMinutesPerChargeByLevel, 0.0f,
                    100000.0f),
        Table::Field("pacing.bossSoulRewardStartPercent", &FlaskTuning::bossSoulRewardStartPercent, 0.0f, 100.0f),
        Table::Field("pacing.bossSoulRewardMinimumPercent", &FlaskTuning::bossSoulRewardMinimumPercent, 0.0f, 100.0f),
        Table::Field("pacing.bossSoulRewardDecayPercentPerWorldNumber",
                     &FlaskTuning::bossSoulRewardDecayPercentPerWorldNumber, 0.0f, 100.0f),
        Table::Field("pacing.eternalMaxSoulBankCharges", &FlaskTuning::eternalMaxSoulBankCharges, 1, 16),
        Table::Field("soulEvents.scaleSoulEventParticlesByChargeCapacity",
                     &FlaskTuning::scaleSoulEventParticlesByChargeCapacity),
        Table::Field("soulEvents.soulEventTargetChargeProgress", &FlaskTuning::soulEventTargetChargeProgress, 0.0f,
                     100.0f),
        Table::Field("soulEvents.soulEventFallbackExpectedSoulDrops", &FlaskTuning::soulEventFallbackExpectedSoulDrops,
                     1, 100000),
        Table::Field("eternal.useFixedWorldNumber", &FlaskTuning::eternalUseFixedWorldNumber),
        Table::Field("eternal.fixedWorldNumber", &FlaskTuning::eternalFixedWorldNumber, 1, 100000),
        Table::Field("eternal.hourlyRefillEnabled", &FlaskTuning::eternalHourlyRefillEnabled),
        Table::Field("eternal.hourlyRefillMinutes", &FlaskTuning::eternalHourlyRefillMinutes, 1.0f, 100000.0f),
        Table::Field("eternal.refillChargesPerTick", &FlaskTuning::eternalRefillChargesPerTick, 1, 100),
        Table::Field("eternal.legendarySpellOptionCount", &FlaskTuning::eternalLegendarySpellOptionCount, 1, 10),
        Table::List("eternal.legendarySpellRollChances", &FlaskTuning::eternalLegendarySpellRollChances, 0.0f,
                    100.0f),
        Table::Field("draw.initialCardBatchDelay", &FlaskTuning::initialCardBatchDelay, 0.0f, 10.0f),
        Table::Field("draw.cardSpawnInterval", &FlaskTuning::cardSpawnInterval, 0.0f, 10.0f),
        Table::Field("draw.postCardBatchDelay", &FlaskTuning::postCardBatchDelay, 0.0f, 10.0f),
        Table::Cost("draw.dragonRerollCost", &FlaskTuning::dragonRerollCost, 1000),
        Table::Field("draw.increaseLegendaryChanceForLongChargeDurations",
                     &FlaskTuning::increaseLegendaryChanceForLongChargeDurations),
        Table::Field("draw.lateGameLegendaryChancePercent", &FlaskTuning::lateGameLegendaryChancePercent, 0.0f, 100.0f),
        Table::Field("draw.legendaryChanceMaxBonusAtMinutes", &FlaskTuning::legendaryChanceMaxBonusAtMinutes, 0.0f,
                     100000.0f),
        Table::Field("draw.portraitCardScale", &FlaskTuning::portraitCardScale, 0.2f, 2.0f, 0.9f),
    };
    return table;
}

}  // namespace

FlaskTuning ReadFlaskTuning(const MyGame::DataFile& data) {
    FlaskTuning t;
    MyGame::ApplyTuning(data, FlaskTable(), t);
    std::vector<FlaskLevelConfig> levels = ReadFlaskLevelConfigs(data);
    // The level list is replaced as a whole or not at all; when DataFile refuses the replacement,
    // levelConfigs keeps its empty default. The size is read in the condition, before the move
    // empties the local vector.
    if (data.ReplacesDefault("levels", levels.size())) t.levelConfigs = std::move(levels);
    // The eternal slot draws from one set of weights, only when the file gives it.
    if (data.Has("eternal.rarityChances")) {
        // Starts from the defaults of RaritySpawnChances, so the rows are applied over a complete
        // set of weights.
        RaritySpawnChances c;
        // The last argument is the key prefix under which the shared rarity rows are looked up for
        // this one set.
        MyGame::ApplyTuning(data, RarityChancesTable(), c, "eternal.rarityChances.");
        // Exactly one set goes in; without the section in the file the vector stays empty.
        t.eternalRarityChances = {c};
    }
    // The tabs are plain boxes here: the selected one is tinted, its label stays white.
    t.toggleOnColor = engine::Color{0.3f, 0.5f, 0.85f, 1};
    // Both tab colors are assigned after the file has been applied and have no table row, so they
    // replace the header's white and grey for every record read here.
    t.toggleOffColor = engine::Color{0.22f, 0.24f, 0.32f, 1};
    return t;
}
