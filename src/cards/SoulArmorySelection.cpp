// Multi-select for bulk extraction, the compare view beside the detail view, and the
// places the onboarding guide points at.
#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "app/ui/ConfirmationPanel.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManagerBody::ItemRef;

// ---- multi-select ----

void SoulArmoryManagerBody::StartMultiSelect(InventoryCardUI* cell) {
    // Starting is refused without a cell, in lock mode, while deleted cards are shown, or when a
    // selection already runs, so a second start cannot replace the cards chosen so far.
    if (!cell || lockMode_.Active() || grid_.ShowingDeleted() || multiSelection_.Active()) return;
    const std::vector<InventoryCardUI*> before = multiSelection_.Start(cell);
    grid_.ClearSingleSelected();
    ArmoryButtons::Show(buttons_.EndMultiSelect(), true);
    // The extract button now acts on the chosen cards, so its label changes with the mode;
    // EndMultiSelectMode puts the old one back.
    if (buttons_.ExtractAll()) ArmoryButtons::SetLabel(buttons_.ExtractAll().get(), "Extract Selected");
    // The circle appears on unlocked cards only, matching ToggleCardSelection, which adds no
    // locked card.
    for (InventoryCardUI* c : grid_.Cells())
        if (c && c->itemData) c->ShowMultiSelectCircle(!c->itemData->isLocked);
    // Old marks go before the new one is set: if the starting cell were also among the earlier
    // ones, the opposite order would leave it unmarked.
    for (InventoryCardUI* c : before)
        if (c) c->SetMultiSelected(false);
    cell->SetMultiSelected(true);
}

// Removal is tried first, so the same call selects a card and, the next time, drops it. A card
// that became locked after it was chosen can still be dropped, since the lock is tested only when
// adding.
void SoulArmoryManagerBody::ToggleCardSelection(InventoryCardUI* cell) {
    if (!cell) return;
    if (multiSelection_.Remove(cell)) {
        cell->SetMultiSelected(false);
    } else if (cell->itemData && !cell->itemData->isLocked) {
        multiSelection_.Add(cell);
        cell->SetMultiSelected(true);
    }
    // Dropping the last card leaves the mode, so no empty selection stays on screen.
    if (multiSelection_.Empty()) EndMultiSelectMode();
}

// Does nothing when the mode is off, so callers need not check first.
void SoulArmoryManagerBody::EndMultiSelectMode() {
    if (!multiSelection_.Active()) return;
    multiSelection_.End();
    ArmoryButtons::Show(buttons_.EndMultiSelect(), false);
    buttons_.RestoreExtractAllLabel();
    for (InventoryCardUI* c : grid_.Cells())
        if (c) c->ShowMultiSelectCircle(false);
    // Starting the mode cleared the single-selection mark. If a card is still selected, the first
    // cell holding it gets the mark back, in both the grid's record and the cell's look.
    if (SelectedCard())
        for (InventoryCardUI* c : grid_.Cells())
            if (c && AreSameCard(c->itemData, SelectedCard())) {
                grid_.SetSingleSelected(c);
                c->SetSingleSelected(true);
                break;
            }
}

// The Extract All button asks for the chosen cards while multi-select is on.
void SoulArmoryManagerBody::OnExtractAllOrSelectedButtonClicked() {
    if (multiSelection_.Active())
        OnExtractSelectedButtonClicked();
    else
        OnExtractAllButtonClicked();
}

// Filters the chosen cells down to cards that may be extracted now: unlocked, unprotected and
// still in the inventory. It runs once for the question and again on confirmation, so a card
// locked or removed while the panel was open is left out.
std::vector<ItemRef> SoulArmoryManagerBody::SelectedExtractableCards() const {
    std::vector<ItemRef> out;
    for (const InventoryCardUI* c : multiSelection_.Cells()) {
        if (!c || !c->itemData) continue;
        const ItemRef& card = c->itemData;
        if (!card->isLocked && !IsItemProtectedFromExtraction(card) && InventoryContainsItemByIdentity(card))
            out.push_back(card);
    }
    return out;
}

// Only asks; nothing is extracted until the player confirms. It stops silently when no chosen card
// passes the filter or the extraction screen cannot ask.
void SoulArmoryManagerBody::OnExtractSelectedButtonClicked() {
    if (multiSelection_.Empty()) return;
    const std::vector<ItemRef> cards = SelectedExtractableCards();
    if (cards.empty() || !extractionScreen_.CanAsk()) return;
    std::string reward;
    // The eternal wave pays in minutes of gold, summed by rarity; otherwise the reward is the sum
    // of each card's final soul power.
    if (IsEternalWaveActive()) {
        int minutes = 0;
        for (const ItemRef& c : cards) minutes += GetGoldMinutesForRarity(c->rarity);
        reward = "<b>" + std::string(GOLD_SPRITE) + " " + FormatGoldMinutes(minutes) + "</b>";
    } else {
        BigDouble total(0.0);
        for (const ItemRef& c : cards) total = total + GetFinalSoulPowerFromExtraction(c);
        reward = "<b>" + NumberFormatter::FormatCurrency(total) + " " + SOUL_POWER_SPRITE + "</b>";
    }
    std::string message = "Extract " + std::to_string(cards.size()) + " selected cards?\n\nYou will receive " + reward;
    // The warning about affected loadouts is added only outside the eternal wave.
    if (!IsEternalWaveActive()) message += BuildLoadoutImpactMessageForItems(cards);
    // The callback keeps no card list; ExtractSelectedCards collects the cards anew.
    extractionScreen_.Ask("Extract Selected", message, [this] {
        ExtractSelectedCards();
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayExtractionSound();
    });
}

