// The armory screen's card grid: sorted cards, the loadout section first under its
// header, spacers so the inventory starts a row, and rebuilds held back while closed.
#include "cards/ArmoryGrid.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/pools/PoolUtils.h"
#include "cards/ArmoryButtons.h"
#include "cards/CardIdentity.h"
#include "cards/CardInventory.h"
#include "cards/DeletedCardHistory.h"
#include "cards/InventoryCardUI.h"
#include "cards/MultiSelection.h"
#include "cards/SoulArmoryManager.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"

using ItemRef = ArmoryGrid::ItemRef;

void ArmoryGrid::SetContent(engine::RectTransform* content) { content_ = content; }

void ArmoryGrid::SetCellTemplate(engine::GameObject* cellTemplate) { cellTemplate_ = cellTemplate; }

// When Refresh keeps the selection it calls this before the cells are cleared, so the old cell
// doesn't go back to its pool still marked.
void ArmoryGrid::ClearSingleSelected() {
    if (single_) single_->SetSingleSelected(false);
    single_ = nullptr;
}

// Rebuilds wait just when the tuning asks for it and the grid is inactive; with the setting off,
// Refresh runs even on a closed screen.
bool ArmoryGrid::ShouldDefer(const SoulArmoryTuning& tuning) const {
    return tuning.disableInventoryCardsWhenPanelInactive && !runtimeActive_;
}

// Returns true when a held-back rebuild is now due. It doesn't rebuild or clear the pending flag
// itself: the caller has to call Refresh, which clears it.
bool ArmoryGrid::SetRuntimeActive(bool active, bool flushPendingRefresh, const SoulArmoryTuning& tuning) {
    runtimeActive_ = active;
    const bool shown = active || !tuning.disableInventoryCardsWhenPanelInactive;
    if (content_ && content_->gameObject()->activeSelf() != shown) content_->gameObject()->SetActive(shown);
    return shown && flushPendingRefresh && refreshPending_;
}

// Loadout cards are hidden during the eternal wave only; an empty reference is hidden in any mode.
bool ArmoryGrid::ShouldHide(const Host& host, const ItemRef& card) {
    if (!card) return true;
    return SoulArmoryManager::IsEternalWaveActive() && host.IsItemEquippedInAnyLoadout(card);
}

void ArmoryGrid::SortInventory(Host& host) {
    // Positions and ranks are read before sorting, because positions change once cards move. A
    // card listed twice keeps its first position.
    std::map<const Item*, std::pair<int, int>> keys;  // card → (position, usage rank)
    const std::vector<ItemRef>& items = host.Inventory().Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemRef& card = items[i];
        if (card && !keys.count(card.get()))
            keys[card.get()] = {static_cast<int>(i), host.GetInventoryLoadoutUsageRank(card)};
    }
    // Values outside 0 to 4 become -1 and so sort below the known rarities.
    auto rarityRank = [](Rarity r) {
        const int v = static_cast<int>(r);
        return v >= 0 && v <= 4 ? v : -1;
    };
    // The order is loadout usage rank, ordinary cards before artifacts, rarity, soul power, then
    // the old position; ranks, rarity and power run from high to low. An artifact of rarity 4 thus
    // follows an ordinary card of rarity 0 with the same usage rank. Empty references go last and
    // count as equal to each other, which keeps the comparison consistent.
    host.Inventory().StableSort([&](const ItemRef& a, const ItemRef& b) {
        if (!a || !b) return a && !b;
        const auto& ka = keys[a.get()];
        const auto& kb = keys[b.get()];
        if (ka.second != kb.second) return ka.second > kb.second;
        if (a->IsArtifact() != b->IsArtifact()) return !a->IsArtifact();
        if (rarityRank(a->rarity) != rarityRank(b->rarity)) return rarityRank(a->rarity) > rarityRank(b->rarity);
        if (a->soulPower != b->soulPower) return a->soulPower > b->soulPower;
        return ka.first < kb.first;
    });
}

void ArmoryGrid::ClearContent() {
    if (!content_) return;
    engine::Transform& content = content_->transform();
    // Runs from the last child to the first, since children leave the content as the loop goes and
    // would shift the later indexes.
    for (int i = content.childCount(); i-- > 0;) {
        engine::GameObject* child = content.GetChild(i)->gameObject();
        // Cells go back to their pool; headers and spacers are made anew each time.
        if (child->GetComponent<InventoryCardUI>() && PoolUtils::TryDespawn(child)) continue;
        // Detached and switched off first, so the old child no longer takes a place in the layout
        // whenever its destruction takes effect.
        child->transform().SetParent(nullptr, false);
        child->SetActive(false);
        engine::Destroy(child);
    }
}

