#pragma once
// The pets' designer numbers: the catalogue of pets.json with its stat templates, summon
// tables and stone amounts (PetCatalog::Apply), and the rules' numbers the code carries.
// One record, assigned whole to the manager before it wakes (PetManager::SetTuning); the
// wall's figures have their own part (PetWallTuning), which the field's scene part
// assigns once the wall stands. The manager repairs the stat configuration when it wakes.
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/math/Color.h"
#include "pets/PetRecords.h"

namespace MyGame {
class DataFile;
}

// The pets' figures on the wall ("field" in pets.json).
struct PetWallTuning {
    float worldSpawnSpacing = 0.25f;
    int wispIdleMinCount = 2;
    float wispIdleRadiusX = 0.04f, wispIdleRadiusY = 0.025f;
    float wispIdleAngularSpeed = 2.2f;
    float wispVisualScaleMultiplier = 0.8f;
    float deerIdleWalkRangeX = 0.4f;
    float deerIdleWalkSpeed = 1;
    float deerIdleAnimationSpeed = 0.5f;
};

struct PetTuning : PetWallTuning {
    static constexpr int DefaultPetSummoningUnlockWorldNumber = 100;
    struct IntRange {
        int x = 0, y = 0;
    };

    // --- catalogue and slots ---
    std::vector<PetRef> allPets;
    int maxSlotCount = 4;
    std::vector<PetSlotUnlockRequirement> slotRequirements;
    int baseMaxProgress = 4;
    int maxStarLevel = 6;

    // --- bottom-bar button and summoning lock ---
    int petButtonPingSlotCount = 3;
    int petSummoningUnlockWorldNumber = DefaultPetSummoningUnlockWorldNumber;
    float lockedSummoningTooltipDuration = 1.8f;
    engine::Color lockedSummoningTooltipBackground{0.08f, 0.08f, 0.08f, 0.9f};
    engine::Color lockedSummoningTooltipTextColor{0.98f, 0.96f, 0.9f, 1};
    float lockedSummoningOverlayTop = -101.1673f;

    // --- summoning ---
    PetRarity minRarityForDrawSpawnEffect = PetRarity::Legendary;
    std::vector<PetSpawnConfiguration> spawnConfigurations;
    bool pityEnabled = true;
    PetRarity pityFromRarity = PetRarity::Legendary;
    bool pityPersistBetweenSessions = true;
    float awakeningMythicFromStoneChancePercent = 1;
    bool awakeningMythicPityEnabled = true;
    int awakeningMythicPityCapSummons = 100;
    bool awakeningMythicPityPersistBetweenSessions = true;
    IntRange awakeningMythicStoneAmountRange{1, 10};
    bool allowBondingStoneDrops = false;
    float bondingStoneDropWeight = 0;
    IntRange bondingStoneDropAmountRange{5, 5};
    int bondingStoneAmountSpreadPercent = 50;
    std::vector<PetRarityBondingStoneReward> bondingStoneAmountByRarity;

    // --- the summon show ---
    // Seconds between two shown summons of a draw (0: all at once).
    float drawRevealInterval = 0.12f;
    std::string drawButtonPoolTag = "PetDrawButton";
    int drawButtonPoolPrewarm = 12;
    bool drawButtonPoolExpandable = true;
    std::string bondingStoneRewardIcon = "BondingStoneSymbol", awakeningStoneRewardIcon = "AwakeningSoulPowerIcon";

    // --- bond cost ---
    engine::AnimationCurve upgradeCostCurve = DefaultUpgradeCostCurve();
    float upgradeCostCurveMultiplier = 1;
    int upgradeCostBase = 25;
    int upgradeCostLinear = 10;
    int upgradeCostQuadratic = 2;
    int bondProgressBarMaxLevel = 30;

    // --- stat configuration ---
    std::vector<PetBondGrowthTier> bondGrowthTiers;
    std::vector<PetStatGradeWeight> gradeWeights;
    std::vector<PetStarUnlockEntry> statSlotUnlocks;
    std::vector<PetStatTemplateRef> statTemplates;
    std::vector<PetTypeStatPreset> typeStatPresets;

    // --- passives every pet may roll ---
    std::vector<PetPassiveRef> globalThreeStarPassives, globalFiveStarPassives;

    static engine::AnimationCurve DefaultUpgradeCostCurve();
};

// The wall's numbers of pets.json ("field"): the defaults above where the file says nothing.
PetWallTuning ReadPetWallTuning(const MyGame::DataFile& data);
