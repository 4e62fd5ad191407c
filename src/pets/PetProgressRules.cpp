/*
 * Works out costs, slot unlocks and the ranking of copies from the arguments and fixed tables
 * alone, keeping no state. Slots run from 0 to 3, and each function has its own answer for an
 * index outside that range.
 */
#include "pets/PetProgressRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

#include "pets/PetTuning.h"

int PetProgressRules::GetUpgradeCostForBondLevel(const PetTuning& tuning, int bondLevel) {
    const int b = std::max(0, bondLevel);
    double value = 0;
    if (tuning.upgradeCostCurve.length() > 0) {
        value = tuning.upgradeCostCurve.Evaluate(static_cast<float>(b)) * std::max(0.0f, tuning.upgradeCostCurveMultiplier);  // float
    } else {
        // Widened so the products do not overflow int. Base 10, linear 5 and quadratic 2 at level
        // 3 give 10 + (5 + 6) * 3 = 43.
        const long long bb = b;
        value = static_cast<double>(tuning.upgradeCostBase + (tuning.upgradeCostLinear + tuning.upgradeCostQuadratic * bb) * bb);
    }
    const double rounded = std::nearbyint(value);
    // Written as a negation so that NaN is caught too; negative and too large values also give 0.
    if (!(rounded >= 0) || rounded > static_cast<double>(INT_MAX)) return 0;
    return static_cast<int>(rounded);
}

int PetProgressRules::GetRequiredStarForSlot(const PetTuning& tuning, int slotIndex) {
    // One star above the maximum, so no star level within the limit meets it.
    if (slotIndex < 0 || slotIndex > 3) return tuning.maxStarLevel + 1;
    return SlotRequiredStars[static_cast<size_t>(slotIndex)];
}

int PetProgressRules::GetAwakeningUnlockCostForSlot(int slotIndex) {
    if (slotIndex < 0 || slotIndex > 3) return INT_MAX;
    return SlotAwakeningCosts[static_cast<size_t>(slotIndex)];
}

bool PetProgressRules::IsSlotUnlockedForGameplay(const PetInstance* instance, int slotIndex) {
    if (!instance || slotIndex < 0 || slotIndex > 3) return false;
    if (slotIndex == 0) return true;
    // Slots open in order: a count of 2 opens slots 1 and 2 but not 3.
    return std::clamp(instance->awakenedUnlockedSlotCount, 0, 3) >= slotIndex;
}

bool PetProgressRules::IsBetterPetInstance(const PetInstance* candidate, const PetInstance* currentBest) {
    if (!candidate) return false;
    if (!currentBest) return true;
    auto key = [](const PetInstance& c) {
        // Compared from left to right, so a later field matters only when all earlier ones are
        // equal. A full tie returns false and the current best stays.
        return std::tuple(EffectiveStar(c), c.bondLevel, c.awakenedUnlockedSlotCount, c.level, c.maxProgress, c.progress);
    };
    return key(*candidate) > key(*currentBest);
}

int PetProgressRules::GetFusionAwakeningReward(int resultingStarLevel) {
    switch (resultingStarLevel) {
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 5:
        case 6: return 5;
        default: return 0;
    }
}

int PetProgressRules::GetUnlockedSlotCountForStarLevel(int starLevel) {
    const int s = std::max(1, starLevel);
    // Each comparison adds 1 when true; the first slot always counts.
    return 1 + (s >= SlotRequiredStars[1]) + (s >= SlotRequiredStars[2]) + (s >= SlotRequiredStars[3]);
}

bool PetProgressRules::IsInstanceUpgradable(const PetInstance* instance) {
    return instance && instance->level >= 1 && instance->progress >= instance->maxProgress;
}
