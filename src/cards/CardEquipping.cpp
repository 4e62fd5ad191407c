/*
 * Turns the two detail-view buttons into changes of the current loadout, working only through the
 * Host it is given. A button handler checks the card and the mode, calls Equip or Unequip for the
 * slot, then clears the selection, hides both buttons and saves. Equip and Unequip keep the saved
 * loadout, the worn cards and the applied stats in step, so they are called in pairs when a slot
 * changes hands.
 */
#include "cards/CardEquipping.h"

#include "cards/ArmoryButtons.h"
#include "cards/ArmoryGrid.h"
#include "cards/ArmoryHooks.h"
#include "cards/CardHooks.h"
#include "cards/CardRecords.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManager.h"

void CardEquipping::OnEquipButton(Host& host) {
    host.EndLockSelectMode(false);
    const ItemRef card = host.SelectedCard();
    if (!card) return;
    if (host.Grid().ShowingDeleted()) {
        host.RestoreDeletedCard(card);
        return;
    }
    // The eternal case returns before any loadout is touched, so nothing below, the save included,
    // runs for it.
    if (SoulArmoryManager::IsEternalWaveActive()) {
        if (card->IsArtifact())
            OpenArtifactOffer(host);
        else
            host.TryApplyEternalInventoryItem(card, true);
        return;
    }
    const int slot = CardRecords::GetSlotIndexFromItem(card.get());
    if (slot < 0 || card->IsArtifact()) return;
    CardLoadouts& loadouts = host.Loadouts();
    // Current is an index, so the list needs at least Current + 1 loadouts before it is indexed
    // below.
    host.EnsureLoadoutCapacity(loadouts.Current() + 1);
    // Equip only adds stats and overwrites the slot, so the old card has to leave first or its
    // stats would stay applied.
    if (loadouts.Saved()[static_cast<size_t>(loadouts.Current())][static_cast<size_t>(slot)]) Unequip(host, slot);
    Equip(host, card, slot);
    host.ClearSingleSelectionAndPreview();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.Equip(), false);
    ArmoryButtons::Show(buttons.Unequip(), false);
    host.SaveAllCardLoadouts();
}

void CardEquipping::OnUnequipButton(Host& host) {
    host.EndLockSelectMode(false);
    const ItemRef card = host.SelectedCard();
    if (SoulArmoryManager::IsEternalWaveActive() || !card) return;
    const int slot = host.GetCurrentEquippedSlotIndex(card);
    if (slot < 0) return;
    Unequip(host, slot);
    host.ClearSingleSelectionAndPreview();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.Equip(), false);
    ArmoryButtons::Show(buttons.Unequip(), false);
    host.SaveAllCardLoadouts();
}

void CardEquipping::Equip(Host& host, const ItemRef& card, int slot) {
    if (!card || slot < 0 || slot > 2) return;
    CardLoadouts& loadouts = host.Loadouts();
    host.EnsureLoadoutCapacity(loadouts.Current() + 1);
    loadouts.SetSlot(static_cast<size_t>(loadouts.Current()), static_cast<size_t>(slot), card);
    // The saved loadout and the worn set hold the same card for this slot; changing one alone
    // would let them drift apart.
    loadouts.SetWorn(static_cast<size_t>(slot), card);
    host.UpdateInventoryDisplay(false);
    host.RebuildEquippedSlots(false);
    host.ApplyStatsToSystems(card, true);
    if (CardHooks::notifyCardEquipped) CardHooks::notifyCardEquipped(slot);
}

void CardEquipping::Unequip(Host& host, int slot) {
    CardLoadouts& loadouts = host.Loadouts();
    if (slot < 0 || slot > 2 || loadouts.Current() >= static_cast<int>(loadouts.Saved().size())) return;
    const ItemRef card = loadouts.At(static_cast<size_t>(loadouts.Current()))[static_cast<size_t>(slot)];
    if (!card) return;
    // The stats come off while the card is still in its slot; the local copy of the pointer keeps
    // it alive after both places are cleared.
    host.RemoveStatsFromSystems(card);
    loadouts.SetSlot(static_cast<size_t>(loadouts.Current()), static_cast<size_t>(slot), nullptr);
    loadouts.SetWorn(static_cast<size_t>(slot), nullptr);
    host.UpdateInventoryDisplay(false);
    host.RebuildEquippedSlots(false);
}

void CardEquipping::OpenArtifactOffer(Host& host) {
    host.ClearSingleSelectionAndPreview();
    host.Hooks().OpenArtifactOfferFromUseTab();
}
