// An equipped copy restated (its stats through the push, its passives and figure again), and
// what the field's passives ask of the manager: the cooldown factor and the passive damage
// that grows with the build.
#include <algorithm>

#include "pets/PetManagerBody.h"
#include "spells/SpellManager.h"

// Does nothing for a copy whose pet sits in no slot. The stats are stated and the passives ensured
// before the slot is synced, so the sync works from a refreshed copy.
void PetManagerBody::RefreshEquippedPetStats(const PetInstanceRef& instance) {
    if (!instance || !instance->pet || !IsPetEquipped(instance->pet)) return;
    push.State(instance);
    EnsurePetInstancePassivesInitialized(instance);
    if (const int slot = GetSlotIndex(instance->pet); slot >= 0) SyncSlotRuntimeState(slot, instance);
}

bool PetManagerBody::IsPetEquipped(const PetRef& pet) const {
    if (!pet) return false;
    return std::any_of(slots.begin(), slots.end(), [&](const PetEquipmentSlot& s) { return s.equippedPet == pet; });
}

// Capacity is ensured before the first sync because the loop covers every slot. A slot without a
// pet, or whose pet has no copy, is passed over and its runtime state is not touched here.
void PetManagerBody::ResyncAllSlotRuntimeStates() {
    EnsureSlotRuntimeCapacity();
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const PetRef pet = slots[static_cast<size_t>(i)].equippedPet;
        if (!pet) continue;
        PetInstanceRef copy = GetEquippedInstance(i);
        if (!copy) continue;
        SyncSlotRuntimeState(i, copy);
    }
}

// --- cooldowns ---------------------------------------------------------------------------

float PetManagerBody::GetPassiveCooldownMultiplier(const PetPassiveContext& context) {
    // A given copy has its stats initialized before they are summed, and its own reduction is
    // used. Without a copy the push answers for the pet.
    if (context.instance) {
        EnsurePetInstanceStatsInitialized(context.instance);
        return PetStatPush::CooldownMultiplierFromReduction(push.Sum(context.instance.get()).PassiveCooldown);
    }
    return push.CooldownMultiplier(context.pet);
}

// --- passive damage -----------------------------------------------------------------------

SpellManager* PetManagerBody::GetSpellManagerTarget() const {
    // The assigned manager wins over the global instance. The result can still be null, which
    // callers must handle.
    if (SpellManager* s = spellManager.get()) return s;
    return SpellManager::Instance;
}

// A global bonus of 25 gives 1.25. Without a spell manager the factor is a neutral 1, and a bonus
// below -100 stops at 0 instead of turning damage negative.
float PetManagerBody::GetSpellDamageMultiplierForPetPassives() const {
    const SpellManager* spells = GetSpellManagerTarget();
    if (!spells) return 1.0f;
    return std::max(0.0f, 1.0f + spells->TotalSpellDamageGlobal() / 100.0f);
}

// Each bond level is worth one percent, so level 12 gives 12. No copy or a negative level gives 0.
int PetManagerBody::GetPetDamagePercent(const PetInstance* instance) const { return instance ? std::max(0, instance->bondLevel) : 0; }

int PetManagerBody::GetPetDamagePercent(const PetRef& pet) const {
    if (!pet) return 0;
    return GetPetDamagePercent(GetOwnedPetInstance(pet).get());
}

// The copy in the context takes precedence; the pet is looked up among the owned ones only when no
// copy is given.
int PetManagerBody::GetPetDamagePercent(const PetPassiveContext& context) const {
    return context.instance ? GetPetDamagePercent(context.instance.get()) : GetPetDamagePercent(context.pet);
}

float PetManagerBody::GetPetDamageMultiplier(const PetPassiveContext& context) const {
    return 1.0f + static_cast<float>(GetPetDamagePercent(context)) / 100.0f;
}

// The spell and bond factors multiply rather than add. A base of 50 with a spell factor of 1.2 and
// bond level 10 gives 50 * 1.2 * 1.1 = 66 percent.
float PetManagerBody::GetEffectivePetPassiveDamagePercent(const PetPassiveContext& context, float baseDamagePercent) const {
    const float s = GetSpellDamageMultiplierForPetPassives();
    const float b = static_cast<float>(GetPetDamagePercent(context));
    return std::max(0.0f, baseDamagePercent) * s * (1.0f + b / 100.0f);
}

engine::BigDouble PetManagerBody::CalculatePetPassiveDamage(const PetPassiveContext& context, float baseDamagePercent,
                                                        const engine::BigDouble& archerFinalDamage) const {
    if (baseDamagePercent <= 0) return engine::BigDouble::Zero;
    const float p = GetEffectivePetPassiveDamagePercent(context, baseDamagePercent);
    if (p <= 0) return engine::BigDouble::Zero;
    const SpellManager* spells = GetSpellManagerTarget();
    // Armor penetration is a decimal share on top of 1, so 0.5 turns 66 percent into 0.66 * 1.5 =
    // 0.99 of the archer's damage. Without a spell manager it changes nothing.
    const float pen = spells ? 1.0f + spells->GetGlobalArmorPenDecimal() : 1.0f;
    const float f = (p / 100.0f) * std::max(0.0f, pen);
    return archerFinalDamage * engine::BigDouble(f);
}
