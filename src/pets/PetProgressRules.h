#pragma once
// The rules of a pet's progress that need no manager: the bond step's cost (the designer's
// curve, else the formula), the stars and awakening stones each stat slot asks, the slots a
// star level opens, the awakening stones a fusion gives, which of two copies leads, and
// when a copy's summon bar is full. Included only by the pets' own sources (and their tests).
//
//   int cost = PetProgressRules::GetUpgradeCostForBondLevel(tuning, copy->bondLevel);
//   if (PetProgressRules::IsBetterPetInstance(candidate, best)) best = candidate;
#include <algorithm>
#include <array>

#include "pets/PetRecords.h"

struct PetTuning;

class PetProgressRules {
public:
    static constexpr int DuplicateBondingStoneConversionStarThreshold = 5;
    static constexpr int MaxAwakenedUnlockableSlots = 3;
    static constexpr std::array<int, 4> SlotRequiredStars{1, 3, 4, 5};
    static constexpr std::array<int, 4> SlotAwakeningCosts{0, 10, 35, 90};

    // Never below 0; 0 past INT_MAX.
    static int GetUpgradeCostForBondLevel(const PetTuning& tuning, int bondLevel);
    // Past the slots: one star above the highest.
    static int GetRequiredStarForSlot(const PetTuning& tuning, int slotIndex);
    // Past the slots: INT_MAX.
    static int GetAwakeningUnlockCostForSlot(int slotIndex);
    static bool IsSlotUnlockedForGameplay(const PetInstance* instance, int slotIndex);
    static int GetUnlockedSlotCountForStarLevel(int starLevel);
    static int GetFusionAwakeningReward(int resultingStarLevel);
    // By stars, bond, awakened slots, level, bar size and progress; any copy beats none.
    static bool IsBetterPetInstance(const PetInstance* candidate, const PetInstance* currentBest);
    static bool IsInstanceUpgradable(const PetInstance* instance);
    static int EffectiveStar(const PetInstance& copy) { return std::max(1, copy.starLevel); }
};
