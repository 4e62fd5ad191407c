// The armory screen's card grid: sorted cards, the loadout section first under its
// header, spacers so the inventory starts a row, and rebuilds held back while closed.
#include <algorithm>
#include <cmath>
#include <map>

#include "app/pools/PoolUtils.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/GraphicEffect.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

// The setting and the flag must both point the same way before a rebuild waits: with the setting
// off, cards are rebuilt even while the panel is closed.
bool SoulArmoryManagerBody::ShouldDeferInventoryCardRefresh() const {
    return Tuning().disableInventoryCardsWhenPanelInactive && !inventoryCardsRuntimeActive;
}

// Called when the panel opens or closes. Turning it on with flushPendingRefresh set runs the one
// rebuild that UpdateInventoryDisplay held back, however many calls were deferred meanwhile. That
// rebuild keeps the selection, because the keepSelection value of a deferred call is not stored.
void SoulArmoryManagerBody::SetInventoryCardsRuntimeActive(bool isActive, bool flushPendingRefresh) {
    // The flag has to change before the flush below, since UpdateInventoryDisplay asks
    // ShouldDeferInventoryCardRefresh, which reads it; otherwise the flush would just defer itself
    // again.
    inventoryCardsRuntimeActive = isActive;
    const bool shown = isActive || !Tuning().disableInventoryCardsWhenPanelInactive;
    if (inventoryContentParent && inventoryContentParent->gameObject()->activeSelf() != shown)
        inventoryContentParent->gameObject()->SetActive(shown);
    if (shown && flushPendingRefresh && inventoryRefreshPending) UpdateInventoryDisplay(true);
}

// A null card counts as hidden. Outside the eternal wave a card in a loadout stays listed, as the
// loadout section is made of such cards.
bool SoulArmoryManagerBody::ShouldHideItemFromInventoryDisplay(const ItemRef& card) const {
    if (!card) return true;
    return IsEternalWaveActive() && IsItemEquippedInAnyLoadout(card);
}

// Orders by loadout use, then non-artifacts before artifacts, then rarity, then soul power, the
// last two from high to low. Position and usage rank are worked out once up front, so the
// comparator does not search the loadouts for each comparison and does not read positions while
// the list is being reordered.
void SoulArmoryManagerBody::SortInventoryItems() {
    std::map<const Item*, std::pair<int, int>> keys;  // card → (position, usage rank)
    for (size_t i = 0; i < inventory_.Items().size(); ++i) {
        const ItemRef& card = inventory_.Items()[i];
        // If the same pointer occurs twice, the first position counts for both entries.
        if (card && !keys.count(card.get()))
            keys[card.get()] = {static_cast<int>(i), GetInventoryLoadoutUsageRank(card)};
    }
    // A rarity outside 0 to 4 ranks as -1 and so sorts below the known ones.
    auto rarityRank = [](Rarity r) {
        const int v = static_cast<int>(r);
        return v >= 0 && v <= 4 ? v : -1;
    };
    inventory_.StableSort([&](const ItemRef& a, const ItemRef& b) {
        // Nulls go to the end, and two nulls compare as equal, which keeps the ordering strict as
        // a sort requires.
        if (!a || !b) return a && !b;
        const auto& ka = keys[a.get()];
        const auto& kb = keys[b.get()];
        if (ka.second != kb.second) return ka.second > kb.second;
        if (a->IsArtifact() != b->IsArtifact()) return !a->IsArtifact();
        if (rarityRank(a->rarity) != rarityRank(b->rarity)) return rarityRank(a->rarity) > rarityRank(b->rarity);
        if (a->soulPower != b->soulPower) return a->soulPower > b->soulPower;
        // The earlier position settles full ties, so cards that are equal in everything else do
        // not change places from one refresh to the next.
        return ka.first < kb.first;
    });
}

void SoulArmoryManagerBody::ClearInventoryContent() {
    if (!inventoryContentParent) return;
    engine::Transform& content = inventoryContentParent->transform();
    // Counts down because children leave the content during the loop; going up would skip the
    // sibling that moves into the freed index.
    for (int i = content.childCount(); i-- > 0;) {
        engine::GameObject* child = content.GetChild(i)->gameObject();
        // Cells go back to their pool; headers and spacers are made anew each time.
        if (child->GetComponent<InventoryCardUI>() && PoolUtils::TryDespawn(child)) continue;
        // Reached by headers, spacers and cells that the pool did not take. Detaching and hiding
        // the child first takes it out of the grid at once, whenever Destroy itself takes effect.
        child->transform().SetParent(nullptr, false);
        child->SetActive(false);
        engine::Destroy(child);
    }
}

