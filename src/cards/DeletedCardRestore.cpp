/*
 * Applies the restore rules to the history list on behalf of a Host, which supplies the list, the
 * currencies, the inventory and the screen. Load and Record purge first, and writes go through
 * Save, which a slot switch can hold back. Restore looks up the entry, checks that the card may
 * return, takes the payment, adds the card, and then erases and saves. That order means a player
 * who cannot pay loses neither the card nor its entry.
 */
#include "cards/DeletedCardRestore.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/TooltipSystem.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryGrid.h"
#include "cards/CardInventory.h"
#include "cards/CardLoadouts.h"
#include "cards/CardRecords.h"
#include "cards/DeletedCardHistory.h"
#include "cards/Item.h"
#include "cards/SoulArmoryTuning.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

using engine::BigDouble;
using ItemRef = DeletedCardRestore::ItemRef;

namespace {

void ShowRestoreBlockedTooltip(const DeletedCardRestore::Host& host, const std::string& message) {
    // Without a tooltip system or an equip button the message is dropped, but the restore is still
    // refused.
    if (TooltipSystem* tips = TooltipSystem::Instance)
        if (host.Buttons().Equip()) tips->Show(message, &host.Buttons().Equip()->transform());
}

// What the extraction paid, taken back; false (with a tooltip) when the player is short.
bool TryRefund(DeletedCardRestore::Host& host, const DeletedCardEntry& entry) {
    if (entry.eternalReward) {
        const BigDouble amount = CardRecords::ParseBigDoubleOrZero(entry.goldRefund);
        // An extraction that paid nothing costs nothing to undo, so no gold manager is needed for
        // it.
        if (amount <= BigDouble(0.0)) return true;
        if (GoldManager* gold = GoldManager::Instance)
            if (gold->SpendGold(amount)) return true;
        ShowRestoreBlockedTooltip(host, host.ArmoryTuning().deletedCardRestoreInsufficientGoldText);
        return false;
    }
    const BigDouble amount = CardRecords::ParseBigDoubleOrZero(entry.soulPowerRefund);
    if (amount <= BigDouble(0.0)) return true;
    // With 500 soul power and a refund of 120 the total becomes 380; with 100 nothing is taken and
    // the tooltip shows. An exact match is enough.
    if (host.TotalSoulPower() >= amount) {
        host.UpdateSoulPowerText(host.TotalSoulPower() - amount);
        return true;
    }
    ShowRestoreBlockedTooltip(host, host.ArmoryTuning().deletedCardRestoreInsufficientSoulPowerText);
    return false;
}

}  // namespace

engine::TimeSpan DeletedCardRestore::Window(const SoulArmoryTuning& tuning) {
    // A setting of 0 or -3 days still gives a window of 1 day.
    return engine::TimeSpan::FromDays(std::max(1, tuning.deletedCardRestoreDays));
}

std::string DeletedCardRestore::RemainingTimeLabel(const Host& host, const ItemRef& card) {
    if (!host.IsShowingDeletedCards()) return "";
    const DeletedCardEntry* entry = host.DeletedCards().Find(card);
    engine::TimeSpan left;
    if (!entry || !DeletedCardHistory::TryGetRemainingTime(*entry, Window(host.ArmoryTuning()), left)) return "";
    if (left <= engine::TimeSpan::Zero) return "Expired";
    return DeletedCardHistory::FormatRemainingTime(left) + " left";
}

void DeletedCardRestore::Load(Host& host) {
    host.History().Load();
    PurgeExpired(host, true);
}

void DeletedCardRestore::Save(Host& host) {
    // Returning here leaves the history dirty, so the unwritten change can still be seen through
    // Dirty().
    if (CardLoadouts::MutationBlockedBySlotTransition()) return;
    host.History().Save();
}

bool DeletedCardRestore::PurgeExpired(Host& host, bool saveIfChanged) {
    const bool removed = host.History().PurgeExpired(Window(host.ArmoryTuning()));
    if (removed && saveIfChanged) Save(host);
    return removed;
}

void DeletedCardRestore::Record(Host& host, const ItemRef& item, const BigDouble& soulPowerRefund,
                                const BigDouble& goldRefund, bool eternalReward, bool saveImmediately) {
    if (!item) return;
    // The purge does not save by itself, so that one write below covers both the dropped entries
    // and the new one.
    PurgeExpired(host, false);
    host.History().Record(*item, soulPowerRefund, goldRefund, eternalReward);
    if (saveImmediately) Save(host);
}

bool DeletedCardRestore::Restore(Host& host, const ItemRef& card) {
    const DeletedCardEntry* found = host.History().Find(card);
    if (!found) return false;
    // This shared reference keeps the card alive after its entry is erased. It is the entry's own
    // kept object, and that same object goes into the inventory.
    const ItemRef runtime = DeletedCardHistory::RuntimeItem(*found);
    const bool usable = !DeletedCardHistory::IsExpired(*found, Window(host.ArmoryTuning())) && runtime &&
                        !host.InventoryContainsItemByIdentity(runtime) && !host.IsItemEquippedInAnyLoadout(runtime);
    if (usable) {
        // Leaving here keeps the entry, so the player can try again within the window.
        if (!TryRefund(host, *found)) return false;
        runtime->isNewlyAcquired = false;
        runtime->newlyAcquiredOrder = 0;
        runtime->restoredFromDeletedHistory = true;
        CardRecords::EnsureItemIdAssigned(*runtime);
        host.Inventory().Add(runtime);
    }
    // The pointer dates from the lookup above, so no step in between may add or remove history
    // entries. An unusable card reaches this line too, and its entry goes without a charge.
    host.History().Erase(found);
    Save(host);
    if (usable) {
        host.SaveAllCardLoadouts();
        host.ClearSingleSelectionAndPreview();
    }
    host.UpdateInventoryDisplay(false);
    return usable;
}

void DeletedCardRestore::ToggleDeletedView(Host& host) {
    host.EndLockSelectMode(false);
    // The flag flips before the refresh calls below, so they run against the new view.
    host.Grid().SetShowingDeleted(!host.Grid().ShowingDeleted());
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
    host.UpdateInventoryDisplay(false);
    host.UpdateFilterButtonVisuals();
    host.UpdateDeletedCardsButtonState();
}
