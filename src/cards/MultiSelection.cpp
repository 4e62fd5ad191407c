/*
 * Gathers grid cells and extracts their cards as one confirmed batch. Begin opens the mode with
 * its first cell, Tap adds or drops cells, and Finish closes it, also when the last cell is
 * dropped. AskToExtract words the question from the cards that may go, and a yes runs
 * ExtractChosen, which works out the list again. The selection holds cell pointers and not cards,
 * so each cell's item is read at the time of use.
 */
#include "cards/MultiSelection.h"

#include <algorithm>
#include <utility>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryExtractionScreen.h"
#include "cards/ArmoryGrid.h"
#include "cards/CardExtraction.h"
#include "cards/CardIdentity.h"
#include "cards/DeletedCardHistory.h"
#include "cards/InventoryCardUI.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManager.h"
#include "engine/ui/Button.h"

std::vector<InventoryCardUI*> MultiSelection::Start(InventoryCardUI* cell) {
    active_ = true;
    // Taken before the new cell goes in, so the caller gets just the leftover cells to unmark.
    std::vector<InventoryCardUI*> before = TakeCells();
    cells_.push_back(cell);
    return before;
}

void MultiSelection::End() {
    active_ = false;
    cells_.clear();
}

bool MultiSelection::Remove(InventoryCardUI* cell) {
    auto at = std::find(cells_.begin(), cells_.end(), cell);
    if (at == cells_.end()) return false;
    cells_.erase(at);
    return true;
}

std::vector<InventoryCardUI*> MultiSelection::TakeCells() {
    std::vector<InventoryCardUI*> out = std::move(cells_);
    // A moved-from vector has no promised content, so it is cleared to be surely empty.
    cells_.clear();
    return out;
}

// ---- on the screen ----

void MultiSelection::Begin(Host& host, InventoryCardUI* cell) {
    ArmoryGrid& grid = host.Grid();
    // Refused while already active too, since Start would throw the present selection away.
    if (!cell || host.IsLockSelectMode() || grid.ShowingDeleted() || active_) return;
    const std::vector<InventoryCardUI*> before = Start(cell);
    grid.ClearSingleSelected();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.EndMultiSelect(), true);
    if (buttons.ExtractAll()) ArmoryButtons::SetLabel(buttons.ExtractAll().get(), "Extract Selected");
    // Locked cards get no circle, as Tap will not add them.
    for (InventoryCardUI* c : host.InventoryCells())
        if (c && c->itemData) c->ShowMultiSelectCircle(!c->itemData->isLocked);
    for (InventoryCardUI* c : before)
        if (c) c->SetMultiSelected(false);
    // Marked after the old cells are unmarked, so a cell in both ends up marked.
    cell->SetMultiSelected(true);
}

void MultiSelection::Tap(Host& host, InventoryCardUI* cell) {
    if (!cell) return;
    // Removal is tried before the lock test, so a chosen cell whose card has since been locked can
    // still be dropped.
    if (Remove(cell)) {
        cell->SetMultiSelected(false);
    } else if (cell->itemData && !cell->itemData->isLocked) {
        Add(cell);
        cell->SetMultiSelected(true);
    }
    if (Empty()) Finish(host);
}

void MultiSelection::Finish(Host& host) {
    if (!active_) return;
    End();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.EndMultiSelect(), false);
    buttons.RestoreExtractAllLabel();
    ArmoryGrid& grid = host.Grid();
    for (InventoryCardUI* c : host.InventoryCells())
        if (c) c->ShowMultiSelectCircle(false);
    // Begin cleared the single selection; the card still selected in the host gets its highlight
    // back, found by identity on the first matching cell.
    if (const ItemRef selected = host.SelectedCard())
        for (InventoryCardUI* c : host.InventoryCells())
            if (c && IsSameCard(c->itemData.get(), selected.get())) {
                grid.SetSingleSelected(c);
                c->SetSingleSelected(true);
                break;
            }
}

void MultiSelection::OnExtractAllOrSelected(Host& host) {
    if (active_)
        AskToExtract(host);
    else
        host.OnExtractAllButtonClicked();
}

std::vector<MultiSelection::ItemRef> MultiSelection::ExtractableCards(const Host& host) const {
    std::vector<ItemRef> out;
    for (const InventoryCardUI* c : cells_) {
        if (!c || !c->itemData) continue;
        const ItemRef& card = c->itemData;
        if (!card->isLocked && !host.IsItemProtectedFromExtraction(card) && host.InventoryContainsItemByIdentity(card))
            out.push_back(card);
    }
    return out;
}

void MultiSelection::AskToExtract(Host& host) {
    if (Empty()) return;
    // May be shorter than the selection, and the question counts these cards: 5 cells with 2
    // locked ask about 3.
    const std::vector<ItemRef> cards = ExtractableCards(host);
    ArmoryExtractionScreen& screen = host.ExtractionScreen();
    if (cards.empty() || !screen.CanAsk()) return;
    const bool eternal = SoulArmoryManager::IsEternalWaveActive();
    std::string reward;
    // The eternal slot pays gold, summed as minutes by rarity; elsewhere the reward is the sum of
    // each card's soul power. The loadout warning is added only outside the eternal slot.
    if (eternal) {
        int minutes = 0;
        for (const ItemRef& c : cards) minutes += SoulArmoryManager::GetGoldMinutesForRarity(c->rarity);
        reward = "<b>" + std::string(CardExtraction::GoldSprite) + " " + CardExtraction::FormatGoldMinutes(minutes) + "</b>";
    } else {
        engine::BigDouble total(0.0);
        for (const ItemRef& c : cards) total = total + host.GetFinalSoulPowerFromExtraction(c);
        reward = "<b>" + NumberFormatter::FormatCurrency(total) + " " + CardExtraction::SoulPowerSprite + "</b>";
    }
    std::string message = "Extract " + std::to_string(cards.size()) + " selected cards?\n\nYou will receive " + reward;
    if (!eternal) message += host.BuildLoadoutImpactMessageForItems(cards);
    // Holds this and host by reference, so both must outlive the open question.
    screen.Ask("Extract Selected", message, [this, &host] {
        ExtractChosen(host);
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayExtractionSound();
    });
}

void MultiSelection::ExtractChosen(Host& host) {
    // Read before Finish, which empties the selection. Filtering again drops cards locked or gone
    // since the question was asked, and the shared pointers keep the rest alive once their cells
    // are let go.
    const std::vector<ItemRef> cards = ExtractableCards(host);
    Finish(host);
    for (const ItemRef& card : cards) host.ExtractInventoryCard(card, true);
    // Saves and redraws once for the whole batch, and writes the deleted history only if it
    // changed.
    if (host.DeletedCards().Dirty()) host.SaveDeletedCardHistory();
    host.SaveAllCardLoadouts();
    host.UpdateInventoryDisplay(true);
    host.UpdateExtractAllButtonState();
}