// Gives the column count that spacers, the start row and the header width are all based on, so it
// has to agree with how the grid really wraps. The result is at least 1, even without a content
// parent or a grid.
int SoulArmoryManagerBody::GetInventoryGridColumnCount() const {
    if (!inventoryContentParent) return 1;
    auto* grid = inventoryContentParent->gameObject()->GetComponent<engine::GridLayoutGroup>();
    if (!grid) return 1;
    if (grid->constraint == engine::GridLayoutGroup::Constraint::FixedColumnCount)
        return std::max<int>(1, grid->constraintCount);
    float width = inventoryContentParent->size().x;
    // A content rect that has no width yet borrows its parent's width.
    if (width <= 0)
        if (engine::RectTransform* parent = inventoryContentParent->parentRect()) width = parent->size().x;
    const float w = width - grid->padding.left - grid->padding.right;
    const float step = grid->cellSize.x + grid->spacing.x;
    // n columns need n cells but only n - 1 gaps, hence the one extra spacing added to the width.
    // With cells of 200, spacing 10 and 1040 usable, (1040 + 10 + 0.01) / 210 is just over 5,
    // giving 5 columns; the 0.01 keeps a rounding error from turning such an exact fit into 4.
    if (w > 0 && step > 0) return std::max(1, static_cast<int>(std::floor((w + grid->spacing.x + 0.01f) / step)));
    return std::max<int>(1, grid->constraintCount);
}

// Adds one cell at the end of the content, so the order of calls is the order on screen. The cell
// is also put in allInventoryCards, through which selection, multi-select and the new-card marks
// find it later.
void SoulArmoryManagerBody::SpawnInventoryCard(const ItemRef& card) {
    if (!card || !inventoryCardUIPrefab || !inventoryContentParent) return;
    engine::GameObject* g = PoolUtils::SpawnUI(inventoryCardUIPrefab.get(), &inventoryContentParent->transform(), false);
    if (!g) return;
    if (!g->activeSelf()) g->SetActive(true);
    auto* cell = g->GetComponent<InventoryCardUI>();
    if (!cell) return;
    cell->Setup(card, this);
    allInventoryCards.push_back(cell);
}

// Fills the rest of the last loadout row with empty cells so that the next card starts a row. With
// 7 cards in 5 columns, 7 % 5 is 2 and 3 spacers follow. A full row needs none, and neither does a
// single column, where every card starts its own row.
void SoulArmoryManagerBody::AddInventoryGridSpacersToNextRow(int occupied, int columns) {
    if (columns < 2 || !inventoryContentParent) return;
    const int r = occupied % columns;
    if (r == 0) return;
    for (int i = 0; i < columns - r; ++i) {
        auto* spacer = engine::GameObject::Create("InventoryRuntimeSpacer", &inventoryContentParent->transform());
        spacer->AddComponent<engine::RectTransform>();
        spacer->SetLayer(inventoryContentParent->gameObject()->layer());
    }
}

// Spans the columns with the gaps between them: 5 cells of 200 with spacing 10 give 1040. Without
// a usable grid it takes the content's width, but no less than 240.
float SoulArmoryManagerBody::GetInventoryHeaderWidth(const engine::GridLayoutGroup* grid, int columns) const {
    if (grid && columns > 0) {
        const float w = grid->cellSize.x * static_cast<float>(columns) + grid->spacing.x * static_cast<float>(columns - 1);
        if (w > 0) return w;
    }
    return std::max(inventoryContentParent ? inventoryContentParent->size().x : 0.0f, 240.0f);
}

