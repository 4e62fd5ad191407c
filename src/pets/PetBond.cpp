/*
 * Spends bonding and awakening stones to raise a pet's bond level or open its next stat slot, and
 * answers what a step costs and whether it may be taken. Each Try method runs its Can method, then
 * pays through the Host, changes the copy, and publishes it in a fixed order: sync to the other
 * copies, recompute stats, save, refresh the equipped pet, report. Nothing is kept between calls,
 * so results come from the Host and the instance.
 */
#include "pets/PetBond.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "pets/PetProgressRules.h"

int PetBond::RollCost(Host& host, const PetInstanceRef& instance) {
    if (!instance) return 0;
    host.EnsurePetInstanceStatsInitialized(instance);
    return PetProgressRules::GetUpgradeCostForBondLevel(host.Tuning(), instance->bondLevel);
}

bool PetBond::CanUpgrade(Host& host, const PetInstanceRef& instance, int& cost, std::string& failureReason) {
    cost = 0;
    // Both outputs are reset first, so a missing pet reports cost 0, while too few stones still
    // reports the real price.
    failureReason.clear();
    if (!instance || !instance->pet) {
        failureReason = "No pet selected.";
        return false;
    }
    host.EnsurePetInstanceStatsInitialized(instance);
    cost = PetProgressRules::GetUpgradeCostForBondLevel(host.Tuning(), instance->bondLevel);
    if (host.BondingStones() >= cost) return true;
    failureReason = "Not enough Bonding Stones.";
    return false;
}

bool PetBond::TryUpgrade(Host& host, const PetInstanceRef& instance) {
    int cost = 0;
    std::string reason;
    // Paying is the last condition, so a refused payment leaves the bond level as it was.
    if (!CanUpgrade(host, instance, cost, reason) || !host.TrySpendBondingStones(cost)) return false;
    instance->bondLevel = std::max(0, instance->bondLevel + 1);
    host.SyncSharedProgressForPet(instance->pet, instance.get());
    host.StatRules().RefreshDeterministicStats(instance.get());
    host.SaveInventory();
    host.RefreshEquippedPetStats(instance);
    host.ReportStatsChanged(instance);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayUpgradeCardSound();
    return true;
}

bool PetBond::CanUnlockAwakenedSlot(Host& host, const PetInstanceRef& instance, int slotIndex, int& requiredStar,
                                    int& awakeningCost) {
    requiredStar = PetProgressRules::GetRequiredStarForSlot(host.Tuning(), slotIndex);
    awakeningCost = PetProgressRules::GetAwakeningUnlockCostForSlot(slotIndex);
    // The star and price are filled in before this check, so they are set even when the answer is
    // false.
    if (!instance || !instance->pet || slotIndex < 1 || slotIndex > 3) return false;
    host.EnsurePetInstanceStatsInitialized(instance);
    if (instance->awakenedUnlockedSlotCount >= slotIndex) return false;
    // With one slot open this gives 2, so asking for slot 3 is refused; a negative count is read
    // as 0.
    const int next = std::min(std::max(instance->awakenedUnlockedSlotCount, 0), 2) + 1;
    if (slotIndex != next) return false;
    return host.AwakeningStones() >= awakeningCost;
}

bool PetBond::TryUnlockAwakenedSlot(Host& host, const PetInstanceRef& instance, int slotIndex) {
    int star = 0, cost = 0;
    if (!CanUnlockAwakenedSlot(host, instance, slotIndex, star, cost) || !host.TrySpendAwakeningStones(cost)) return false;
    instance->awakenedUnlockedSlotCount = std::clamp(std::max(slotIndex, instance->awakenedUnlockedSlotCount), 0, 3);
    host.SyncSharedProgressForPet(instance->pet, instance.get());
    host.StatRules().RefreshDeterministicStats(instance.get());
    host.SaveInventory();
    host.RefreshEquippedPetStats(instance);
    host.ReportStatsChanged(instance);
    return true;
}

int PetBond::EffectiveStarLevel(const Host& host, const PetInstanceRef& instance) {
    if (!instance) return 1;
    if (instance->pet) return host.GetHighestStarLevel(instance->pet);
    return std::max(1, instance->starLevel);
}

const std::vector<PetStatSlot>& PetBond::StatSlots(Host& host, const PetInstanceRef& instance) {
    // Static because the method returns a reference, which must outlive the call.
    static const std::vector<PetStatSlot> EmptyStatSlotList;
    if (!instance) return EmptyStatSlotList;
    host.EnsurePetInstanceStatsInitialized(instance);
    return instance->statSlots ? *instance->statSlots : EmptyStatSlotList;
}