int ArmoryGrid::ColumnCount() const {
    if (!content_) return 1;
    auto* grid = content_->gameObject()->GetComponent<engine::GridLayoutGroup>();
    if (!grid) return 1;
    // A fixed column count is used as it is; otherwise the count is worked out from the width. The
    // result is at least 1, so callers can divide by it.
    if (grid->constraint == engine::GridLayoutGroup::Constraint::FixedColumnCount)
        return std::max<int>(1, grid->constraintCount);
    // The content may have no width yet, for instance before its layout has run; the parent's
    // width is used then.
    float width = content_->size().x;
    if (width <= 0)
        if (engine::RectTransform* parent = content_->parentRect()) width = parent->size().x;
    const float w = width - grid->padding.left - grid->padding.right;
    const float step = grid->cellSize.x + grid->spacing.x;
    // The last column needs no spacing after it, so one spacing is added before dividing. With 460
    // free, cells of 100 and spacing 20, (460 + 20) / 120 gives 4 columns, where 460 / 120 would
    // give 3. The 0.01 keeps an exact fit from being rounded down.
    if (w > 0 && step > 0) return std::max(1, static_cast<int>(std::floor((w + grid->spacing.x + 0.01f) / step)));
    return std::max<int>(1, grid->constraintCount);
}

// cells_ is filled in call order, so the scans that stop at the first match find the earliest
// spawned cell. A card gets no cell without a template or content.
void ArmoryGrid::SpawnCell(const ItemRef& card, SoulArmoryManagerBody* owner) {
    if (!card || !cellTemplate_ || !content_) return;
    engine::GameObject* g = PoolUtils::SpawnUI(cellTemplate_.get(), &content_->transform(), false);
    if (!g) return;
    if (!g->activeSelf()) g->SetActive(true);
    auto* cell = g->GetComponent<InventoryCardUI>();
    if (!cell) return;
    cell->Setup(card, owner);
    cells_.push_back(cell);
}

// Empty objects fill the rest of the row, each taking one place in the grid layout. Five cards in
// 4 columns leave 1 over, so 3 spacers follow; 8 cards need none. A single column needs none
// either.
void ArmoryGrid::AddSpacersToNextRow(int occupied, int columns) {
    if (columns < 2 || !content_) return;
    const int r = occupied % columns;
    if (r == 0) return;
    for (int i = 0; i < columns - r; ++i) {
        auto* spacer = engine::GameObject::Create("InventoryRuntimeSpacer", &content_->transform());
        spacer->AddComponent<engine::RectTransform>();
        spacer->SetLayer(content_->gameObject()->layer());
    }
}

// The header spans the columns and the gaps between them: 4 cells of 100 with spacing 20 give 460.
// Without a usable grid it takes the content's width, but at least 240.
float ArmoryGrid::HeaderWidth(const engine::GridLayoutGroup* grid, int columns) const {
    if (grid && columns > 0) {
        const float w = grid->cellSize.x * static_cast<float>(columns) + grid->spacing.x * static_cast<float>(columns - 1);
        if (w > 0) return w;
    }
    return std::max(content_ ? content_->size().x : 0.0f, 240.0f);
}

void ArmoryGrid::CreateSectionHeader(const std::string& label, int row, bool primary, int columns,
                                     const SoulArmoryTuning& tuning) {
    if (!content_) return;
    auto* grid = content_->gameObject()->GetComponent<engine::GridLayoutGroup>();
    auto* text = engine::UiFactory::CreateLabel("InventoryRuntimeHeader", &content_->transform(), label,
                                                primary ? 18 : 15);
    engine::GameObject* g = text->gameObject();
    g->SetLayer(content_->gameObject()->layer());
    // The grid layout must skip the header, or it would take a card's place; its position and size
    // are set by hand below.
    g->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    auto* r = engine::RectTransform::Of(g);
    // Anchored and pivoted at the content's top left corner, so a negative y moves the header
    // down.
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    float x = grid ? grid->padding.left : 0;
    float y = -10;
    // Row 0's header sits in the top padding: padding 70 gives y = -10, and padding 100 is clamped
    // to -14. Later headers sit in the gap above their row. With padding 70, cells 150 high,
    // spacing 120 and row 2, y is -70 - 540 + 45.6 = -564.4, which is 45.6 above the row's top
    // edge.
    if (grid) {
        if (row < 1)
            y = -std::clamp(grid->padding.top - 60.0f, 4.0f, 14.0f);
        else
            y = -grid->padding.top - (grid->cellSize.y + grid->spacing.y) * static_cast<float>(row) +
                std::clamp(0.38f * grid->spacing.y, 38.0f, 56.0f);
    }
    r->anchoredPosition = {x, y};
    r->sizeDelta = {HeaderWidth(grid, columns), primary ? 28.0f : 26.0f};
    text->raycastTarget = false;
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->autoSize = true;
    text->fontSizeMin = primary ? 13 : 11;
    text->fontSizeMax = primary ? 18 : 15;
    text->bold = true;
    text->overflow = engine::TextOverflow::Ellipsis;
    text->color = primary ? tuning.inventoryLoadoutHeaderColor : tuning.inventoryNormalHeaderColor;
    auto* shadow = g->AddComponent<engine::Shadow>();
    shadow->effectColor = engine::Color(0, 0, 0, 0.65f);
    shadow->effectDistance = {1.4f, -1.4f};
}