void SoulArmoryManagerBody::ExtractSelectedCards() {
    // The list must be taken before the mode ends, because ending it gives up the selection the
    // list is read from.
    const std::vector<ItemRef> cards = SelectedExtractableCards();
    EndMultiSelectMode();
    for (const ItemRef& card : cards) ExtractInventoryCard(card, true);
    // Saving and redrawing wait until the loop is over, so they are done here once for the whole
    // batch rather than per card.
    if (history_.Dirty()) SaveDeletedCardHistory();
    SaveAllCardLoadouts();
    UpdateInventoryDisplay(true);
    UpdateExtractAllButtonState();
}

// ---- the detail view's neighbours ----

void SoulArmoryManagerBody::EnsureDetailViewReferences() {
    // The equipped root is searched only while unset. The parent of the first slot holder that has
    // one is preferred; failing that, a sibling of the detail view is taken by name, in either of
    // two spellings.
    if (!detail_.EquippedRoot()) {
        for (int i = 0; i < equippedSlots_.HolderCount(); ++i)
            if (engine::RectTransform* slot = equippedSlots_.Holder(i))
                if (engine::Transform* parent = slot->transform().parent()) {
                    detail_.SetEquippedRoot(parent->gameObject());
                    break;
                }
        if (!detail_.EquippedRoot() && detail_.View())
            if (engine::Transform* parent = detail_.View()->transform().parent())
                for (int i = 0; i < parent->childCount(); ++i) {
                    engine::GameObject* g = parent->GetChild(i)->gameObject();
                    if (g->name() == "EquipedView" || g->name() == "EquippedView") {
                        detail_.SetEquippedRoot(g);
                        break;
                    }
                }
    }
    compare_.FindViews(detail_.View());
}

// ---- compare ----

void SoulArmoryManagerBody::SetupCompareButton() {
    EnsureDetailViewReferences();
    if (!buttons_.Compare()) CreateRuntimeCompareButton();
    if (buttons_.Compare()) {
        // Clearing before subscribing keeps a repeated setup from leaving two handlers, where one
        // click would open the compare view and close it again.
        buttons_.Compare()->onClick.Clear();
        buttonSubs_ += buttons_.Compare()->onClick.Subscribe([this] { OnCompareButtonClicked(); });
        ArmoryButtons::Show(buttons_.Compare(), false);
    }
    compare_.Hide();
}

// Reuses a child named "CompareButton" beside the equip button if there is one, and otherwise
// clones the equip button. Without an equip button or its parent, no compare button is made and
// callers must cope with none.
void SoulArmoryManagerBody::CreateRuntimeCompareButton() {
    if (!buttons_.Equip()) return;
    engine::Transform* parent = buttons_.Equip()->transform().parent();
    if (!parent) return;
    for (int i = 0; i < parent->childCount(); ++i) {
        engine::GameObject* g = parent->GetChild(i)->gameObject();
        if (g->name() == "CompareButton")
            if (auto* b = g->GetComponent<engine::Button>()) {
                buttons_.SetCompare(b);
                break;
            }
    }
    if (!buttons_.Compare()) {
        engine::GameObject* copy = engine::Instantiate(buttons_.Equip()->gameObject(), parent, false);
        copy->SetName("CompareButton");
        auto* b = copy->GetComponent<engine::Button>();
        // A clone without a button component is useless, so it is destroyed rather than left
        // visible in the panel.
        if (!b) {
            engine::Destroy(copy);
            return;
        }
        buttons_.SetCompare(b);
    }
    PositionCompareButton();
    ArmoryButtons::SetLabel(buttons_.Compare().get(), "Compare");
}

void SoulArmoryManagerBody::PositionCompareButton() {
    if (!buttons_.Compare() || !buttons_.Equip()) return;
    engine::Transform* parent = buttons_.Equip()->transform().parent();
    if (!parent) return;
    if (buttons_.Compare()->transform().parent() != parent) buttons_.Compare()->transform().SetParent(parent, false);
    // A layout group places its children itself, so only the sibling order is set and the manual
    // placement below is skipped.
    if (parent->gameObject()->GetComponent<engine::LayoutGroup>()) {
        buttons_.Compare()->transform().SetSiblingIndex(std::max(0, buttons_.Equip()->transform().GetSiblingIndex()));
        return;
    }
    auto* from = engine::RectTransform::Of(buttons_.Equip()->gameObject());
    auto* to = engine::RectTransform::Of(buttons_.Compare()->gameObject());
    if (!from || !to) return;
    to->anchorMin = from->anchorMin;
    to->anchorMax = from->anchorMax;
    to->pivot = from->pivot;
    to->sizeDelta = from->sizeDelta;
    to->transform().SetLocalScale(from->transform().localScale());
    to->transform().SetLocalEulerAngles(from->transform().localEulerAngles());
    // The measured width can be zero, so the size delta and then the compare button's own width
    // stand in. With width 160 and the equip button at x 300, the compare button lands at 300 -
    // (160 + 14) = 126, on its left.
    float width = from->size().x;
    if (width <= 0) width = from->sizeDelta.x;
    if (width <= 0) width = to->size().x;
    to->anchoredPosition = from->anchoredPosition - engine::Vector2{width + 14, 0};
}

