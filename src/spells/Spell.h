#pragma once
// Catalogue entry of a spell: designer data read from spells.json. Its name is the
// identity in saves and doubles as the damage source id.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "armory/SpellRarity.h"

namespace engine {
class GameObject;
}

struct Spell {
    std::string spellName;
    SpellRarity rarity = SpellRarity::Common;
    std::string description;
    std::string upgradeInfo;
    std::string icon;  // sprite name
    float cooldownTime = 0;  // seconds
    float damageMultiplier = 1;
    engine::Color rarityColor{0, 0, 0, 0};
    // The field effect's template (a placeholder until the cast effects exist).
    engine::Ref<engine::GameObject> spellTemplate;
    bool isDamageSpell = true;
    bool isHealingSpell = false;
    int baseHealingAmount = 20;
    bool ignoreEnemyRange = false;
    bool waitForArcherTarget = false;
    bool waitForMissingHealth = false;
    bool isReactiveDefense = false;
    // Damage of a cast as percents of the archer's expected hit.
    float baseDamagePercent = 100;
    float levelDamageBonusPercent = 10;  // added per level above 1
    float baseTrapDuration = 4;
    int baseBounces = 3;
    int baseCardCount = 7;
    // Bonuses of the soul cards, pushed in by the armory.
    float finalDamagePercent = 0;
    float armorPenetrationPercent = 0;
};

using SpellRef = std::shared_ptr<Spell>;
