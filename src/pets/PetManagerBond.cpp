// Bonding stones raise a pet's bond level one step at a time; awakening stones open
// stat slots 1 to 3 in order. Both belong to the pet: every copy shows the same values.
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "pets/PetManagerBody.h"


// Prices and performs a pet's bond upgrades and awakening unlocks, and reads back its star level
// and stat slots. A Can method settles price and permission; the matching Try method then spends
// the stones, writes the new value to the given copy, spreads it with SyncSharedProgressForPet,
// refreshes stats, saves and raises events. The spending must succeed before the copy changes, and
// the refresh follows the sync so that it works from the merged values.
int PetManagerBody::GetRollCost(const PetInstanceRef& instance) {
    if (!instance) return 0;
    EnsurePetInstanceStatsInitialized(instance);
    return PetProgressRules::GetUpgradeCostForBondLevel(Tuning(), instance->bondLevel);
}

// With a valid pet, cost is filled in even when the stones fall short; without one it stays 0.
bool PetManagerBody::CanUpgradePet(const PetInstanceRef& instance, int& cost, std::string& failureReason) {
    cost = 0;
    failureReason.clear();
    if (!instance || !instance->pet) {
        failureReason = "No pet selected.";
        return false;
    }
    EnsurePetInstanceStatsInitialized(instance);
    cost = PetProgressRules::GetUpgradeCostForBondLevel(Tuning(), instance->bondLevel);
    if (BondingStones() >= cost) return true;
    failureReason = "Not enough Bonding Stones.";
    return false;
}

bool PetManagerBody::TryUpgradePet(const PetInstanceRef& instance) {
    int cost = 0;
    std::string reason;
    if (!CanUpgradePet(instance, cost, reason) || !TrySpendBondingStones(cost)) return false;
    // The sync keeps the highest bond among the copies, so raising one is enough: 4, 4, 4 becomes
    // 5, 4, 4 here and 5, 5, 5 after it.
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



bool PetManagerBody::CanUnlockAwakenedSlot(const PetInstanceRef& instance, int slotIndex, int& requiredStar, int& awakeningCost) {
    // Both outputs are set before the checks, so a refused caller still has them.
    requiredStar = PetProgressRules::GetRequiredStarForSlot(Tuning(), slotIndex);
    awakeningCost = PetProgressRules::GetAwakeningUnlockCostForSlot(slotIndex);
    if (!instance || !instance->pet || slotIndex < 1 || slotIndex > 3) return false;
    EnsurePetInstanceStatsInitialized(instance);
    if (instance->awakenedUnlockedSlotCount >= slotIndex) return false;
    // With 0 slots open next is 1, so asking for slot 2 or 3 is refused.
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


int PetManagerBody::GetEffectiveStarLevel(const PetInstanceRef& instance) const {
    if (!instance) return 1;
    if (instance->pet) return GetHighestStarLevel(instance->pet);
    return std::max(1, instance->starLevel);
}

const std::vector<PetStatSlot>& PetManagerBody::GetStatSlots(const PetInstanceRef& instance) {
    // Static because a reference is returned; a local list would be gone before the caller read
    // it.
    static const std::vector<PetStatSlot> EmptyStatSlotList;
    if (!instance) return EmptyStatSlotList;
    EnsurePetInstanceStatsInitialized(instance);
    return instance->statSlots ? *instance->statSlots : EmptyStatSlotList;
}
