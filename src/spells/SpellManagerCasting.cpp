// Casting: a slot's cast request becomes a cast that spends a charge, sets the short
// cast lock and starts the recharge.
#include <algorithm>

#include "spells/SpellManager.h"

void SpellManager::RequestSlotCast(int slot) {
    if (castSlotHook) castSlotHook(slot);
    else CastEquippedSpell(slot);
}

bool SpellManager::IsSlotExternallyLocked(int slot) const {
    return std::find(externallyReservedSlots.begin(), externallyReservedSlots.end(), slot) !=
           externallyReservedSlots.end();
}

void SpellManager::CastEquippedSpell(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= ExpectedSlots || !IsSlotOpen(slotIndex)) return;
    const SpellInstanceRef instance = equippedSpells[static_cast<size_t>(slotIndex)];
    if (!instance || !instance->spell) return;
    CastSpellByInstance(instance);
}

void SpellManager::CastSpellByInstance(const SpellInstanceRef& instance) {
    if (!instance || instance->castLockTimer > 0 || instance->currentCharges < 1) return;
    StartCasting(instance);
}

void SpellManager::StartCasting(const SpellInstanceRef& instance) {
    instance->castLockTimer = instance->castLockDuration;
    --instance->currentCharges;
    PerformSpellCast(instance);
    if (!activeRecharges_.count(instance.get()) && instance->currentCharges < instance->maxCharges)
        StartRecharge(instance);
}

void SpellManager::PerformSpellCast(const SpellInstanceRef& instance) { instance->isPendingCast = false; }
