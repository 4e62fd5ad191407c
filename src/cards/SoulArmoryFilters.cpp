// The grid's type filters and the deleted-cards button beside them, and lock-select
// mode: taps lock and unlock cards in bulk, kept by the end button and dropped by any
// other way out.
#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

// ---- filters ----

void SoulArmoryManagerBody::ApplyFilter(CardType type) {
    // Comes first, so unconfirmed locks are reverted and their icons redrawn while the present
    // cells still stand.
    EndLockSelectMode(false);
    grid_.ToggleFilter(type);
    UpdateInventoryDisplay(true);
    UpdateFilterButtonVisuals();
}

// Unlike ApplyFilter, this leaves lock-select mode alone and does not ask the display to keep the
// selection.
void SoulArmoryManagerBody::SetFilter(CardType type) {
    grid_.ToggleFilter(type);
    UpdateInventoryDisplay(false);
    UpdateFilterButtonVisuals();
}

void SoulArmoryManagerBody::ResetFilter() {
    // The type filter and the deleted-cards view are separate states, and both must go to show the
    // whole inventory.
    grid_.SetFilter(CardType::None);
    grid_.SetShowingDeleted(false);
    UpdateInventoryDisplay(true);
    UpdateFilterButtonVisuals();
}

void SoulArmoryManagerBody::UpdateFilterButtonVisuals() {
    filterRow_.Paint(Tuning(), grid_.Filter(), grid_.ShowingDeleted());
}

void SoulArmoryManagerBody::EnsureDeletedCardsFilterButton() {
    if (!filterRow_.EnsureDeletedButton()) return;
    const auto& deleted = filterRow_.Deleted();
    // Cleared before subscribing, so one click runs this handler once.
    deleted->onClick.Clear();
    buttonSubs_ += deleted->onClick.Subscribe([this] { OnDeletedCardsButtonClicked(); });
    filterRow_.ApplyDeletedIcon(Tuning());
    filterRow_.ExpandRowForDeletedButton();
    UpdateDeletedCardsButtonState();
    hooks_.RefreshFilterButtons();
}

void SoulArmoryManagerBody::UpdateDeletedCardsButtonState() {
    // The button also stays enabled with an empty history while the deleted cards are showing.
    filterRow_.SetDeletedEnabled(!history_.Empty() || grid_.ShowingDeleted());
}

// ---- lock-select mode ----

void SoulArmoryManagerBody::StartLockSelectMode() {
    // The two selection modes exclude each other, so multi-select is ended before the lock circles
    // appear.
    EndMultiSelectMode();
    lockMode_.Start();
    ArmoryButtons::Show(buttons_.StartLockMode(), false);
    ArmoryButtons::Show(buttons_.EndLockMode(), true);
    // Stays off for the whole mode; EndLockSelectMode has its state worked out again.
    if (buttons_.ExtractAll()) buttons_.ExtractAll()->interactable = false;
    for (InventoryCardUI* c : grid_.Cells())
        if (c && c->itemData) {
            c->ShowLockSelectCircle(true);
            c->SetLockSelectIndicator(c->itemData->isLocked);
        }
    for (size_t i = 0; i < loadouts_.Worn().size(); ++i)
        if (loadouts_.Worn()[i])
            if (Card* view = equippedSlots_.CardView(static_cast<int>(i))) {
                view->ShowLockSelectCircle(true);
                view->SetLockSelectIndicator(loadouts_.Worn()[i]->isLocked);
            }
}

void SoulArmoryManagerBody::ToggleLockState(InventoryCardUI* cell) {
    if (!cell || !cell->itemData) return;
    const ItemRef& card = cell->itemData;
    // The toggle changes the card's own lock, so both marks below must be read from it afterwards.
    lockMode_.Toggle(card);
    cell->SetLockSelectIndicator(card->isLocked);
    cell->SetPermanentLockIconVisible(card->isLocked);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLockSound();
}

void SoulArmoryManagerBody::ToggleEquippedCardLockState(int slot) {
    if (slot < 0 || slot > 2) return;
    const ItemRef card = loadouts_.Worn()[static_cast<size_t>(slot)];
    if (!card) return;
    lockMode_.Toggle(card);
    if (Card* c = equippedSlots_.CardView(slot)) {
        c->SetLockSelectIndicator(card->isLocked);
        c->SetPermanentLockIconVisible(card->isLocked);
    }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLockSound();
}

void SoulArmoryManagerBody::ShowLockIconOf(const ItemRef& card) {
    // A card in the grid is redrawn there and the search ends; otherwise its equipped slot is
    // tried. A card shown in neither place, such as one hidden by a filter, needs no redraw.
    for (InventoryCardUI* c : grid_.Cells())
        if (c && AreSameCard(c->itemData, card)) {
            c->SetPermanentLockIconVisible(card->isLocked);
            return;
        }
    const int slot = GetCurrentEquippedSlotIndex(card);
    if (slot >= 0)
        if (Card* c = equippedSlots_.CardView(slot)) c->SetPermanentLockIconVisible(card->isLocked);
}

// Leaves the mode, keeping and saving the new locks when apply is true and putting the earlier
// ones back when it is false. Does nothing while the mode is off, so callers need not check.
void SoulArmoryManagerBody::EndLockSelectMode(bool apply) {
    if (!lockMode_.Active()) return;
    if (apply) {
        for (InventoryCardUI* c : grid_.Cells())
            if (c && c->itemData) c->SetPermanentLockIconVisible(c->itemData->isLocked);
        for (size_t i = 0; i < loadouts_.Worn().size(); ++i)
            if (loadouts_.Worn()[i])
                if (Card* view = equippedSlots_.CardView(static_cast<int>(i)))
                    view->SetPermanentLockIconVisible(loadouts_.Worn()[i]->isLocked);
        lockMode_.End();  // the save below stores these locks
        SaveAllCardLoadouts();
    } else {
        // The callback redraws the lock icon of each card handed to it, in the grid or in its
        // equipped slot.
        lockMode_.Revert([this](const ItemRef& card) { ShowLockIconOf(card); });
    }
    // Needed for the revert path; after apply the mode has already ended above.
    lockMode_.End();
    ArmoryButtons::Show(buttons_.StartLockMode(), true);
    ArmoryButtons::Show(buttons_.EndLockMode(), false);
    UpdateExtractAllButtonState();
    for (InventoryCardUI* c : grid_.Cells())
        if (c) c->HideLockSelectOverlays();
    equippedSlots_.ForEachCardView([](int, Card& c) { c.HideLockSelectOverlays(); });
    // The open card's lock may just have changed or been reverted, so its Extract button is set
    // from the final state.
    if (SelectedCard() && IsCardViewVisible() && buttons_.Extract())
        buttons_.Extract()->interactable = !SelectedCard()->isLocked;
}

void SoulArmoryManagerBody::AbortLockModeIfActive() {
    if (lockMode_.Active()) EndLockSelectMode(false);
}

// The stored armory never holds a lock the player has not confirmed.
void SoulArmoryManagerBody::SaveAllCardLoadoutsPreservingPendingLocks() {
    // The save goes in as a callback, so lockMode_ can set the pending locks aside around it.
    lockMode_.SaveWithoutPending([this] { SaveAllCardLoadouts(); });
}
