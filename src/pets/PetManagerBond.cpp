// Bonding stones raise a pet's bond level one step at a time; awakening stones open
// stat slots 1 to 3 in order. Both belong to the pet: every copy shows the same values.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "pets/PetManagerBody.h"

int PetManagerBody::GetUpgradeCostForBondLevel(int bondLevel) const {
    const int b = std::max(0, bondLevel);
    double value = 0;
    if (upgradeCostCurve.length() > 0) {
        value = upgradeCostCurve.Evaluate(static_cast<float>(b)) * std::max(0.0f, upgradeCostCurveMultiplier);  // float
    } else {
        const long long bb = b;
        value = static_cast<double>(upgradeCostBase + (upgradeCostLinear + upgradeCostQuadratic * bb) * bb);
    }
    const double rounded = std::nearbyint(value);
    if (!(rounded >= 0) || rounded > static_cast<double>(INT_MAX)) return 0;
    return static_cast<int>(rounded);
}

int PetManagerBody::GetRollCost(const PetInstanceRef& instance) {
    if (!instance) return 0;
    EnsurePetInstanceStatsInitialized(instance);
    return GetUpgradeCostForBondLevel(instance->bondLevel);
}

bool PetManagerBody::CanUpgradePet(const PetInstanceRef& instance, int& cost, std::string& failureReason) {
    cost = 0;
    failureReason.clear();
    if (!instance || !instance->pet) {
        failureReason = "No pet selected.";
        return false;
    }
    EnsurePetInstanceStatsInitialized(instance);
    cost = GetUpgradeCostForBondLevel(instance->bondLevel);
    if (BondingStones() >= cost) return true;
    failureReason = "Not enough Bonding Stones.";
    return false;
}

bool PetManagerBody::TryUpgradePet(const PetInstanceRef& instance) {
    int cost = 0;
    std::string reason;
    if (!CanUpgradePet(instance, cost, reason) || !TrySpendBondingStones(cost)) return false;
    instance->bondLevel = std::max(0, instance->bondLevel + 1);
    SyncSharedProgressForPet(instance->pet, instance.get());
    StatRules().RefreshDeterministicStats(instance.get());
    SaveInventory();
    RefreshEquippedPetStats(instance);
    PetStatsChanged().Raise(instance);
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayUpgradeCardSound();
    return true;
}

int PetManagerBody::GetRequiredStarForSlot(int slotIndex) const {
    if (slotIndex < 0 || slotIndex > 3) return maxStarLevel + 1;
    return SlotRequiredStars[static_cast<size_t>(slotIndex)];
}

int PetManagerBody::GetAwakeningUnlockCostForSlot(int slotIndex) {
    if (slotIndex < 0 || slotIndex > 3) return INT_MAX;
    return SlotAwakeningCosts[static_cast<size_t>(slotIndex)];
}

bool PetManagerBody::CanUnlockAwakenedSlot(const PetInstanceRef& instance, int slotIndex, int& requiredStar, int& awakeningCost) {
    requiredStar = GetRequiredStarForSlot(slotIndex);
    awakeningCost = GetAwakeningUnlockCostForSlot(slotIndex);
    if (!instance || !instance->pet || slotIndex < 1 || slotIndex > 3) return false;
    EnsurePetInstanceStatsInitialized(instance);
    if (instance->awakenedUnlockedSlotCount >= slotIndex) return false;
    const int next = std::min(std::max(instance->awakenedUnlockedSlotCount, 0), 2) + 1;
    if (slotIndex != next) return false;
    return AwakeningStones() >= awakeningCost;
}

bool PetManagerBody::TryUnlockAwakenedSlot(const PetInstanceRef& instance, int slotIndex) {
    int star = 0, cost = 0;
    if (!CanUnlockAwakenedSlot(instance, slotIndex, star, cost) || !TrySpendAwakeningStones(cost)) return false;
    instance->awakenedUnlockedSlotCount = std::clamp(std::max(slotIndex, instance->awakenedUnlockedSlotCount), 0, 3);
    SyncSharedProgressForPet(instance->pet, instance.get());
    StatRules().RefreshDeterministicStats(instance.get());
    SaveInventory();
    RefreshEquippedPetStats(instance);
    PetStatsChanged().Raise(instance);
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
    return true;
}

bool PetManagerBody::IsSlotUnlockedForGameplay(const PetInstance* instance, int slotIndex) {
    if (!instance || slotIndex < 0 || slotIndex > 3) return false;
    if (slotIndex == 0) return true;
    return std::clamp(instance->awakenedUnlockedSlotCount, 0, 3) >= slotIndex;
}

int PetManagerBody::GetEffectiveStarLevel(const PetInstanceRef& instance) const {
    if (!instance) return 1;
    if (instance->pet) return GetHighestStarLevel(instance->pet);
    return std::max(1, instance->starLevel);
}

const std::vector<PetStatSlot>& PetManagerBody::GetStatSlots(const PetInstanceRef& instance) {
    static const std::vector<PetStatSlot> EmptyStatSlotList;
    if (!instance) return EmptyStatSlotList;
    EnsurePetInstanceStatsInitialized(instance);
    return instance->statSlots ? *instance->statSlots : EmptyStatSlotList;
}
