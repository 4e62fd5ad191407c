// Slots held by pet passives: each holder takes the rightmost open slot still free,
// the held slots are emptied in every loadout, and nothing casts from or equips into
// them. Re-evaluated when a holder comes or goes, the world changes or the save slot does.
#include <algorithm>

#include "app/save/SaveSlotManager.h"
#include "spells/SpellManagerBody.h"

namespace {
bool IsValidHolder(const SpellManagerBody& m, const void* holder) {
    if (!holder) return false;
    auto it = m.externalSlotLockLives.find(holder);
    return it == m.externalSlotLockLives.end() || it->second;
}
}  // namespace

bool SpellManagerBody::AcquireExternalRightmostSlotLock(const void* holder, engine::Component* life) {
    if (!holder || (life && !life->IsAlive())) return false;
    if (life) externalSlotLockLives[holder] = life;
    if (std::find(externalSlotLockSources.begin(), externalSlotLockSources.end(), holder) == externalSlotLockSources.end())
        externalSlotLockSources.push_back(holder);
    EnsureExternalSlotLocksCurrent(true);
    return externalSlotLockAssignments.count(holder) > 0;
}

void SpellManagerBody::ReleaseExternalSlotLock(const void* holder) {
    if (!IsValidHolder(*this, holder)) return;
    auto it = std::find(externalSlotLockSources.begin(), externalSlotLockSources.end(), holder);
    const bool listed = it != externalSlotLockSources.end();
    if (listed) externalSlotLockSources.erase(it);
    const bool assigned = externalSlotLockAssignments.erase(holder) > 0;
    externalSlotLockLives.erase(holder);
    externalSlotLockIcons.erase(holder);
    if (listed || assigned) EnsureExternalSlotLocksCurrent(true);
}

void SpellManagerBody::SetExternalSlotLockIcon(const void* holder, std::string sprite) {
    if (!holder) return;
    if (sprite.empty()) externalSlotLockIcons.erase(holder);
    else externalSlotLockIcons[holder] = std::move(sprite);
    NotifyLoadoutChanged();
}

std::string SpellManagerBody::ExternalSlotLockIcon(int slot) const {
    for (const auto& [holder, held] : externalSlotLockAssignments)
        if (held == slot)
            if (auto it = externalSlotLockIcons.find(holder); it != externalSlotLockIcons.end()) return it->second;
    return {};
}

void SpellManagerBody::EnsureExternalSlotLocksCurrent(bool force) {
    if (isReevaluatingExternalSlotLocks_) return;
    const int world = GetCurrentWorldNumber();
    const int slot = static_cast<int>(SaveSlotManager::CurrentSlot());
    if (!force && world == externalSlotLockCachedWorldNumber_ && slot == externalSlotLockCachedSaveSlot_) return;
    externalSlotLockCachedWorldNumber_ = world;
    externalSlotLockCachedSaveSlot_ = slot;
    isReevaluatingExternalSlotLocks_ = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{isReevaluatingExternalSlotLocks_};
    ReevaluateExternalSlotLocks();
}

void SpellManagerBody::ReevaluateExternalSlotLocks() {
    for (size_t i = externalSlotLockSources.size(); i-- > 0;)
        if (!IsValidHolder(*this, externalSlotLockSources[i])) {
            externalSlotLockLives.erase(externalSlotLockSources[i]);
            externalSlotLockSources.erase(externalSlotLockSources.begin() + static_cast<std::ptrdiff_t>(i));
        }
    std::erase_if(externalSlotLockAssignments, [this](const auto& e) { return !IsValidHolder(*this, e.first); });
    std::erase_if(externalSlotLockIcons, [this](const auto& e) { return !IsValidHolder(*this, e.first); });

    std::vector<int> candidates;
    for (int i = 0; i < ExpectedSlots; ++i)
        if (IsBaseSlotUnlocked(i)) candidates.push_back(i);
    std::map<const void*, int> assignments;
    std::vector<int> locked;
    for (const void* holder : externalSlotLockSources) {
        if (candidates.empty()) break;
        assignments[holder] = candidates.back();
        locked.push_back(candidates.back());
        candidates.pop_back();
    }
    std::sort(locked.begin(), locked.end());
    if (assignments == externalSlotLockAssignments && locked == externallyLockedSlots_) return;
    externalSlotLockAssignments = std::move(assignments);
    externallyLockedSlots_ = locked;
    if (!locked.empty() && ClearSlotsAcrossAllLoadouts(locked)) SaveAllLoadouts();
    NotifyLoadoutChanged();
}

bool SpellManagerBody::IsSlotExternallyLocked(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return false;
    const_cast<SpellManagerBody*>(this)->EnsureExternalSlotLocksCurrent(false);
    if (std::find(externallyReservedSlots.begin(), externallyReservedSlots.end(), slot) != externallyReservedSlots.end())
        return true;
    return std::find(externallyLockedSlots_.begin(), externallyLockedSlots_.end(), slot) != externallyLockedSlots_.end();
}

int SpellManagerBody::GetEternalMaxActiveSpellSlots() const {
    const int n = std::min(ExpectedSlots, 4);
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return n;
    int free = 0;
    for (int i = 0; i < n; ++i)
        if (!IsSlotExternallyLocked(i)) ++free;
    return free;
}
