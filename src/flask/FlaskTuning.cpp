#include "flask/FlaskTuning.h"

#include <string>
#include <utility>

#include "app/data/DataFile.h"

std::vector<EternalMythicEffect> FlaskTuning::DefaultEternalMythicEffects() {
    return {EternalMythicEffect::FutureEternalSouls, EternalMythicEffect::DoubleDamage,
            EternalMythicEffect::DoubleHealth, EternalMythicEffect::Gold24Hours};
}

FlaskTuning ReadFlaskTuning(const MyGame::DataFile& data) {
    FlaskTuning t;
    t.useDynamicSoulChargeCapacity = data.Get("pacing.useDynamicSoulChargeCapacity", t.useDynamicSoulChargeCapacity);
    t.expectedWavesPerMinute = data.Get("pacing.expectedWavesPerMinute", t.expectedWavesPerMinute, 0.0f, 1000.0f);
    t.expectedSoulDropChance = data.Get("pacing.expectedSoulDropChance", t.expectedSoulDropChance, 0.0f, 1.0f);
    t.expectedWavesPerBossCycle =
        data.Get("pacing.expectedWavesPerBossCycle", t.expectedWavesPerBossCycle, 0.0f, 1000.0f);
    t.includeBossSoulRewardsInChargePacing =
        data.Get("pacing.includeBossSoulRewardsInChargePacing", t.includeBossSoulRewardsInChargePacing);
    t.minimumSoulChargeCapacity =
        data.Get("pacing.minimumSoulChargeCapacity", t.minimumSoulChargeCapacity, 1, 1000000000);
    t.dynamicSoulCapacityRefreshInterval =
        data.Get("pacing.dynamicSoulCapacityRefreshInterval", t.dynamicSoulCapacityRefreshInterval, 0.1f, 3600.0f);
    auto minutes = data.Numbers<float>("pacing.defaultMinutesPerChargeByLevel", 0.0f, 100000.0f);
    if (data.ReplacesDefault("pacing.defaultMinutesPerChargeByLevel", minutes.size()))
        t.defaultMinutesPerChargeByLevel = std::move(minutes);
    t.bossSoulRewardStartPercent =
        data.Get("pacing.bossSoulRewardStartPercent", t.bossSoulRewardStartPercent, 0.0f, 100.0f);
    t.bossSoulRewardMinimumPercent =
        data.Get("pacing.bossSoulRewardMinimumPercent", t.bossSoulRewardMinimumPercent, 0.0f, 100.0f);
    t.bossSoulRewardDecayPercentPerWorldNumber = data.Get(
        "pacing.bossSoulRewardDecayPercentPerWorldNumber", t.bossSoulRewardDecayPercentPerWorldNumber, 0.0f, 100.0f);
    t.eternalMaxSoulBankCharges = data.Get("pacing.eternalMaxSoulBankCharges", t.eternalMaxSoulBankCharges, 1, 16);
    t.scaleSoulEventParticlesByChargeCapacity =
        data.Get("soulEvents.scaleSoulEventParticlesByChargeCapacity", t.scaleSoulEventParticlesByChargeCapacity);
    t.soulEventTargetChargeProgress =
        data.Get("soulEvents.soulEventTargetChargeProgress", t.soulEventTargetChargeProgress, 0.0f, 100.0f);
    t.soulEventFallbackExpectedSoulDrops =
        data.Get("soulEvents.soulEventFallbackExpectedSoulDrops", t.soulEventFallbackExpectedSoulDrops, 1, 100000);
    std::vector<FlaskLevelConfig> levels = ReadFlaskLevelConfigs(data);
    if (data.ReplacesDefault("levels", levels.size())) t.levelConfigs = std::move(levels);

    const std::string e = "eternal.";
    t.eternalUseFixedWorldNumber = data.Get(e + "useFixedWorldNumber", t.eternalUseFixedWorldNumber);
    t.eternalFixedWorldNumber = data.Get(e + "fixedWorldNumber", t.eternalFixedWorldNumber, 1, 100000);
    t.eternalHourlyRefillEnabled = data.Get(e + "hourlyRefillEnabled", t.eternalHourlyRefillEnabled);
    t.eternalHourlyRefillMinutes = data.Get(e + "hourlyRefillMinutes", t.eternalHourlyRefillMinutes, 1.0f, 100000.0f);
    t.eternalRefillChargesPerTick = data.Get(e + "refillChargesPerTick", t.eternalRefillChargesPerTick, 1, 100);
    t.eternalLegendarySpellOptionCount =
        data.Get(e + "legendarySpellOptionCount", t.eternalLegendarySpellOptionCount, 1, 10);
    auto rollChances = data.Numbers<float>(e + "legendarySpellRollChances", 0.0f, 100.0f);
    if (data.ReplacesDefault(e + "legendarySpellRollChances", rollChances.size()))
        t.eternalLegendarySpellRollChances = std::move(rollChances);
    if (data.Has(e + "rarityChances")) {
        RaritySpawnChances c;
        const std::string r = e + "rarityChances.";
        c.commonChance = data.Get(r + "commonChance", 0.0f, 0.0f, 100000.0f);
        c.uncommonChance = data.Get(r + "uncommonChance", 0.0f, 0.0f, 100000.0f);
        c.rareChance = data.Get(r + "rareChance", 0.0f, 0.0f, 100000.0f);
        c.epicChance = data.Get(r + "epicChance", 0.0f, 0.0f, 100000.0f);
        c.legendaryChance = data.Get(r + "legendaryChance", 0.0f, 0.0f, 100000.0f);
        c.mythicChance = data.Get(r + "mythicChance", 25.0f, 0.0f, 100000.0f);
        t.eternalRarityChances = {c};
    }

    t.initialCardBatchDelay = data.Get("draw.initialCardBatchDelay", t.initialCardBatchDelay, 0.0f, 10.0f);
    t.cardSpawnInterval = data.Get("draw.cardSpawnInterval", t.cardSpawnInterval, 0.0f, 10.0f);
    t.postCardBatchDelay = data.Get("draw.postCardBatchDelay", t.postCardBatchDelay, 0.0f, 10.0f);
    t.dragonRerollCost = data.Cost("draw.dragonRerollCost", t.dragonRerollCost, 1000);
    t.increaseLegendaryChanceForLongChargeDurations = data.Get(
        "draw.increaseLegendaryChanceForLongChargeDurations", t.increaseLegendaryChanceForLongChargeDurations);
    t.lateGameLegendaryChancePercent =
        data.Get("draw.lateGameLegendaryChancePercent", t.lateGameLegendaryChancePercent, 0.0f, 100.0f);
    t.legendaryChanceMaxBonusAtMinutes =
        data.Get("draw.legendaryChanceMaxBonusAtMinutes", t.legendaryChanceMaxBonusAtMinutes, 0.0f, 100000.0f);
    t.portraitCardScale = data.Get("draw.portraitCardScale", 0.9f, 0.2f, 2.0f);
    // The tabs are plain boxes here: the selected one is tinted, its label stays white.
    t.toggleOnColor = engine::Color{0.3f, 0.5f, 0.85f, 1};
    t.toggleOffColor = engine::Color{0.22f, 0.24f, 0.32f, 1};
    return t;
}
