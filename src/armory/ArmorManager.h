#pragma once
// The armour (cape) collection of the game scene (see ItemCollection.h): soul-shard draws
// of capes that raise the castle's health and armour, the cape tab's list and the draw
// panel. Unlike bows, a cape added to the catalogue after a save joins the records on load.
#include <memory>

#include "armory/ItemCollection.h"

class ArmorManager final : public ItemCollection<ArmorTraits, ArmorManager> {
public:
    bool TryDrawArmors(int numberOfArmors, int cost) { return TryDraw(numberOfArmors, cost); }
    void AddArmorToInventory(const std::shared_ptr<const Armor>& armor) { AddToInventory(armor); }
    bool UpgradeArmors() { return UpgradeAll(); }
    int GetTotalArmorLevels() const { return GetTotalLevels(); }
    // The owned strength the list compares: (1 + 0.1 (level - 1)) x hpBonus.
    float GetArmorHP(const Armor* armor) const { return GetItemStrength(armor); }
    std::shared_ptr<const Armor> GetRandomArmor() { return GetRandom(); }
    void PopulateArmorList() { PopulateList(); }
};
