// The six active slots, the three stored loadouts, the boss loadout and the equip flows.
#include "spells/SpellEquipping.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/save/SaveSlotManager.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellEquipSelection.h"
#include "spells/SpellLoadouts.h"
#include "spells/SpellManager.h"
#include "spells/SpellScreenViews.h"
#include "state/ProgressView.h"

namespace {
constexpr int kSlots = SpellManager::ExpectedSlots;

// The selection part does not raise its own event, so a flow that changes it must come through
// here for the screens to hear of it.
void NotifyEquipSelectionStateChanged(SpellEquipping::Host& host) { host.SelectionPart().Changed().Raise(); }
}  // namespace

// --- record ------------------------------------------------------------------------------------

void SpellEquipping::LoadAll(Host& host) {
    // Loading resolves spell names to instances through the host, so the host must be able to find
    // them by the time this runs.
    host.LoadoutPart().Load([&host](std::string_view name) { return host.FindInstanceByName(name); });
    NotifyLoadoutChanged(host);
}

void SpellEquipping::SaveAll(Host& host) {
    // A refused write drops the save but does not undo a change already made in memory.
    if (!host.EnsureActiveSaveSlotLoadedForWrite("loadouts")) return;
    host.LoadoutPart().Save();
}

void SpellEquipping::NotifyLoadoutChanged(Host& host) {
    host.RefreshSpellArmoryActionPings();
    SpellManager::OnLoadoutChanged().Raise();
}

// --- switching -----------------------------------------------------------------------------

void SpellEquipping::Switch(Host& host, int newIndex) {
    // A refused switch stops here: cooldowns keep running, and nothing is saved or announced.
    if (!host.LoadoutPart().Switch(newIndex)) return;
    host.RestartCooldownsAfterLoadoutSwitch();
    SaveAll(host);
    NotifyLoadoutChanged(host);
}

// --- boss loadout ----------------------------------------------------------------------------

void SpellEquipping::SetBoss(Host& host, int newIndex) {
    if (newIndex < -1 || newIndex >= SpellManager::AvailableLoadoutCount) return;
    // Asked before the mark is set, since the host may reload the loadouts first and a refusal has
    // to leave the old mark standing.
    if (!host.EnsureActiveSaveSlotLoadedForWrite("boss loadout")) return;
    host.LoadoutPart().SetBoss(newIndex);
    SpellManager::OnBossLoadoutChanged().Raise();
}

void SpellEquipping::HandleBossSpawned(Host& host) {
    // An index comes back when the loadout has to change. Going through Switch gives that change
    // the same cooldown restart, save and event as any other.
    if (std::optional<int> boss = host.LoadoutPart().OnBossSpawned()) Switch(host, *boss);
}

void SpellEquipping::HandleBossFightEnded(Host& host) {
    if (std::optional<int> back = host.LoadoutPart().OnBossFightEnded()) Switch(host, *back);
}

// --- equipping -----------------------------------------------------------------------------

void SpellEquipping::Equip(Host& host, const SpellInstanceRef& instance, int slot) {
    // The range test comes before the slot's locks are looked up, and the instance is tested
    // before its spell is read. A failed test leaves slots, save and listeners untouched.
    if (slot < 0 || slot >= kSlots || !IsSlotOpen(host, slot) || !instance || !instance->spell) return;
    host.LoadoutPart().Place(instance, slot);
    instance->isPendingCast = false;  // a move disarms a reactive spell
    // The spell starts from a full cooldown with no charges, so moving it between slots cannot win
    // a ready cast. Both values are set before StartRecharge is handed the instance.
    instance->currentCooldown = host.GetFinalCooldown(*instance);
    instance->currentCharges = 0;
    host.StartRecharge(instance);
    SaveAll(host);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayequipClickSound();
    NotifyLoadoutChanged(host);
}

void SpellEquipping::Unequip(Host& host, int slot) {
    if (slot < 0 || slot >= kSlots) return;
    // Clearing the pending cast keeps a reactive spell from staying armed once it is out of its
    // slot. A slot that was already empty is still saved and announced.
    if (const SpellInstanceRef held = host.LoadoutPart().Remove(slot)) held->isPendingCast = false;
    SaveAll(host);
    NotifyLoadoutChanged(host);
}

bool SpellEquipping::TryEquipToFirstAvailableSlot(Host& host, const Spell* spell) {
    // A spell already in a slot is refused, which keeps it from being placed a second time.
    if (!spell || host.LoadoutPart().SlotOf(spell) >= 0) return false;
    const int slot = FirstEmptyOpenSlot(host);
    if (slot < 0) return false;
    SpellInstanceRef instance = host.CopyOf(spell);
    if (!instance) return false;
    Equip(host, instance, slot);
    return true;
}

