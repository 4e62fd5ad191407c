#pragma once
// The bow collection of the game scene (see ItemCollection.h): soul-shard draws of bows
// that raise the archer's damage, the bow tab's list and the draw panel.
#include <memory>

#include "armory/ItemCollection.h"

class BowManager final : public ItemCollection<BowTraits, BowManager> {
public:
    bool TryDrawBows(int numberOfBows, int cost) { return TryDraw(numberOfBows, cost); }
    void AddBowToInventory(const std::shared_ptr<const Bow>& bow) { AddToInventory(bow); }
    bool UpgradeBows() { return UpgradeAll(); }
    int GetTotalBowLevels() const { return GetTotalLevels(); }
    // The bow's damage factor as owned: 0 unowned, 1.8 for 150 % at level 3.
    float GetBowDamage(const Bow* bow) const { return GetItemStrength(bow); }
    std::shared_ptr<const Bow> GetRandomBow() { return GetRandom(); }
    void PopulateBowList() { PopulateList(); }
};
