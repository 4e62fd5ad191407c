#pragma once
// Multi-select: whether it is on and the grid's cells chosen, in the order chosen. The cells
// are the grid's own; a grid rebuild takes them out and finds the new cells by card. On the
// screen a long press starts it (never in lock-select mode or the deleted-cards view), the
// cells show their circles, Extract All asks for the chosen cards instead, and leaving it
// chooses the detail view's card alone again. Owned by the soul armory, which is its Host on
// the screen's calls; included only by the soul cards' own sources (and their tests).
//
//   selection.Start(cell);                 // on, with this cell only
//   if (!selection.Remove(cell)) selection.Add(cell);
//   for (InventoryCardUI* c : selection.TakeCells()) ...   // the grid is rebuilt
//   selection.Begin(host, cell);  selection.Tap(host, cell);  selection.Finish(host);
#include <memory>
#include <string>
#include <vector>

#include "engine/data/BigDouble.h"

class ArmoryButtons;
class ArmoryExtractionScreen;
class ArmoryGrid;
class DeletedCardHistory;
class InventoryCardUI;
class Item;

class MultiSelection {
public:
    using ItemRef = std::shared_ptr<Item>;

    // What the screen's calls ask of the armory.
    class Host {
    public:
        virtual const ArmoryButtons& Buttons() const = 0;
        // The grid (its lone choice and the deleted-cards view) and the cells it shows.
        virtual ArmoryGrid& Grid() = 0;
        virtual const std::vector<InventoryCardUI*>& InventoryCells() const = 0;
        virtual bool IsLockSelectMode() const = 0;
        virtual ItemRef SelectedCard() const = 0;
        // --- extracting the chosen cards ---
        // The confirmation panel the question goes through.
        virtual ArmoryExtractionScreen& ExtractionScreen() = 0;
        virtual bool IsItemProtectedFromExtraction(const ItemRef& card) const = 0;
        virtual bool InventoryContainsItemByIdentity(const ItemRef& card) const = 0;
        virtual engine::BigDouble GetFinalSoulPowerFromExtraction(const ItemRef& card) const = 0;
        virtual std::string BuildLoadoutImpactMessageForItems(const std::vector<ItemRef>& cards) const = 0;
        virtual void OnExtractAllButtonClicked() = 0;
        virtual void ExtractInventoryCard(const ItemRef& card, bool deferUI) = 0;
        virtual const DeletedCardHistory& DeletedCards() const = 0;
        virtual void SaveDeletedCardHistory() = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void UpdateExtractAllButtonState() = 0;

    protected:
        ~Host() = default;
    };

    bool Active() const { return active_; }
    // On, with this cell alone chosen; the cells chosen before are handed back.
    std::vector<InventoryCardUI*> Start(InventoryCardUI* cell);
    // Off, nothing chosen.
    void End();
    const std::vector<InventoryCardUI*>& Cells() const { return cells_; }
    bool Empty() const { return cells_.empty(); }
    void Add(InventoryCardUI* cell) { cells_.push_back(cell); }
    // False when the cell was not chosen.
    bool Remove(InventoryCardUI* cell);
    // The chosen cells, none chosen afterwards (the mode stays as it is).
    std::vector<InventoryCardUI*> TakeCells();

    // --- on the screen ---
    // On with this cell alone chosen, the lone choice cleared, the cells' circles shown on
    // unlocked cards and Extract All relabelled; nothing in lock-select mode, the deleted-cards
    // view or while already on.
    void Begin(Host& host, InventoryCardUI* cell);
    // A chosen cell leaves, an unlocked one joins; the last one leaving ends the mode.
    void Tap(Host& host, InventoryCardUI* cell);
    // Off: the circles go, Extract All is itself again and the detail view's card is chosen
    // alone again. Does nothing while off.
    void Finish(Host& host);
    // The chosen cards still owned, unlocked and not protected, in the order chosen.
    std::vector<ItemRef> ExtractableCards(const Host& host) const;
    // Extract All while on asks for the chosen cards, else for every card.
    void OnExtractAllOrSelected(Host& host);
    // The dialog with the count and the reward (gold time in the eternal slot, else soul
    // power and what the loadouts lose); its yes extracts them.
    void AskToExtract(Host& host);
    // The mode ends, then each chosen card is extracted and the armory saved once.
    void ExtractChosen(Host& host);

private:
    bool active_ = false;
    std::vector<InventoryCardUI*> cells_;  // in the order chosen
};