void ArmoryGrid::CreateSectionHeaders(int loadoutCount, int otherCount, int startRow, int columns,
                                      const SoulArmoryTuning& tuning) {
    // With no loadout cards the grid is one plain list and gets no header at all, not even the
    // inventory one.
    if (!tuning.showInventoryLoadoutSectionHeaders || !content_ || loadoutCount < 1) return;
    CreateSectionHeader("Loadout Cards (" + std::to_string(loadoutCount) + ")", 0, true, columns, tuning);
    if (otherCount > 0 && startRow >= 0) CreateSectionHeader("Inventory", startRow, false, columns, tuning);
}

void ArmoryGrid::RestoreSelection(Host& host, const ItemRef& card) {
    if (!card) return;
    // In the deleted-cards view the card must still be in the history. Otherwise it must be in the
    // inventory or worn in a slot, and not hidden by the eternal wave.
    const bool gone = showingDeleted_
                          ? host.DeletedCards().Find(card) == nullptr
                          : (!host.InventoryContainsItemByIdentity(card) && host.GetCurrentEquippedSlotIndex(card) < 0) ||
                                ShouldHide(host, card);
    if (gone) {
        host.CloseCardPreview();
        ArmoryButtons::Show(host.Buttons().Equip(), false);
        ArmoryButtons::Show(host.Buttons().Unequip(), false);
        ArmoryButtons::Show(host.Buttons().Extract(), false);
        return;
    }
    // The card is chosen again even if the filter leaves it without a cell; then no cell is
    // marked. Cells are matched by card identity, as the old cell is no longer valid.
    host.SelectCard(card);
    for (InventoryCardUI* cell : cells_)
        if (cell && IsSameCard(cell->itemData.get(), card.get())) {
            cell->SetSingleSelected(true);
            single_ = cell;
            break;
        }
}

void ArmoryGrid::RefreshNewCardMarks() const {
    for (InventoryCardUI* cell : cells_)
        if (cell) cell->RefreshNewCardStateVisuals();
}

