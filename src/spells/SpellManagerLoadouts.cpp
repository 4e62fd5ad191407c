// The six active slots, the three stored loadouts, the boss loadout and the equip flows.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellSaveKeys.h"
#include "spells/SpellUIManager.h"
#include "state/ProgressView.h"

using MyGame::PPAdapter;

// --- record ------------------------------------------------------------------------------------

void SpellManagerBody::LoadAllLoadouts() {
    // Stored names become owned instances through this callback, so the inventory has to be filled
    // before the loadouts are loaded.
    loadouts.Load([this](std::string_view name) { return FindInstanceByName(name); });
    NotifyLoadoutChanged();
}

void SpellManagerBody::SaveAllLoadouts() {
    // If the save slot cannot be readied, nothing is written, but the change in memory stays.
    if (!EnsureActiveSaveSlotLoadedForWrite("loadouts")) return;
    loadouts.Save();
}

void SpellManagerBody::NotifyLoadoutChanged() {
    // The pings are brought up to date first, so listeners of the event run after the armory's
    // state has been refreshed.
    RefreshSpellArmoryActionPings();
    OnLoadoutChanged().Raise();
}

// --- switching -----------------------------------------------------------------------------

void SpellManagerBody::SwitchLoadout(int newIndex) {
    // A refused switch ends here, so it costs no cooldowns and writes nothing.
    if (!loadouts.Switch(newIndex)) return;
    RestartCooldownsAfterLoadoutSwitch();
    SaveAllLoadouts();
    NotifyLoadoutChanged();
}

void SpellManagerBody::RestartCooldownsAfterLoadoutSwitch() {
    // Running routines have to stop first, because StartRecharge ignores an instance that is
    // already recharging. The loop then empties all owned copies, not just the equipped ones, so a
    // spell that sits in both loadouts also starts over.
    StopAllRecharges();
    for (const SpellInstanceRef& s : inventory.Copies()) {
        if (!s || !s->spell) continue;
        s->currentCharges = 0;
        s->currentCooldown = GetFinalCooldown(*s);
        s->isPendingCast = false;
        s->castLockTimer = 0;
        StartRecharge(s);
    }
    casts.CooldownsReset().Raise();
}


// --- recharge ------------------------------------------------------------------------------

void SpellManagerBody::StartRecharge(const SpellInstanceRef& instance) {
    // One routine per instance: a second one would watch the same timer and add a second charge
    // for the same wait.
    if (!instance || casts.Recharging(instance.get())) return;
    casts.StartRecharge(*this, instance, RechargeSpellRoutine(instance));
}

void SpellManagerBody::StopAllRecharges() { casts.StopAll(*this); }

// The instance is taken by value, so the shared pointer keeps it alive while the routine is
// suspended.
engine::Routine SpellManagerBody::RechargeSpellRoutine(SpellInstanceRef instance) {
    while (true) {
        if (instance->currentCharges >= instance->maxCharges) {
            // Reported before the routine ends, so that a later StartRecharge is not turned away
            // as a duplicate.
            casts.Finished(instance.get());
            co_return;
        }
        // A cooldown already under way is kept. With 0 of 3 charges and 2 seconds left, the first
        // charge waits those 2 seconds and the next two a full cooldown each. The loop below
        // watches the timer but does not lower it.
        if (instance->currentCooldown <= 0) instance->currentCooldown = GetFinalCooldown(*instance);
        while (instance->currentCooldown > 0) co_await engine::NextFrame{};
        ++instance->currentCharges;
    }
}

// --- boss loadout ----------------------------------------------------------------------------

void SpellManagerBody::LoadBossLoadoutPreference() { loadouts.LoadBossMark(); }

void SpellManagerBody::SetBossLoadoutIndex(int newIndex) {
    // -1 passes although it is no loadout index, which leaves a value for having no boss loadout.
    if (newIndex < -1 || newIndex >= AvailableLoadoutCount) return;
    // Checked before the change, unlike in SaveAllLoadouts: on failure the mark stays as it was
    // and no event is raised.
    if (!EnsureActiveSaveSlotLoadedForWrite("boss loadout")) return;
    loadouts.SetBoss(newIndex);
    OnBossLoadoutChanged().Raise();
}

bool SpellManagerBody::IsCurrentLoadoutMarkedForBoss() const { return loadouts.IsCurrentMarkedForBoss(); }

void SpellManagerBody::HandleBossSpawned(int) {
    // Goes through SwitchLoadout, so a switch made for a boss also restarts the cooldowns and is
    // saved. The way back does the same.
    if (std::optional<int> boss = loadouts.OnBossSpawned()) SwitchLoadout(*boss);
}

void SpellManagerBody::HandleBossFightEnded() {
    if (std::optional<int> back = loadouts.OnBossFightEnded()) SwitchLoadout(*back);
}

// --- equipping -----------------------------------------------------------------------------

void SpellManagerBody::EquipSpell(const SpellInstanceRef& instance, int slot) {
    if (slot < 0 || slot >= ExpectedSlots || !IsSlotOpen(slot) || !instance || !instance->spell) return;
    loadouts.Place(instance, slot);
    instance->isPendingCast = false;  // a move disarms a reactive spell
    // Equipping costs a full cooldown and all charges, even when the spell just moves to another
    // slot. If a recharge is already running, StartRecharge does nothing and the running routine
    // picks up this new value, since it rereads the field each frame.
    instance->currentCooldown = GetFinalCooldown(*instance);
    instance->currentCharges = 0;
    StartRecharge(instance);
    SaveAllLoadouts();
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayequipClickSound();
    NotifyLoadoutChanged();
}

