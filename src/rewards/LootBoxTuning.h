#pragma once
// A loot chest's designer record: its reward rows' shape, the gold chest's multipliers
// and pity, the looks of both tiers and the slot reel's timing and layout. LootBox
// inherits it, so the chest's fields keep their names.
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

struct LootBoxTuning {
    enum class LootBoxTier { Silver = 0, Gold = 1 };
    enum class LootBoxRewardType { SoulPower = 0, SoulShards = 1, BondingStones = 2, AwakeningStones = 3, ArtifactCard = 4 };

    struct SlotRewardEntry {
        LootBoxRewardType rewardType = LootBoxRewardType::SoulPower;
        int weight = 1;
        int minAmount = 1, maxAmount = 1;
        int maxDailyClaims = 0;  // 0: no cap
        int maxDailyAmount = 0;  // 0: no cap
        bool silverChestEligible = true, goldChestEligible = true;
        bool appliesChestMultiplier = true;
        std::string icon;  // sprite name; empty: the chest's sprite for the kind
        std::string displayName;
        engine::Color textColor = engine::Color::White();
    };

    float goldRewardNormalMultiplier = 3, goldRewardBonusMultiplier = 5, goldRewardJackpotMultiplier = 10;
    float goldRewardBonusMultiplierChance = 0.45f, goldRewardJackpotMultiplierChance = 0.1f;
    bool enableGoldArtifactPity = true;
    int goldArtifactPityGuaranteedOpen = 12;
    float goldChestScaleMultiplier = 1.16f;
    engine::Color silverChestTint{0.86f, 0.92f, 1, 1}, goldChestTint{1, 0.78f, 0.22f, 1};
    bool tintGroundShineWithChestTier = true;
    engine::Color silverGroundShineColor{0.74f, 0.88f, 1, 0.55f}, goldGroundShineColor{1, 0.72f, 0.2f, 0.6f};
    int soulPowerAmount = 5;
    std::string soulPowerSprite = "SoulPowerIcon", currencySprite = "SoulShardCurrency", bondingStoneSprite,
                awakeningStoneSprite, artifactCardSprite;
    engine::Color soulPowerTextColor = engine::Color::White(), currencyTextColor{0, 0, 1, 1};
    float rewardTextLifetime = 1.15f, rewardTextRiseDistance = 42;
    float lootSpawnDelay = 0.45f;
    int rewardResetHourUtc = 8, rewardResetMinuteUtc = 0;
    bool enableEvilLootboxSteal = true;

    // --- the gold chest's slot reel ---
    // One row of the reel.
    struct SlotSpinItem {
        SlotRewardEntry reward;
        int multiplier = 1;  // below 2 stored as 1
    };
    static constexpr int SlotReelRowCount = 5;  // rows 0 (top) .. 4; 0 and 4 sit outside the mask
    static constexpr int SlotCenterRowIndex = 2;
    static constexpr int SlotVisibleRowCount = 3;
    static constexpr std::string_view RollingSoundResourcePath = "Sounds/lootboxRollingSound";
    bool enableSlotAnimation = true;
    bool showSlotBackground = true;
    engine::Color slotBackgroundColor{1, 1, 1, 0.11f};
    float slotBackgroundWidthScale = 0.3f;
    engine::Vector2 slotReelSize{96, 132};  // only the width is used
    float slotRowHeight = 42;
    float slotIconSize = 42;
    bool slotRollsUp = true;
    float slotOuterSymbolAlpha = 0.42f;
    float slotOffscreenSymbolAlpha = 0;
    int slotSpinSteps = 18;
    float slotFastStepDuration = 0.035f, slotSlowStepDuration = 0.16f;
    float slotFinalHoldDuration = 0.22f;
    engine::Vector3 slotWorldOffset{0, 0.72f, 0};
    bool slotFinalHesitationEnabled = false;
    float slotFinalHesitationProgress = 0.52f;
    float slotFinalHesitationHoldDuration = 0.18f;
    float slotFinalNudgeDistance = 6, slotFinalNudgeDuration = 0.06f;
    float goldSlotFinalDurationMultiplier = 1.35f;
    float goldSlotVisualScaleMultiplier = 1.2f;
    bool showGoldMultiplierBadge = true;
    engine::Vector2 goldMultiplierBadgeOffset{0, 0};
    float goldMultiplierBadgeFontSize = 24;
    engine::Color goldMultiplierBadgeColor{1, 0.82f, 0.24f, 1}, goldJackpotMultiplierBadgeColor{1, 0.46f, 0.12f, 1};
    engine::Color silverMultiplierBadgeColor{0.74f, 0.92f, 1, 1}, silverJackpotMultiplierBadgeColor{0.52f, 1, 0.86f, 1};
    float silverLuckyJackpotMultiplier = 3;
    float goldReelMultiplierIconChance = 0.28f;
    float rollingSoundVolumeScale = 1;
};
