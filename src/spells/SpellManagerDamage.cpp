// What the archer's arrows ask of the spells: a spell's damage and the
// cooldown cut of the Arrow Haste legendary.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "spells/SpellManager.h"

// Each bonus is a factor of its own. With base 120, 10 per level, level 3 and a hit of 100, the
// result is 140; a final bonus of 50 makes it 210, 20 penetration makes it 252, and 10 from pets
// makes it 277.2.
engine::BigDouble SpellManager::CalculateFinalSpellDamage(const SpellInstance& instance,
                                                          const engine::BigDouble& archerHit) const {
    if (!instance.spell) return engine::BigDouble::Zero;
    const Spell& s = *instance.spell;
    // A level below 1 counts as 1, so the level term cannot go negative.
    const int level = std::max(1, instance.level);
    float percent = s.baseDamagePercent + s.levelDamageBonusPercent * static_cast<float>(level - 1);
    engine::BigDouble d = archerHit * engine::BigDouble(percent / 100.0f);
    // This percentage has no floor, so a negative one lowers the damage; the two below count as 0
    // when negative.
    d *= engine::BigDouble(1.0f + s.finalDamagePercent / 100.0f);
    d *= engine::BigDouble(1.0f + std::max(0.0f, s.armorPenetrationPercent) / 100.0f);
    d *= engine::BigDouble(1.0f + std::max(0.0f, globalSpellDamagePercentFromPets) / 100.0f);
    return d;
}

namespace {
void AddUnlessTiny(float& total, float value, bool remove) {
    if (std::fabs(value) <= 1e-6f) return;
    total += remove ? -value : value;
    // Adding and removing floats can leave a remainder such as -0.00003, which is snapped to 0.
    // Larger negative totals stay.
    if (remove && total > -0.0001f && total < 0.0f) total = 0.0f;
}
}  // namespace

void SpellManager::ApplyPetSpellStats(float spellDamageGlobalBonus, float abilityHasteBonus, float cooldownReductionFlatBonus) {
    AddUnlessTiny(globalSpellDamagePercentFromPets, spellDamageGlobalBonus, false);
    AddUnlessTiny(abilityHasteFromCardsAndPets, abilityHasteBonus, false);
    AddUnlessTiny(cooldownReductionFlatFromPets, cooldownReductionFlatBonus, false);
}

// Must get the same three values that were applied, since the totals keep no record of single
// pets.
void SpellManager::RemovePetSpellStats(float spellDamageGlobalBonus, float abilityHasteBonus, float cooldownReductionFlatBonus) {
    AddUnlessTiny(globalSpellDamagePercentFromPets, spellDamageGlobalBonus, true);
    AddUnlessTiny(abilityHasteFromCardsAndPets, abilityHasteBonus, true);
    AddUnlessTiny(cooldownReductionFlatFromPets, cooldownReductionFlatBonus, true);
}

void SpellManager::TryReduceRandomSpellCooldown(float procChance) {
    // Written as a negated comparison so that a chance that is not a number also ends here.
    if (!(engine::Random::value() * 100.0f <= procChance)) return;
    std::vector<SpellInstance*> cooling;
    for (const SpellInstanceRef& s : playerSpellInventory)
        if (s && s->spell && s->spell->isDamageSpell && s->currentCooldown > 0.01f) cooling.push_back(s.get());
    if (cooling.empty()) return;
    SpellInstance* chosen = cooling[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cooling.size())))];
    chosen->currentCooldown = std::max(0.0f, chosen->currentCooldown * 0.8f);
}
