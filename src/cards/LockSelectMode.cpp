/*
 * Flips card locks at once but remembers each card's earlier value, so that leaving can keep or
 * undo the changes. Toggle fills before_, which Revert and SaveWithoutPending read to put the old
 * locks back, for good or just for one save. Enter and Leave bracket the mode on the screen, and
 * taps in between go through Toggle and then update the view that was tapped.
 */
#include "cards/LockSelectMode.h"

#include "app/audio/DualVolumeControl.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryEquippedSlots.h"
#include "cards/Card.h"
#include "cards/CardIdentity.h"
#include "cards/InventoryCardUI.h"
#include "cards/Item.h"
#include "engine/ui/Button.h"

void LockSelectMode::Start() {
    active_ = true;
    before_.clear();
}

void LockSelectMode::End() {
    active_ = false;
    // Only forgets the earlier locks, so an undo has to call Revert first.
    before_.clear();
}

// The card must not be null; ToggleCell and ToggleSlot check that first.
void LockSelectMode::Toggle(const ItemRef& card) {
    bool known = false;
    for (const auto& [c, locked] : before_)
        if (c.get() == card.get()) known = true;
    // Recorded before the flip, and only once. A card locked and then unlocked again keeps its one
    // entry, so ChangedCount still counts it.
    if (!known) before_.emplace_back(card, card->isLocked);
    card->isLocked = !card->isLocked;
}

void LockSelectMode::Revert(const std::function<void(const ItemRef&)>& shown) {
    for (const auto& [card, before] : before_) {
        card->isLocked = before;
        // The callback sees the lock already restored. The entries stay in before_ until End.
        if (shown) shown(card);
    }
}

void LockSelectMode::SaveWithoutPending(const std::function<void()>& save) {
    if (!active_ || before_.empty()) {
        save();
        return;
    }
    // shown[i] belongs to before_[i], so the save passed in must not toggle cards or end the mode.
    std::vector<bool> shown;
    for (auto& [card, before] : before_) {
        shown.push_back(card->isLocked);
        card->isLocked = before;
    }
    save();
    for (size_t i = 0; i < before_.size(); ++i) before_[i].first->isLocked = shown[i];
}

// ---- on the screen ----

void LockSelectMode::Enter(Host& host) {
    // Multi-select ends first because both modes change the extract-all button, which is turned
    // off below.
    host.EndMultiSelectMode();
    Start();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.StartLockMode(), false);
    ArmoryButtons::Show(buttons.EndLockMode(), true);
    if (buttons.ExtractAll()) buttons.ExtractAll()->interactable = false;
    for (InventoryCardUI* c : host.InventoryCells())
        if (c && c->itemData) {
            c->ShowLockSelectCircle(true);
            c->SetLockSelectIndicator(c->itemData->isLocked);
        }
    const auto& worn = host.WornCards();
    for (size_t i = 0; i < worn.size(); ++i)
        if (worn[i])
            if (Card* view = host.EquippedSlots().CardView(static_cast<int>(i))) {
                view->ShowLockSelectCircle(true);
                view->SetLockSelectIndicator(worn[i]->isLocked);
            }
}

void LockSelectMode::ToggleCell(InventoryCardUI* cell) {
    if (!cell || !cell->itemData) return;
    const ItemRef& card = cell->itemData;
    Toggle(card);
    cell->SetLockSelectIndicator(card->isLocked);
    // The lock icon follows at once, although the lock is stored only when the mode is left with
    // apply.
    cell->SetPermanentLockIconVisible(card->isLocked);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLockSound();
}

void LockSelectMode::ToggleSlot(Host& host, int slot) {
    // Matches the three worn cards, so the array access below stays in range.
    if (slot < 0 || slot > 2) return;
    const ItemRef card = host.WornCards()[static_cast<size_t>(slot)];
    if (!card) return;
    Toggle(card);
    if (Card* c = host.EquippedSlots().CardView(slot)) {
        c->SetLockSelectIndicator(card->isLocked);
        c->SetPermanentLockIconVisible(card->isLocked);
    }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLockSound();
}

namespace {

// The card's lock icon where it shows: its cell, else its worn slot.
void ShowLockIconOf(LockSelectMode::Host& host, const LockSelectMode::ItemRef& card) {
    for (InventoryCardUI* c : host.InventoryCells())
        if (c && IsSameCard(c->itemData.get(), card.get())) {
            c->SetPermanentLockIconVisible(card->isLocked);
            return;
        }
    // Reached only when no cell shows the card; a negative slot means it is not worn either.
    const int slot = host.GetCurrentEquippedSlotIndex(card);
    if (slot >= 0)
        if (Card* c = host.EquippedSlots().CardView(slot)) c->SetPermanentLockIconVisible(card->isLocked);
}

}  // namespace

void LockSelectMode::Leave(Host& host, bool apply) {
    if (!active_) return;
    if (apply) {
        for (InventoryCardUI* c : host.InventoryCells())
            if (c && c->itemData) c->SetPermanentLockIconVisible(c->itemData->isLocked);
        const auto& worn = host.WornCards();
        for (size_t i = 0; i < worn.size(); ++i)
            if (worn[i])
                if (Card* view = host.EquippedSlots().CardView(static_cast<int>(i)))
                    view->SetPermanentLockIconVisible(worn[i]->isLocked);
        End();  // the save below stores these locks
        host.SaveAllCardLoadouts();
    } else {
        Revert([&host](const ItemRef& card) { ShowLockIconOf(host, card); });
    }
    // When the changes are dropped this must follow Revert, which reads before_. After an apply
    // the list is already empty.
    End();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.StartLockMode(), true);
    ArmoryButtons::Show(buttons.EndLockMode(), false);
    // Enter turned the button off; the host works out its state afresh, as there may be nothing to
    // extract.
    host.UpdateExtractAllButtonState();
    for (InventoryCardUI* c : host.InventoryCells())
        if (c) c->HideLockSelectOverlays();
    host.EquippedSlots().ForEachCardView([](int, Card& c) { c.HideLockSelectOverlays(); });
    const ItemRef selected = host.SelectedCard();
    // The selected card's lock may have changed in the mode or been put back, so its extract
    // button is set again.
    if (selected && host.IsCardViewVisible() && buttons.Extract()) buttons.Extract()->interactable = !selected->isLocked;
}

void LockSelectMode::SaveConfirmed(Host& host) {
    // With the mode off, or on with nothing toggled, this is a plain save.
    SaveWithoutPending([&host] { host.SaveAllCardLoadouts(); });
}
