#pragma once
// A catalogue armour (a cape in the game's texts; designer data, data/armors.json).
// Records refer to it by object identity; saves refer to it by armorName.
#include <string>

#include "armory/ItemRarity.h"
#include "engine/math/Color.h"

struct Armor {
    std::string armorName;
    std::string icon;  // sprite name
    int hpBonus = 100;  // percent of the castle's maximum health at level 1
    ArmorRarity rarity = ArmorRarity::Common;
    std::string spawnSound;
    engine::Color rarityColor = engine::Color::White();
};