// Rebuilds the whole grid. The selection is saved before the old cells go and restored after the
// new ones exist, and sorting comes before listing because the cells follow the inventory's order.
void ArmoryGrid::Refresh(Host& host, bool keepSelection) {
    // Only the need for a rebuild is remembered, not keepSelection; the later call brings its own
    // value.
    if (ShouldDefer(host.ScreenTuning())) {
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    ItemRef remembered;
    // Multi-select survives a rebuild that keeps the selection: its cells are found again
    // by card (the old cells are gone).
    std::vector<ItemRef> multiSelected;
    if (keepSelection) {
        remembered = host.SelectedCard();
        ClearSingleSelected();
        for (InventoryCardUI* c : host.Multi().TakeCells())
            if (c && c->itemData) multiSelected.push_back(c->itemData);
    } else {
        host.EndMultiSelectMode();
        host.ClearSingleSelectionAndPreview();
    }
    // Emptied before ClearContent gives the cells back, so the list doesn't refer to pooled or
    // destroyed cells.
    cells_.clear();
    SortInventory(host);
    ClearContent();

    // Runs before the history is read below, so the entries it removes get no cell.
    host.PurgeExpiredDeletedCards(true);

    std::vector<ItemRef> listed;
    if (showingDeleted_) {
        // The history, longest remaining time first.
        std::vector<const DeletedCardEntry*> entries;
        // The pointers refer to the history's own entries, so the history must not change until
        // the cards are listed.
        for (const DeletedCardEntry& e : host.DeletedCards().Entries()) entries.push_back(&e);
        const engine::TimeSpan window = host.GetDeletedCardRestoreWindow();
        std::stable_sort(entries.begin(), entries.end(), [window](const DeletedCardEntry* a, const DeletedCardEntry* b) {
            return DeletedCardHistory::RemainingSortValue(*a, window) > DeletedCardHistory::RemainingSortValue(*b, window);
        });
        // An entry that yields no card is skipped, as is one of another type than the filter's.
        for (const DeletedCardEntry* e : entries)
            if (ItemRef card = DeletedCardHistory::RuntimeItem(*e))
                if (filter_ == CardType::None || card->cardType == filter_) listed.push_back(card);
    } else {
        for (const ItemRef& card : host.InventoryItems())
            if (card && !ShouldHide(host, card) && (filter_ == CardType::None || card->cardType == filter_))
                listed.push_back(card);
    }
    const bool eternal = SoulArmoryManager::IsEternalWaveActive();
    std::vector<ItemRef> loadout, others;
    // Both cases use a single section: the eternal wave has already hidden the loadout cards, and
    // deleted cards aren't split by loadout.
    if (eternal || showingDeleted_) {
        others = listed;
    } else {
        // Splitting keeps the sorted order within each section.
        for (const ItemRef& card : listed) (host.IsItemEquippedInAnyLoadout(card) ? loadout : others).push_back(card);
    }
    const int columns = ColumnCount();
    for (const ItemRef& card : loadout) SpawnCell(card, host.CellOwner());
    int startRow = -1;
    if (!loadout.empty() && !others.empty()) {
        AddSpacersToNextRow(static_cast<int>(loadout.size()), columns);
        const int c = columns < 2 ? 1 : columns;
        // Rounds the loadout's rows up to find the inventory's first row, counted from 0. Five
        // loadout cards in 4 columns give (5 + 3) / 4 = 2, after rows 0 and 1. It stays -1 when
        // either section is empty.
        startRow = (static_cast<int>(loadout.size()) + c - 1) / c;
    }
    for (const ItemRef& card : others) SpawnCell(card, host.CellOwner());
    if (!SoulArmoryManager::IsEternalWaveActive() && !showingDeleted_)
        CreateSectionHeaders(static_cast<int>(loadout.size()), static_cast<int>(others.size()), startRow, columns,
                             host.ScreenTuning());
    // Has to follow the spawning, since it looks for the card among the new cells.
    if (keepSelection) RestoreSelection(host, remembered);
    MultiSelection& multi = host.Multi();
    if (multi.Active()) {
        // Locked cards can't be multi-selected, so their cells show no circle.
        for (InventoryCardUI* c : cells_)
            if (c && c->itemData) c->ShowMultiSelectCircle(!c->itemData->isLocked);
        // Each remembered card marks the first new cell that shows it. A card that was filtered
        // out, removed or locked meanwhile drops out of the selection.
        for (const ItemRef& card : multiSelected)
            for (InventoryCardUI* c : cells_)
                if (c && IsSameCard(card.get(), c->itemData.get()) && !card->isLocked) {
                    multi.Add(c);
                    c->SetMultiSelected(true);
                    break;
                }
        // The mode ends when no chosen card came through the rebuild.
        if (multi.Empty()) host.EndMultiSelectMode();
    }
    RefreshExtractAllButton(host);
}

void ArmoryGrid::RefreshExtractAllButton(Host& host) const {
    host.UpdateDeletedCardsButtonState();
    // Disabled in the deleted-cards view, and when the host has no card to extract.
    if (const auto& all = host.Buttons().ExtractAll())
        all->interactable = !showingDeleted_ && !host.ExtractableCards().empty();
}

namespace {

struct Box {
    float x0, y0, x1, y1;
    // Boxes that merely touch at an edge count as overlapping.
    bool Overlaps(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Takes the smallest and largest of all four corners instead of relying on their order, so a
// rotated or mirrored rectangle still gets a valid box around it.
Box WorldBox(const engine::RectTransform& r) {
    engine::Vector3 c[4];
    r.GetWorldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

}  // namespace

// Finds the first cell at least partly inside the viewport of the nearest scroll view above the
// content. Cells are tried in spawn order, and the result is null when none qualifies.
InventoryCardUI* ArmoryGrid::FirstVisibleCell() const {
    if (cells_.empty()) return nullptr;
    engine::RectTransform* viewport = nullptr;
    if (content_)
        for (engine::Transform* t = content_->transform().parent(); t && !viewport; t = t->parent())
            if (auto* scroll = t->gameObject()->GetComponent<engine::ScrollView>()) viewport = scroll->viewport();
    // Without a viewport there is nothing to test against, so the first active cell is taken.
    if (!viewport) {
        for (InventoryCardUI* c : cells_)
            if (c && c->gameObject()->activeInHierarchy()) return c;
        return nullptr;
    }
    // Both boxes are in world space, so cells and viewport can be compared though they have
    // different parents.
    const Box view = WorldBox(*viewport);
    for (InventoryCardUI* c : cells_) {
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        if (auto* r = engine::RectTransform::Of(c->gameObject()); r && WorldBox(*r).Overlaps(view)) return c;
    }
    return nullptr;
}
