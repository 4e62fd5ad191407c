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
};
