#include "spells/SpellManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/math/Mathf.h"

const Spell* SpellManager::GetSpellByName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const auto& s : spells)
        if (s.spellName == name) return &s;
    return nullptr;
}

float SpellManager::GetEnemyAttackSpeedMultiplier() const {
    return engine::Mathf::Clamp(1.0f - enemyAttackSpeedSlowAffixPercent / 100.0f, 0.1f, 1.0f);
}

bool SpellManager::TryActivateReactiveDefense() {
    if (!reactiveDefenseArmed) return false;
    reactiveDefenseArmed = false;  // one charge spent; the recharge re-arms it
    ++reactiveDefenseCasts;
    return true;
}

void SpellManager::Awake() {
    if (!ClaimInstance()) return;
}

void SpellManager::OnDestroy() {
    ReleaseInstance();
}