void SpellManagerBody::UnequipSpell(int slot) {
    if (slot < 0 || slot >= ExpectedSlots) return;
    // Disarms the spell but leaves its charges and any running recharge alone. An empty slot is
    // still saved and announced.
    if (const SpellInstanceRef held = loadouts.Remove(slot)) held->isPendingCast = false;
    SaveAllLoadouts();
    NotifyLoadoutChanged();
}

bool SpellManagerBody::TryEquipSpellToFirstAvailableSlot(const Spell* spell) {
    if (!spell || GetEquippedSlotIndex(spell) >= 0) return false;
    const int slot = GetFirstEmptyUnlockedSlotIndex();
    if (slot < 0) return false;
    // EquipSpell returns nothing and ignores bad input silently, so slot and instance are settled
    // before it is called and true is reported.
    SpellInstanceRef instance = FindInstance(spell);
    if (!instance) return false;
    EquipSpell(instance, slot);
    return true;
}

int SpellManagerBody::GetFirstEmptyUnlockedSlotIndex() const {
    return loadouts.FirstEmpty([this](int slot) { return IsSlotOpen(slot); });
}

int SpellManagerBody::GetEquippedSlotIndex(const Spell* spell) const { return loadouts.SlotOf(spell); }

int SpellManagerBody::FindSpellInEquippedSpells(const SpellInstance* instance) const {
    // Looks up by spell asset, so a different instance of an equipped spell is found too.
    return instance ? loadouts.SlotOfAsset(instance->spell.get()) : -1;
}

// --- slot unlocks --------------------------------------------------------------------------

int SpellManagerBody::GetCurrentWorldNumber() const { return ProgressView::WorldNumber(); }

bool SpellManagerBody::IsBaseSlotUnlocked(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return false;
    // In the Eternal save slot, slots 0 to 3 are open whatever the world number; slots above that
    // stay shut.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) return slot < 4;
    return GetCurrentWorldNumber() >= GetRequiredWorldNumberForSpellSlot(slot);
}

bool SpellManagerBody::IsSlotOpen(int slot) const {
    // The lock query may first reassign the pet holders, which can empty slots and save the
    // loadouts, so this const question can have side effects. Reassignment asks IsBaseSlotUnlocked
    // instead, which keeps it from calling back into itself.
    return IsBaseSlotUnlocked(slot) && !IsSlotExternallyLocked(slot);
}

int SpellManagerBody::GetRequiredWorldNumberForSpellSlot(int slot) const {
    return screen.RequiredWorld(slot);
}

// --- selection modes -----------------------------------------------------------------------

void SpellManagerBody::StartSlotSelectionMode(const SpellRef& spell) {
    if (!spell) return;
    // The two selection modes exclude each other, so the other one is ended before this one
    // begins.
    CancelSpellSelectionForSlot();
    ClearFocusedArmorySlotIndex();
    selection.BeginSlotChoice(spell);
    NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::EquipSpellToSlot(int slot) {
    if (!selection.ChoosingSlot() || !selection.SpellToPlace()) return;
    SpellInstanceRef instance = FindInstance(selection.SpellToPlace().get());
    if (!instance) return;
    EquipSpell(instance, slot);
    EndSlotSelectionMode();
    if (auto* armory = screen.Armory()) armory->CloseSpellViewPanel();
}

void SpellManagerBody::EndSlotSelectionMode() {
    // The return value tells whether the mode was on; ending a mode that was off sends no mode
    // notification, though clearing a focus may still send its own.
    const bool wasOn = selection.EndSlotChoice();
    ClearFocusedArmorySlotIndex();
    if (wasOn) NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::BeginSpellSelectionForSlot(int slot) {
    if (!IsSlotOpen(slot)) return;
    // Ending the other mode also clears the focus, so the new focus has to be set after this call.
    EndSlotSelectionMode();
    selection.BeginSpellChoice(slot);
    SetFocusedArmorySlotIndex(slot);
    NotifyEquipSelectionStateChanged();
}

bool SpellManagerBody::TryEquipSpellToSelectedSlot(const Spell* spell) {
    if (!selection.ChoosingSpell() || selection.SlotToFill() < 0 || !spell || GetEquippedSlotIndex(spell) >= 0)
        return false;
    SpellInstanceRef instance = FindInstance(spell);
    if (!instance) return false;
    // The slot is read from the selection here, so the selection may be cancelled only afterwards.
    EquipSpell(instance, selection.SlotToFill());
    CancelSpellSelectionForSlot();
    if (auto* armory = screen.Armory()) armory->CloseSpellViewPanel();
    return true;
}

void SpellManagerBody::CancelSpellSelectionForSlot() {
    const bool wasOn = selection.EndSpellChoice();
    ClearFocusedArmorySlotIndex();
    if (wasOn) NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::SetFocusedArmorySlotIndex(int slot) {
    if (selection.SetFocused(slot, ExpectedSlots)) NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::ClearFocusedArmorySlotIndex() {
    // With no focus set there is no change to announce, so listeners are spared a needless
    // refresh.
    if (selection.Focused() < 0) return;
    selection.SetFocused(-1, ExpectedSlots);
    NotifyEquipSelectionStateChanged();
}

// Neither saves nor notifies. ReevaluateExternalSlotLocks uses the result to decide whether to
// save.
bool SpellManagerBody::ClearSlotsAcrossAllLoadouts(const std::vector<int>& slots) { return loadouts.ClearSlots(slots); }
