/*
 * Holds the flask's settings as one plain value, grouped by the area that uses them: pacing, soul
 * events, gauge, card draw, eternal slot and draw screen. The in-class initializers give a new
 * record its numbers, texts and colors; levelConfigs, eternalRarityChances and
 * eternalFirstRollLegendarySpellPool start empty and are filled later if at all. ReadFlaskTuning
 * writes over such a record, so editing an initializer changes the result for data files that
 * leave its key out.
 */
#pragma once
// The soul flask's designer numbers: what data/flask.json sets, read into one record
// and assigned whole to the flask before it wakes (FlaskManager::SetTuning). The code
// carries the defaults below; a data file overrides them.
#include <string>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "flask/FlaskLevelConfig.h"
#include "spells/Spell.h"

namespace MyGame {
// A forward declaration is enough, since ReadFlaskTuning takes the file by reference; includers
// are spared the data file header.
class DataFile;
}

struct FlaskTuning {
    // --- pacing and capacity ---
    bool useDynamicSoulChargeCapacity = true;
    float expectedWavesPerMinute = 3.25f;
    // A fraction from 0 to 1, unlike the fields named Percent, which are written on a scale of 0
    // to 100.
    float expectedSoulDropChance = 0.2f;
    float expectedWavesPerBossCycle = 4;
    bool includeBossSoulRewardsInChargePacing = true;
    // The table's lower bound for this is 1, so a capacity of 0 is outside the allowed range.
    int minimumSoulChargeCapacity = 2;
    float dynamicSoulCapacityRefreshInterval = 1;
    // Thirteen entries in minutes, from half a minute up to an hour, which the last three share.
    std::vector<float> defaultMinutesPerChargeByLevel{0.5f, 1.5f, 3, 5, 8, 12, 18, 25, 35, 45, 60, 60, 60};
    float bossSoulRewardStartPercent = 50;
    float bossSoulRewardMinimumPercent = 1;
    float bossSoulRewardDecayPercentPerWorldNumber = 1;
    // Empty unless ReadFlaskTuning accepts a level list from the file.
    std::vector<FlaskLevelConfig> levelConfigs;
    int eternalMaxSoulBankCharges = 4;

    // --- soul events ---
    bool scaleSoulEventParticlesByChargeCapacity = true;
    float soulEventTargetChargeProgress = 1;
    int soulEventFallbackExpectedSoulDrops = 60;

    // --- the gauge's flash and glow ---
    float baseAlpha = 1.0f / 255.0f;
    // Brightness steps are written as 8-bit values over 255 to fit the engine's 0 to 1 channels: 9
    // becomes about 0.035.
    float flashAddition = 9.0f / 255.0f;
    // In seconds; the three phases add up to one second.
    float fadeInDuration = 0.2f, waitBeforeFade = 0.4f, fadeOutDuration = 0.4f;
    float flashBrightnessAddition = 40.0f / 255.0f;
    engine::Color baseBrightnessColor{160.0f / 255.0f, 160.0f / 255.0f, 160.0f / 255.0f, 1};
    engine::Color _targetFullBrightnessColor{224.0f / 255.0f, 224.0f / 255.0f, 224.0f / 255.0f, 1};
    engine::Vector2 notEnoughSoulsTooltipOffset{0, 0};
    bool enableLegacyFlaskOnboardingPointer = false;