int SpellEquipping::FirstEmptyOpenSlot(const Host& host) {
    // Locked slots are passed over even when they are empty.
    return host.LoadoutPart().FirstEmpty([&host](int slot) { return IsSlotOpen(host, slot); });
}

// --- slot unlocks --------------------------------------------------------------------------

int SpellEquipping::WorldNumber() { return ProgressView::WorldNumber(); }

bool SpellEquipping::IsBaseSlotUnlocked(const Host& host, int slot) {
    if (slot < 0 || slot >= kSlots) return false;
    // In the eternal slot the world number plays no part: slots 0 to 3 are unlocked, and 4 and up
    // stay shut.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) return slot < 4;
    return WorldNumber() >= RequiredWorld(host, slot);
}

bool SpellEquipping::IsSlotOpen(const Host& host, int slot) {
    return IsBaseSlotUnlocked(host, slot) && !host.IsSlotExternallyLocked(slot);
}

int SpellEquipping::RequiredWorld(const Host& host, int slot) { return host.Screen().RequiredWorld(slot); }

// --- selection modes -----------------------------------------------------------------------

void SpellEquipping::StartSlotSelection(Host& host, const SpellRef& spell) {
    if (!spell) return;
    // The other choice ends first, so that the two do not run together.
    CancelSpellSelectionForSlot(host);
    ClearFocused(host);
    host.SelectionPart().BeginSlotChoice(spell);
    NotifyEquipSelectionStateChanged(host);
}

void SpellEquipping::EquipToSlot(Host& host, int slot) {
    SpellEquipSelection& selection = host.SelectionPart();
    if (!selection.ChoosingSlot() || !selection.SpellToPlace()) return;
    // Without a copy to equip, the choice is left running and the panel stays as it is.
    SpellInstanceRef instance = host.CopyOf(selection.SpellToPlace().get());
    if (!instance) return;
    Equip(host, instance, slot);
    EndSlotSelection(host);
    if (auto* armory = host.Screen().Armory()) armory->CloseSpellViewPanel();
}

void SpellEquipping::EndSlotSelection(Host& host) {
    // The result is kept because ClearFocused raises the event by itself when a slot was focused.
    // One call can therefore raise it twice, and listeners must cope with repeats.
    const bool wasOn = host.SelectionPart().EndSlotChoice();
    ClearFocused(host);
    if (wasOn) NotifyEquipSelectionStateChanged(host);
}

void SpellEquipping::BeginSpellSelectionForSlot(Host& host, int slot) {
    if (!IsSlotOpen(host, slot)) return;
    // This also clears the focus, so it has to run before the new slot is focused below.
    EndSlotSelection(host);
    host.SelectionPart().BeginSpellChoice(slot);
    SetFocused(host, slot);
    NotifyEquipSelectionStateChanged(host);
}

bool SpellEquipping::TryEquipToSelectedSlot(Host& host, const Spell* spell) {
    SpellEquipSelection& selection = host.SelectionPart();
    if (!selection.ChoosingSpell() || selection.SlotToFill() < 0 || !spell || host.LoadoutPart().SlotOf(spell) >= 0)
        return false;
    SpellInstanceRef instance = host.CopyOf(spell);
    if (!instance) return false;
    // The slot is read here, ahead of the cancel below, which resets it to -1.
    Equip(host, instance, selection.SlotToFill());
    CancelSpellSelectionForSlot(host);
    if (auto* armory = host.Screen().Armory()) armory->CloseSpellViewPanel();
    return true;
}

void SpellEquipping::CancelSpellSelectionForSlot(Host& host) {
    const bool wasOn = host.SelectionPart().EndSpellChoice();
    ClearFocused(host);
    if (wasOn) NotifyEquipSelectionStateChanged(host);
}

void SpellEquipping::SetFocused(Host& host, int slot) {
    // Raised on a real change alone, so focusing the same slot twice is silent.
    if (host.SelectionPart().SetFocused(slot, kSlots)) NotifyEquipSelectionStateChanged(host);
}

void SpellEquipping::ClearFocused(Host& host) {
    SpellEquipSelection& selection = host.SelectionPart();
    if (selection.Focused() < 0) return;
    selection.SetFocused(-1, kSlots);
    NotifyEquipSelectionStateChanged(host);
}
