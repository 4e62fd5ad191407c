#pragma once
// The armory screen's card grid: the content it fills and the cell template (either may be
// none; the cards' scene part hands them over), the cells of the last refresh with the one
// chosen alone, the type filter and the deleted-cards view, and refreshes held back while
// the panel is closed. A refresh sorts the cards, lists the loadout's cards first under
// their header and starts the others on a new row. Owned by the soul armory, which is its
// Host on each refresh; included only by the soul cards' own sources (and their tests).
//
//   grid.SetContent(content);  grid.SetCellTemplate(cellTemplate);
//   grid.Refresh(host, /*keepSelection*/ true);
//   if (grid.SetRuntimeActive(open, flush, tuning)) grid.Refresh(host, true);
#include <memory>
#include <string>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/core/Object.h"
#include "engine/data/DateTime.h"

namespace engine {
class GameObject;
class GridLayoutGroup;
class RectTransform;
}  // namespace engine
class ArmoryButtons;
class CardInventory;
class DeletedCardHistory;
class InventoryCardUI;
class Item;
class MultiSelection;
class SoulArmoryManagerBody;
struct SoulArmoryTuning;

class ArmoryGrid {
public:
    using ItemRef = std::shared_ptr<Item>;

    // What a refresh asks of the armory.
    class Host {
    public:
        virtual const SoulArmoryTuning& ScreenTuning() const = 0;
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual CardInventory& Inventory() = 0;
        virtual const std::vector<ItemRef>& InventoryItems() const = 0;
        virtual int GetInventoryLoadoutUsageRank(const ItemRef& card) const = 0;
        virtual bool IsItemEquippedInAnyLoadout(const ItemRef& card) const = 0;
        virtual bool InventoryContainsItemByIdentity(const ItemRef& card) const = 0;
        virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
        virtual const DeletedCardHistory& DeletedCards() const = 0;
        virtual engine::TimeSpan GetDeletedCardRestoreWindow() const = 0;
        virtual bool PurgeExpiredDeletedCards(bool saveIfChanged) = 0;
        virtual std::vector<ItemRef> ExtractableCards() const = 0;
        // The detail view's card, and the ways out of a selection.
        virtual ItemRef SelectedCard() const = 0;
        virtual void SelectCard(const ItemRef& card) = 0;
        virtual MultiSelection& Multi() = 0;
        virtual void EndMultiSelectMode() = 0;
        virtual void ClearSingleSelectionAndPreview() = 0;
        virtual void CloseCardPreview() = 0;
        virtual void UpdateDeletedCardsButtonState() = 0;
        // The armory the cells hand their taps to.
        virtual SoulArmoryManagerBody* CellOwner() = 0;

    protected:
        ~Host() = default;
    };

    // --- the scene's objects (either may be none) ---
    void SetContent(engine::RectTransform* content);
    void SetCellTemplate(engine::GameObject* cellTemplate);
    engine::RectTransform* Content() const { return content_.get(); }
    engine::GameObject* CellTemplate() const { return cellTemplate_.get(); }

    // --- the cells of the last refresh, and the one chosen alone (its mark is the caller's) ---
    const std::vector<InventoryCardUI*>& Cells() const { return cells_; }
    InventoryCardUI* SingleSelected() const { return single_; }
    void SetSingleSelected(InventoryCardUI* cell) { single_ = cell; }
    // The chosen cell's mark off, none chosen.
    void ClearSingleSelected();
    void RefreshNewCardMarks() const;
    // The first cell the scroll view shows (any shown cell without a scroll view).
    InventoryCardUI* FirstVisibleCell() const;

    // --- the type filter and the deleted-cards view ---
    CardType Filter() const { return filter_; }
    void SetFilter(CardType type) { filter_ = type; }
    // The shown type again turns the filter off.
    void ToggleFilter(CardType type) { filter_ = filter_ == type ? CardType::None : type; }
    bool ShowingDeleted() const { return showingDeleted_; }
    void SetShowingDeleted(bool showing) { showingDeleted_ = showing; }

    // --- refreshes held back while the panel is closed ---
    bool RuntimeActive() const { return runtimeActive_; }
    bool RefreshPending() const { return refreshPending_; }
    bool ShouldDefer(const SoulArmoryTuning& tuning) const;
    // Shows or hides the content; true when a held-back refresh is due now.
    bool SetRuntimeActive(bool active, bool flushPendingRefresh, const SoulArmoryTuning& tuning);

    // --- the refresh ---
    // Loadout cards first (most loadouts first), then by kind, rarity, soul power and place.
    static void SortInventory(Host& host);
    // Cards worn in the eternal slot stay out of its grid.
    static bool ShouldHide(const Host& host, const ItemRef& card);
    void Refresh(Host& host, bool keepSelection);
    // The card chosen before a refresh chosen again, or the preview closed when it is gone.
    void RestoreSelection(Host& host, const ItemRef& card);
    void RefreshExtractAllButton(Host& host) const;

    // --- the cells' places ---
    void ClearContent();
    int ColumnCount() const;
    void AddSpacersToNextRow(int occupied, int columns);
    float HeaderWidth(const engine::GridLayoutGroup* grid, int columns) const;
    void CreateSectionHeaders(int loadoutCount, int otherCount, int startRow, int columns,
                              const SoulArmoryTuning& tuning);

private:
    void SpawnCell(const ItemRef& card, SoulArmoryManagerBody* owner);
    void CreateSectionHeader(const std::string& label, int row, bool primary, int columns,
                             const SoulArmoryTuning& tuning);

    engine::Ref<engine::RectTransform> content_;
    engine::Ref<engine::GameObject> cellTemplate_;
    std::vector<InventoryCardUI*> cells_;
    InventoryCardUI* single_ = nullptr;
    CardType filter_ = CardType::None;
    bool showingDeleted_ = false;
    bool runtimeActive_ = true;
    bool refreshPending_ = false;
};
