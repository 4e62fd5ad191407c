#pragma once
// The active slots and the three stored loadouts behind them, which loadout is current,
// the one marked for boss fights with the loadout a boss fight left, and the stored places
// that did not rebuild. The active slots are always a copy of the current loadout, except
// while a fight fixture fills them directly. Owned by the spell manager, which checks the
// save slot before a save, restarts the cooldowns and tells the rooms; included only by
// the spells' own sources (and their tests).
//
//   loadouts.Load([&](std::string_view name) { return FindInstanceByName(name); });
//   if (loadouts.Switch(1)) { ...restart cooldowns...; loadouts.Save(); }
//   loadouts.Place(copy, slot);   // a copy held elsewhere in the loadout swaps places
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/save/StoredList.h"
#include "spells/SpellManager.h"

class SpellLoadouts {
public:
    using Slots = SpellManager::Slots;
    static constexpr int StoredCount = 3;
    static constexpr int SlotCount = SpellManager::ExpectedSlots;
    static constexpr int AvailableCount = SpellManager::AvailableLoadoutCount;

    // --- the record ("allSpellLoadouts") and the boss mark ("SpellBossLoadoutIndex") ---
    // Place by place: a loadout or a slot that does not read, or names a copy `owned`
    // does not find, stays stored in its place until the player fills it.
    void Load(const std::function<SpellInstanceRef(std::string_view)>& owned);
    void Save();
    // The stored mark, -1 when it is out of range.
    void LoadBossMark();
    // Saved; false (nothing changes) when the index is out of range.
    bool SetBoss(int index);

    const Slots& Equipped() const { return equipped_; }
    const std::vector<Slots>& Stored() const { return loadouts_; }
    int Current() const { return current_; }
    int Boss() const { return boss_; }
    bool IsCurrentMarkedForBoss() const { return boss_ >= 0 && boss_ == current_; }

    // Indices into range; `syncEquipped`: the active slots become the current loadout.
    void Clamp(bool syncEquipped);
    // False when the index is out of range or already current.
    bool Switch(int index);
    // --- a boss fight: the loadout to switch to, and back ---
    std::optional<int> OnBossSpawned();
    std::optional<int> OnBossFightEnded();

    // Into the current loadout's slot (a slot in range); the active slots follow.
    void Place(const SpellInstanceRef& copy, int slot);
    // The copy the active slot held (the slot is emptied in the current loadout too).
    SpellInstanceRef Remove(int slot);
    // True when any of the slots held a copy in any loadout or the active slots.
    bool ClearSlots(const std::vector<int>& slots);
    // Every loadout and the active slots emptied (prestige).
    void ClearAll();
    // The active slot only, as a fight fixture sets it up; the stored loadout keeps its own.
    void SetActiveSlotForTests(int slot, SpellInstanceRef copy) { equipped_[static_cast<size_t>(slot)] = std::move(copy); }

    // The current loadout's first empty slot `open` allows; -1 when none is.
    int FirstEmpty(const std::function<bool(int)>& open) const;
    // The active slot holding the spell (by name, or by asset for SlotOfAsset); -1 when none does.
    int SlotOf(const Spell* spell) const;
    int SlotOfAsset(const Spell* spell) const;

private:
    void EnsureCapacity();

    Slots equipped_{};
    std::vector<Slots> loadouts_;
    int current_ = 0;
    int boss_ = -1;
    int beforeBossFight_ = -1;
    bool bossOverrideActive_ = false;
    // Loadout places whose stored entry did not rebuild, as stored, until the player fills them.
    MyGame::KeptPlaces kept_;
};
