#pragma once
// The pets' stat rules over the designer's configuration: the repairs the manager runs
// when it wakes (each idempotent), which stat each of a pet's four slots carries (type
// presets, per-pet overrides) and how much from the bond level (a template and the growth
// tiers), the bond bar's breakpoints, the slot texts, and the random template and grade
// rolls. A view over the tuning made per call (the manager keeps no reference: a cloned
// manager reads its own); the lazy repairs write the tuning. Included only by the pets'
// own sources (and their tests).
//
//   PetStatRules rules(tuning);
//   rules.RefreshDeterministicStats(copy);       // the copy's four slots from its bond level
//   float g = rules.CalculateBondGrowthValue(1, 25);
#include <array>
#include <string>
#include <vector>

#include "pets/PetRecords.h"

struct PetTuning;

class PetStatRules {
public:
    static constexpr int MaxPetStatSlots = 4;
    static constexpr float PassiveCooldownGrowthPerUpgradePercent = 0.1f;
    static constexpr int LegacyTemplateGrowthLevels = 100;
    static constexpr float DefaultFinalDamagePetBaseValue = 20;
    static constexpr float DefaultFinalDamagePetGrowthPerBond = 0.24f;
    static constexpr std::array<StatType, 4> OffensiveTypeStats{StatType::AttackDamagePercent, StatType::AttackSpeed,
                                                                StatType::PassiveCooldown, StatType::CritDamage};
    static constexpr std::array<StatType, 4> DefensiveTypeStats{StatType::FlatHP, StatType::LifeRegenFlat,
                                                                StatType::PassiveCooldown, StatType::MaxHPPercent};
    static constexpr std::array<StatType, 4> UtilityTypeStats{StatType::SpellDamageGlobal, StatType::AbilityHaste,
                                                              StatType::CritChance, StatType::SoulPowerChance};

    explicit PetStatRules(PetTuning& tuning) : t_(tuning) {}

    // --- the configuration's repairs ---
    void EnsureBondGrowthTierIntegrity();
    void EnsureStatConfigIntegrity();
    void EnsureGradeWeightsIntegrity();
    void EnsureBondingStoneAmountConfigIntegrity();
    static float GetDefaultGradeWeight(PetStatGrade grade);
    void EnsureTypeStatPresetIntegrity();
    static void EnsurePresetSlots(PetTypeStatPreset& preset);
    static std::vector<StatType> CreateLegacyPresetSlots(PetType petType);
    void MigrateLegacyPetStatTemplates();
    static bool IsLikelyLegacyAttackDamageTemplate(const PetStatTemplate* statTemplate);
    static bool IsStatTypeDisabledForPets(StatType statType);

    // --- slot values ---
    void RefreshDeterministicStats(PetInstance* instance);
    bool TryResolveSlotGrowth(const PetRef& pet, int slotIndex, int bondLevel, StatType& statType, float& rolledValue,
                              float& appliedValue, std::string& displayValue, std::string& rating, int& templateIndex);
    StatType GetDefaultTypeStatForSlot(PetType petType, int slotIndex) const;
    bool TryGetPresetTypeStatForSlot(PetType petType, int slotIndex, StatType& statType) const;
    static StatType GetLegacyDefaultTypeStatForSlot(PetType petType, int slotIndex);
    static bool TryGetTypeOverride(const PetRef& pet, int slotIndex, PetTypeStatOverride*& overrideData);
    PetStatTemplate* GetTemplateForStatType(StatType statType, int* index = nullptr) const;
    float CalculateBondGrowthValue(float baseGrowthPerBond, int bondLevel);
    int GetBondRatingNormalizationLevel();
    int GetBondProgressBarMaxLevel();
    void PopulateBondGrowthBreakpointUiData(std::vector<int>* breakpointLevels, std::vector<std::string>* breakpointLabels,
                                            int& maxLevel);
    static std::string FormatBondGrowthTierLabel(float multiplier);
    static std::string FormatDisplayValue(const PetStatTemplate* statTemplate, float rawValue);
    static std::string FormatFallbackDeterministicDisplay(float value);

    // --- rolls ---
    PetStatTemplate* GetRandomTemplate(int& templateIndex) const;
    bool TryRollFromTemplate(const PetStatTemplate* statTemplate, float& appliedValue, std::string& displayValue,
                             std::string& rating);
    float RollStatValue(float min, float max);
    PetStatGrade RollStatGrade();
    // Slots never lock: always false, unlocked.
    static bool TryTogglePetStatLock(PetInstance* instance, int slotIndex, bool& isLocked);
    static int GetLockedSlotCount(const PetInstance* instance);
    static bool HasRerollableSlot(const PetInstance* instance);

private:
    PetTuning& t_;
};