bool SoulArmoryManagerBody::TryGetComparableEquippedItem(const ItemRef& card, ItemRef& equipped) const {
    // The output is cleared first, so it is null whenever the result is false: no slot for the
    // card, an empty slot, or the worn card being this very card.
    equipped = nullptr;
    const int slot = GetSlotIndexFromItem(card.get());
    if (slot < 0) return false;
    const ItemRef& held = loadouts_.Worn()[static_cast<size_t>(slot)];
    if (!held || AreSameCard(held, card)) return false;
    equipped = held;
    return true;
}

void SoulArmoryManagerBody::RefreshCompareButtonState(const ItemRef& card) {
    ItemRef equipped;
    // The button shows only outside upgrade mode and when a different card is worn in the same
    // slot. Hiding it also closes an open comparison, which would no longer fit the card.
    const bool show = !lvlUp_.InUpgradeMode() && card && TryGetComparableEquippedItem(card, equipped);
    ArmoryButtons::Show(buttons_.Compare(), show);
    if (!show) CloseCompareView();
}

bool SoulArmoryManagerBody::IsCompareViewVisible() const { return compare_.Visible(); }

void SoulArmoryManagerBody::OnCompareButtonClicked() {
    if (IsCompareViewVisible())
        CloseCompareView();
    else
        OpenCompareViewForSelectedItem();
}

void SoulArmoryManagerBody::OpenCompareViewForSelectedItem() {
    ItemRef equipped;
    if (!TryGetComparableEquippedItem(SelectedCard(), equipped)) {
        // Nothing to compare any more, so the button's stale state is refreshed, which hides it.
        RefreshCompareButtonState(SelectedCard());
        return;
    }
    EnsureDetailViewReferences();
    if (!compare_.View() || !compare_.Container()) return;
    // Closing first gives back the buttons an earlier comparison hid, so the states remembered
    // next are the real ones.
    CloseCompareView();
    StoreAndHideCompareConflictingButtons();
    // If the view fails to open, closing brings the hidden buttons back.
    if (!compare_.Open(ResolveCardStatsPrefab(), equipped)) CloseCompareView();
}

void SoulArmoryManagerBody::CloseCompareView() {
    compare_.CloseView();
    RestoreCompareConflictingButtonsIfNeeded();
}

void SoulArmoryManagerBody::StoreAndHideCompareConflictingButtons() {
    // States are remembered once per comparison; a second recording would see the buttons already
    // hidden and restore them as hidden.
    if (!compare_.CoveredStored())
        compare_.RememberCovered({buttons_.Extract() && buttons_.Extract()->gameObject()->activeSelf(),
                                       buttons_.Upgrade() && buttons_.Upgrade()->gameObject()->activeSelf(),
                                       buttons_.Compare() && buttons_.Compare()->gameObject()->activeSelf()});
    ArmoryButtons::Show(buttons_.Extract(), false);
    ArmoryButtons::Show(buttons_.Upgrade(), false);
    ArmoryButtons::Show(buttons_.Compare(), false);
}

void SoulArmoryManagerBody::RestoreCompareConflictingButtonsIfNeeded() {
    // Taking the states also forgets them, so closing twice, or with nothing open, changes no
    // button.
    const auto wasShown = compare_.TakeCovered();
    if (!wasShown) return;
    const auto [extract, upgrade, compare] = *wasShown;
    if (IsCardViewVisible() && SelectedCard() && !lvlUp_.InUpgradeMode()) {
        ArmoryButtons::Show(buttons_.Extract(), extract);
        ArmoryButtons::Show(buttons_.Upgrade(), upgrade);
        ItemRef equipped;
        // Equipment may have changed during the comparison, so the compare button returns only if
        // there is still something to compare with.
        ArmoryButtons::Show(buttons_.Compare(), compare && TryGetComparableEquippedItem(SelectedCard(), equipped));
    }
}

// ---- onboarding anchors ----

int SoulArmoryManagerBody::GetFirstEquippedSlotIndex() const {
    // Looks at the first three worn slots and gives the lowest filled index, or -1 when all are
    // empty.
    for (int i = 0; i < 3; ++i)
        if (loadouts_.Worn()[static_cast<size_t>(i)]) return i;
    return -1;
}

engine::RectTransform* SoulArmoryManagerBody::GetEquippedSlotRectTransform(int slot) const {
    return equippedSlots_.Holder(slot);
}
