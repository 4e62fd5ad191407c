// Slots held by pet passives: each holder takes the rightmost open slot still free,
// the held slots are emptied in every loadout, and nothing casts from or equips into
// them. Re-evaluated when a holder comes or goes, the world changes or the save slot does.
#include <algorithm>
#include <optional>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "spells/SpellManagerBody.h"

bool SpellManagerBody::AcquireExternalRightmostSlotLock(const void* holder, engine::Component* life) {
    if (!slotHolders.Add(holder, life)) return false;
    EnsureExternalSlotLocksCurrent(true);
    return slotHolders.HoldsSlot(holder);
}

void SpellManagerBody::ReleaseExternalSlotLock(const void* holder) {
    if (slotHolders.Remove(holder)) EnsureExternalSlotLocksCurrent(true);
}

void SpellManagerBody::SetExternalSlotLockIcon(const void* holder, std::string sprite) {
    if (!holder) return;
    slotHolders.SetIcon(holder, std::move(sprite));
    NotifyLoadoutChanged();
}

std::string SpellManagerBody::ExternalSlotLockIcon(int slot) const { return slotHolders.IconOf(slot); }

void SpellManagerBody::EnsureExternalSlotLocksCurrent(bool force) {
    slotHolders.Refresh(force, GetCurrentWorldNumber(), static_cast<int>(SaveSlotManager::CurrentSlot()),
                        [this] { ReevaluateExternalSlotLocks(); });
}

void SpellManagerBody::ReevaluateExternalSlotLocks() {
    const std::optional<std::vector<int>> held =
        slotHolders.Reassign(ExpectedSlots, [this](int slot) { return IsBaseSlotUnlocked(slot); });
    if (!held) return;
    if (!held->empty() && ClearSlotsAcrossAllLoadouts(*held)) SaveAllLoadouts();
    NotifyLoadoutChanged();
}

bool SpellManagerBody::IsSlotExternallyLocked(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return false;
    const_cast<SpellManagerBody*>(this)->EnsureExternalSlotLocksCurrent(false);
    return slotHolders.IsHeld(slot);
}

int SpellManagerBody::GetEternalMaxActiveSpellSlots() const {
    const int n = std::min(ExpectedSlots, 4);
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return n;
    int free = 0;
    for (int i = 0; i < n; ++i)
        if (!IsSlotExternallyLocked(i)) ++free;
    return free;
}