// Places a label over the grid by hand, computing its position from the row it introduces. Row 0
// means the top of the content; a higher row is the index of the first grid row below the header.
void SoulArmoryManagerBody::CreateInventorySectionHeader(const std::string& label, int row, bool primary, int columns) {
    if (!inventoryContentParent) return;
    auto* grid = inventoryContentParent->gameObject()->GetComponent<engine::GridLayoutGroup>();
    auto* text = engine::UiFactory::CreateLabel("InventoryRuntimeHeader", &inventoryContentParent->transform(), label,
                                                primary ? 18 : 15);
    engine::GameObject* g = text->gameObject();
    g->SetLayer(inventoryContentParent->gameObject()->layer());
    // Without this the grid would give the header a cell of its own and push the cards after it
    // out of their rows.
    g->AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    auto* r = engine::RectTransform::Of(g);
    // Anchor and pivot sit at the top left corner, so x runs right from the left edge and a
    // negative y runs down from the top.
    r->anchorMin = r->anchorMax = r->pivot = {0, 1};
    float x = grid ? grid->padding.left : 0;
    float y = -10;
    if (grid) {
        // The top header sits 4 to 14 below the upper edge, depending on the top padding: a
        // padding of 70 gives 10, and 80 is capped at 14. Later headers start at the top edge of
        // their row and move up into the gap above it. With padding 80, cells 300 high, spacing
        // 100 and row 2, that is -80 - 800 + 38 = -842, which is 38 above the row at -880.
        if (row < 1)
            y = -std::clamp(grid->padding.top - 60.0f, 4.0f, 14.0f);
        else
            y = -grid->padding.top - (grid->cellSize.y + grid->spacing.y) * static_cast<float>(row) +
                std::clamp(0.38f * grid->spacing.y, 38.0f, 56.0f);
    }
    r->anchoredPosition = {x, y};
    r->sizeDelta = {GetInventoryHeaderWidth(grid, columns), primary ? 28.0f : 26.0f};
    text->raycastTarget = false;
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->autoSize = true;
    text->fontSizeMin = primary ? 13 : 11;
    text->fontSizeMax = primary ? 18 : 15;
    text->bold = true;
    text->overflow = engine::TextOverflow::Ellipsis;
    text->color = primary ? Tuning().inventoryLoadoutHeaderColor : Tuning().inventoryNormalHeaderColor;
    auto* shadow = g->AddComponent<engine::Shadow>();
    shadow->effectColor = engine::Color(0, 0, 0, 0.65f);
    shadow->effectDistance = {1.4f, -1.4f};
}

// Headers appear only when there is at least one loadout card; a plain inventory gets no title.
// The second one also needs other cards and a start row, which is -1 when there is no second
// section.
void SoulArmoryManagerBody::CreateInventorySectionHeaders(int loadoutCount, int otherCount, int startRow, int columns) {
    if (!Tuning().showInventoryLoadoutSectionHeaders || !inventoryContentParent || loadoutCount < 1) return;
    CreateInventorySectionHeader("Loadout Cards (" + std::to_string(loadoutCount) + ")", 0, true, columns);
    if (otherCount > 0 && startRow >= 0) CreateInventorySectionHeader("Inventory", startRow, false, columns);
}

// Picks the card up again after the cells were rebuilt. A card that still exists but is filtered
// out stays selected without a highlighted cell, because the search below finds no match.
void SoulArmoryManagerBody::RestoreSelectionAfterInventoryRefresh(const ItemRef& card) {
    if (!card) return;
    // In the deleted view a card exists as long as the history holds it. Otherwise it must be in
    // the inventory or worn, and must not be one that the eternal wave hides.
    const bool gone = isShowingDeletedCards
                          ? history_.Find(card) == nullptr
                          : (!InventoryContainsItemByIdentity(card) && GetCurrentEquippedSlotIndex(card) < 0) ||
                                ShouldHideItemFromInventoryDisplay(card);
    if (gone) {
        CloseCardPreview();
        ArmoryButtons::Show(buttons_.Equip(), false);
        ArmoryButtons::Show(buttons_.Unequip(), false);
        ArmoryButtons::Show(buttons_.Extract(), false);
        return;
    }
    currentlySelectedItemInInventory = card;
    for (InventoryCardUI* cell : allInventoryCards)
        if (cell && AreSameCard(cell->itemData, card)) {
            cell->SetSingleSelected(true);
            singleSelectedCard = cell;
            break;
        }
}

// The glow belongs to cards whose acquisition number equals the current glow number; a glow number
// of 0 or less means that no card glows.
bool SoulArmoryManagerBody::ShouldPlayNewCardGlow(const ItemRef& card) const {
    return card && card->isNewlyAcquired && newCards_.Glow() > 0 && card->newlyAcquiredOrder == newCards_.Glow();
}

void SoulArmoryManagerBody::RefreshVisibleNewCardIndicators() {
    for (InventoryCardUI* cell : allInventoryCards)
        if (cell) cell->RefreshNewCardStateVisuals();
}

