#pragma once
// The spell manager's designer numbers: the catalogue and draw tables of data/spells.json
// and the casting checks, one record assigned whole before the manager wakes
// (SpellManager::SetTuning). The code carries the defaults below.
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "spells/Spell.h"
#include "spells/SpellRecords.h"

struct SpellTuning {
    // --- the catalogue ---
    std::vector<SpellRef> spells;

    // --- draws ---
    std::vector<SpellSpawnConfiguration> spawnConfigurations;
    bool pityEnabled = true;
    SpellRarity pityFromRarity = SpellRarity::Legendary;
    bool pityPersistBetweenSessions = true;
    std::string drawButtonPoolTag = "SpellDrawButton";
    int drawButtonPoolPrewarm = 16;
    bool drawButtonPoolExpandable = true;
    SpellRarity minRarityForDrawSpawnEffect = SpellRarity::Legendary;

    // --- casting: how often and how far a waiting spell looks for enemies ---
    engine::Vector2 checkAreaSize{4, 4};
    float checkInterval = 0.5f;
};