    // --- the card draw ---
    float initialCardBatchDelay = 0.42f;
    float cardSpawnInterval = 0;
    float postCardBatchDelay = 0.15f;
    // Holds no entry, or the single set ReadFlaskTuning adds when the file has
    // eternal.rarityChances.
    std::vector<RaritySpawnChances> eternalRarityChances;
    bool increaseLegendaryChanceForLongChargeDurations = true;
    float lateGameLegendaryChancePercent = 8;
    float legendaryChanceMaxBonusAtMinutes = 60;
    int dragonRerollCost = 1;
    // Each rarity doubles the one before it: 30, 60, 120, 240, 480 minutes, so from half an hour
    // to eight hours.
    int eternalGoldMinutesCommon = 30, eternalGoldMinutesUncommon = 60, eternalGoldMinutesRare = 120,
        eternalGoldMinutesEpic = 240, eternalGoldMinutesLegendary = 480;
    float spiritMothCardPreviewDuration = 0.7f;
    float spiritMothCardRevealDelay = 0.15f;
    float spiritMothCardFadeDuration = 0.2f;
    std::string soulPowerTextPoolKey = "SoulPowerFloatingText";

    // --- the eternal slot's flask ---
    bool eternalUseFixedWorldNumber = true;
    int eternalFixedWorldNumber = 50;
    bool eternalHourlyRefillEnabled = true;
    float eternalHourlyRefillMinutes = 20;
    int eternalRefillChargesPerTick = 1;
    // The trailing space is part of the text and separates it from whatever is joined on after it.
    std::string eternalRefillCountdownPrefix = "+1 charge in ";
    std::string eternalRefillReadyText = "Ready";
    float eternalRefillOverlayHorizontalPadding = 24, eternalRefillOverlayVerticalPadding = 10;
    engine::Vector2 eternalRefillOverlayMinSize{0, 0};
    bool applyEternalRefillOverlayStyle = true;
    engine::Color eternalRefillOverlayColor{0.08f, 0.1f, 0.14f, 0.78f};
    engine::Color eternalRefillCountdownColor{0.98f, 0.95f, 0.86f, 1};
    // The function is declared further down, which is allowed because member initializers are
    // compiled as if the whole class were already known.
    std::vector<EternalMythicEffect> eternalMythicEffects = DefaultEternalMythicEffects();
    int eternalLegendarySpellOptionCount = 3;
    // Percent values; the table bounds the entries to 0 to 100.
    std::vector<float> eternalLegendarySpellRollChances{100, 25, 15, 5};
    // By name from the data file, once the spells are loaded.
    std::vector<SpellRef> eternalFirstRollLegendarySpellPool;
    float eternalLegendaryMythicChancePercent = 25;
    float eternalCommonRollMultiplier = 1, eternalUncommonRollMultiplier = 1.1f, eternalRareRollMultiplier = 1.25f,
          eternalEpicRollMultiplier = 1.4f, eternalLegendaryRollMultiplier = 1.6f;

    // --- the draw screen ---
    engine::Color toggleOnColor{1, 1, 1, 1}, toggleOffColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color toggleOnTextColor{1, 1, 1, 1}, toggleOffTextColor{0.7f, 0.7f, 0.7f, 1};
    engine::Color bossTabTextColor{1, 0.65f, 0.2f, 1};
    float cardPanelLiftYWhenEquippedToggleOpen = 0, cardPanelLiftYWhenSpawnChancesToggleOpen = 0;
    float uiFadeDelay = 0.15f, uiFadeDuration = 0.35f;
    bool adaptCardSelectionLayoutForTablet = true;
    // The value lies between common portrait shapes taken as width over height: 9:16 gives 0.5625
    // and 3:4 gives 0.75.
    float tabletPortraitAspectThreshold = 0.6f;
    float tabletMinShortSidePixels = 700;
    float tabletCardLevelPanelScale = 0.6168688f;
    float tabletCardLevelPanelLeftOffset = 87.62964f;
    float tabletRerollContainerTopOffset = 1516;
    bool useThreeCardPortraitLayout = true;
    float portraitCardScale = 1;

    // Static, so the repair can ask for the list without a record at hand; each call returns a
    // fresh vector.
    static std::vector<EternalMythicEffect> DefaultEternalMythicEffects();
};

// The flask's record from its data file: the defaults above where the file says nothing.
FlaskTuning ReadFlaskTuning(const MyGame::DataFile& data);
