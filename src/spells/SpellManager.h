#pragma once
// The spell collection as the combat field asks it: spell lookup by name, the
// enemy attack-speed slow and the reactive defence that can swallow a castle hit.
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/data/BigDouble.h"
#include "spells/Spell.h"
#include "spells/SpellInstance.h"

class SpellManager : public SingletonBehaviour<SpellManager> {
public:

    std::vector<Spell> spells;
    float enemyAttackSpeedSlowAffixPercent = 0.0f;  // whole percent
    bool reactiveDefenseArmed = false;              // an equipped reactive-defence spell waits to be cast
    int reactiveDefenseCasts = 0;

    std::vector<SpellInstance> playerSpellInventory;

    const Spell* GetSpellByName(std::string_view name) const;
    // The archer's expected hit scaled by the spell's percents at the instance's level.
    engine::BigDouble CalculateFinalSpellDamage(const SpellInstance& instance, const engine::BigDouble& archerHit) const;
    // procChance in whole percent: a hit cuts 20 % off the remaining cooldown
    // of one damage spell still cooling down.
    void TryReduceRandomSpellCooldown(float procChance);
    // 1 - slow % / 100, clamped to 0.1..1.
    float GetEnemyAttackSpeedMultiplier() const;
    // Casts an armed reactive-defence spell; true when one fired.
    bool TryActivateReactiveDefense();

    void Awake() override;
    void OnDestroy() override;
};