// Rebuilds the whole grid from the inventory or the deleted-card history. With keepSelection the
// selected card and the multi-selected cards are remembered as cards and matched to new cells at
// the end; without it both selections are dropped first.
void SoulArmoryManagerBody::UpdateInventoryDisplay(bool keepSelection) {
    if (ShouldDeferInventoryCardRefresh()) {
        inventoryRefreshPending = true;
        return;
    }
    inventoryRefreshPending = false;
    ItemRef remembered;
    // Multi-select survives a rebuild that keeps the selection: its cells are found again
    // by card (the old cells are gone).
    std::vector<ItemRef> multiSelected;
    if (keepSelection) {
        remembered = currentlySelectedItemInInventory;
        // The highlight is taken off before the cell returns to its pool, where another card may
        // reuse it.
        if (singleSelectedCard) singleSelectedCard->SetSingleSelected(false);
        singleSelectedCard = nullptr;
        for (InventoryCardUI* c : multiSelection_.TakeCells())
            if (c && c->itemData) multiSelected.push_back(c->itemData);
    } else {
        EndMultiSelectMode();
        ClearSingleSelectionAndPreview();
    }
    // These pointers lead to cells that are about to be pooled or destroyed, so the list is
    // emptied before the content is.
    allInventoryCards.clear();
    SortInventoryItems();
    ClearInventoryContent();

    // Runs before the entries are listed, so expired cards do not show and the entry pointers
    // taken below are not disturbed by a purge.
    PurgeExpiredDeletedCards(true);

    std::vector<ItemRef> listed;
    if (isShowingDeletedCards) {
        // The history, longest remaining time first.
        std::vector<const DeletedCardEntry*> entries;
        for (const DeletedCardEntry& e : history_.Entries()) entries.push_back(&e);
        const engine::TimeSpan window = GetDeletedCardRestoreWindow();
        std::stable_sort(entries.begin(), entries.end(), [window](const DeletedCardEntry* a, const DeletedCardEntry* b) {
            return DeletedCardHistory::RemainingSortValue(*a, window) > DeletedCardHistory::RemainingSortValue(*b, window);
        });
        for (const DeletedCardEntry* e : entries)
            if (ItemRef card = DeletedCardHistory::RuntimeItem(*e))
                if (currentFilter == CardType::None || card->cardType == currentFilter) listed.push_back(card);
    } else {
        for (const ItemRef& card : inventory_.Items())
            if (card && !ShouldHideItemFromInventoryDisplay(card) &&
                (currentFilter == CardType::None || card->cardType == currentFilter))
                listed.push_back(card);
    }
    std::vector<ItemRef> loadout, others;
    // The eternal wave and the deleted view have a single section, so everything goes into one
    // list and no headers or spacers are made.
    if (IsEternalWaveActive() || isShowingDeletedCards) {
        others = listed;
    } else {
        for (const ItemRef& card : listed) (IsItemEquippedInAnyLoadout(card) ? loadout : others).push_back(card);
    }
    const int columns = GetInventoryGridColumnCount();
    for (const ItemRef& card : loadout) SpawnInventoryCard(card);
    int startRow = -1;
    if (!loadout.empty() && !others.empty()) {
        AddInventoryGridSpacersToNextRow(static_cast<int>(loadout.size()), columns);
        const int c = columns < 2 ? 1 : columns;
        // Rounds up to the number of rows the loadout section fills, which is also the index of
        // the next row: 7 cards in 5 columns give (7 + 4) / 5 = 2. This matches the spacers added
        // just above.
        startRow = (static_cast<int>(loadout.size()) + c - 1) / c;
    }
    for (const ItemRef& card : others) SpawnInventoryCard(card);
    if (!IsEternalWaveActive() && !isShowingDeletedCards)
        CreateInventorySectionHeaders(static_cast<int>(loadout.size()), static_cast<int>(others.size()), startRow,
                                      columns);
    if (keepSelection) RestoreSelectionAfterInventoryRefresh(remembered);
    // Locked cards get no selection circle and are not picked again, even if they were picked
    // before the rebuild. If no pick is left afterwards, the mode ends.
    if (multiSelection_.Active()) {
        for (InventoryCardUI* c : allInventoryCards)
            if (c && c->itemData) c->ShowMultiSelectCircle(!c->itemData->isLocked);
        for (const ItemRef& card : multiSelected)
            for (InventoryCardUI* c : allInventoryCards)
                if (c && AreSameCard(card, c->itemData) && !card->isLocked) {
                    multiSelection_.Add(c);
                    c->SetMultiSelected(true);
                    break;
                }
        if (multiSelection_.Empty()) EndMultiSelectMode();
    }
    UpdateExtractAllButtonState();
}

void SoulArmoryManagerBody::UpdateExtractAllButtonState() {
    UpdateDeletedCardsButtonState();
    if (buttons_.ExtractAll()) buttons_.ExtractAll()->interactable = !isShowingDeletedCards && !ExtractableCards().empty();
}
