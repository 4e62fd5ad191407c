#pragma once
// A catalogue bow (designer data, data/bows.json). Records refer to it by object
// identity; saves refer to it by bowName.
#include <string>

#include "armory/ItemRarity.h"
#include "engine/math/Color.h"

struct Bow {
    std::string bowName;
    std::string icon;  // sprite name
    int damageBonusPercentage = 100;  // at level 1, in percent (150 = x1.5)
    BowRarity rarity = BowRarity::Common;
    std::string spawnSound;
    engine::Color rarityColor = engine::Color::White();
};
