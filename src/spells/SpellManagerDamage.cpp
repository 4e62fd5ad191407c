// What the archer's arrows ask of the spells: a spell's damage and the
// cooldown cut of the Arrow Haste legendary.
#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "spells/SpellManager.h"

engine::BigDouble SpellManager::CalculateFinalSpellDamage(const SpellInstance& instance,
                                                          const engine::BigDouble& archerHit) const {
    const Spell& s = instance.spell;
    const engine::BigDouble& hit = archerHit;
    float percent = s.baseDamagePercent + s.damagePercentPerLevel * static_cast<float>(instance.level - 1);
    engine::BigDouble d = hit * engine::BigDouble(percent / 100.0f);
    d *= engine::BigDouble(1.0f + s.finalDamagePercent / 100.0f);
    d *= engine::BigDouble(1.0f + std::max(0.0f, s.armorPenetrationPercent) / 100.0f);
    return d;
}

void SpellManager::TryReduceRandomSpellCooldown(float procChance) {
    if (!(engine::Random::value() * 100.0f <= procChance)) return;
    std::vector<SpellInstance*> cooling;
    for (SpellInstance& s : playerSpellInventory)
        if (s.spell.isDamageSpell && s.remainingCooldown > 0.01f) cooling.push_back(&s);
    if (cooling.empty()) return;
    SpellInstance* chosen = cooling[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cooling.size())))];
    chosen->remainingCooldown = std::max(0.0f, chosen->remainingCooldown * 0.8f);
}
