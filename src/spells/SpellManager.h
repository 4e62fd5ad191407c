#pragma once
// The spell collection as the combat field asks it: spell lookup by name, the
// enemy attack-speed slow and the reactive defence that can swallow a castle hit.
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "spells/Spell.h"

class SpellManager : public engine::Behaviour<SpellManager> {
public:
    static inline SpellManager* Instance = nullptr;

    std::vector<Spell> spells;
    float enemyAttackSpeedSlowAffixPercent = 0.0f;  // whole percent
    bool reactiveDefenseArmed = false;              // an equipped reactive-defence spell waits to be cast
    int reactiveDefenseCasts = 0;

    const Spell* GetSpellByName(std::string_view name) const;
    // 1 - slow % / 100, clamped to 0.1..1.
    float GetEnemyAttackSpeedMultiplier() const;
    // Casts an armed reactive-defence spell; true when one fired.
    bool TryActivateReactiveDefense();

    void Awake() override;
    void OnDestroy() override;
};
