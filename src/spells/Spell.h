#pragma once
// Catalogue entry of a spell; its name doubles as the damage source id.
#include <string>

#include "engine/math/Color.h"
#include "spells/SpellRarity.h"

struct Spell {
    std::string spellName;
    SpellRarity rarity = SpellRarity::Common;
    engine::Color rarityColor = engine::Color::White();
    bool isReactiveDefense = false;
    // Damage of a cast as percents of the archer's expected hit.
    bool isDamageSpell = true;
    float baseDamagePercent = 100;
    float damagePercentPerLevel = 0;  // added per level above 1
    float finalDamagePercent = 0;
    float armorPenetrationPercent = 0;
};
