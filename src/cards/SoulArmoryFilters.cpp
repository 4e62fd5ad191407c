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
    EndLockSelectMode(false);
    grid_.ToggleFilter(type);
    UpdateInventoryDisplay(true);
    UpdateFilterButtonVisuals();
}

void SoulArmoryManagerBody::SetFilter(CardType type) {
    grid_.ToggleFilter(type);
    UpdateInventoryDisplay(false);
    UpdateFilterButtonVisuals();
}

void SoulArmoryManagerBody::ResetFilter() {
    grid_.SetFilter(CardType::None);
    grid_.SetShowingDeleted(false);
    UpdateInventoryDisplay(true);
    UpdateFilterButtonVisuals();
}

void SoulArmoryManagerBody::UpdateFilterButtonVisuals() {
    auto paint = [this](const engine::Ref<engine::Button>& b, bool active) {
        if (!b) return;
        if (auto* img = b->gameObject()->GetComponent<engine::Image>())
            img->color = active ? Tuning().activeFilterColor : Tuning().inactiveFilterColor;
    };
    paint(filterBowButton, grid_.Filter() == CardType::Bow);
    paint(filterArmorButton, grid_.Filter() == CardType::Armor);
    paint(filterSpellButton, grid_.Filter() == CardType::Spell);
    paint(deletedCardsButton, grid_.ShowingDeleted());
}

void SoulArmoryManagerBody::EnsureDeletedCardsFilterButton() {
    if (!deletedCardsButton) {
        const engine::Ref<engine::Button>& from = filterSpellButton   ? filterSpellButton
                                                  : filterArmorButton ? filterArmorButton
                                                                      : filterBowButton;
        engine::Transform* parent = from ? from->transform().parent() : nullptr;
        if (!parent) return;
        for (int i = 0; i < parent->childCount() && !deletedCardsButton; ++i) {
            engine::GameObject* g = parent->GetChild(i)->gameObject();
            if (g->name() == DeletedCardsButtonName) deletedCardsButton = g->GetComponent<engine::Button>();
        }
        if (!deletedCardsButton) {
            engine::GameObject* copy = engine::Instantiate(from->gameObject(), parent, false);
            copy->SetName(DeletedCardsButtonName);
            copy->transform().SetAsLastSibling();
            deletedCardsButton = copy->GetComponent<engine::Button>();
        }
    }
    if (!deletedCardsButton) return;
    deletedCardsButton->onClick.Clear();
    buttonSubs_ += deletedCardsButton->onClick.Subscribe([this] { OnDeletedCardsButtonClicked(); });
    ApplyDeletedCardsButtonIcon();
    ExpandFilterContainerForDeletedButton();
    UpdateDeletedCardsButtonState();
    hooks_.RefreshFilterButtons();
}

void SoulArmoryManagerBody::ApplyDeletedCardsButtonIcon() {
    if (deletedCardsIconSprite.empty()) deletedCardsIconSprite = Tuning().deletedCardsIconResourcePath;
    if (!deletedCardsButton || deletedCardsIconSprite.empty()) return;
    if (auto* img = deletedCardsButton->gameObject()->GetComponent<engine::Image>()) {
        img->spriteName = deletedCardsIconSprite;
        img->preserveAspect = true;
    }
}

// The row must hold the extra button: it grows, never shrinks.
void SoulArmoryManagerBody::ExpandFilterContainerForDeletedButton() {
    if (!deletedCardsButton) return;
    engine::Transform* parent = deletedCardsButton->transform().parent();
    auto* row = parent ? engine::RectTransform::Of(parent->gameObject()) : nullptr;
    if (!row) return;
    int n = 0;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->GetChild(i)->gameObject()->GetComponent<engine::Button>()) ++n;
    if (n < 1) return;
    auto* own = engine::RectTransform::Of(deletedCardsButton->gameObject());
    const float w = own && own->size().x > 0 ? own->size().x : 13.0f;
    float s = 2;
    if (auto* line = parent->gameObject()->GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) s = line->spacing;
    const float required = w * static_cast<float>(n) + s * static_cast<float>(n - 1);
    if (row->size().x < required) row->sizeDelta += engine::Vector2{required - row->size().x, 0};
}

void SoulArmoryManagerBody::UpdateDeletedCardsButtonState() {
    if (deletedCardsButton) deletedCardsButton->interactable = !history_.Empty() || grid_.ShowingDeleted();
}

// ---- lock-select mode ----

void SoulArmoryManagerBody::StartLockSelectMode() {
    EndMultiSelectMode();
    lockMode_.Start();
    ArmoryButtons::Show(buttons_.StartLockMode(), false);
    ArmoryButtons::Show(buttons_.EndLockMode(), true);
    if (buttons_.ExtractAll()) buttons_.ExtractAll()->interactable = false;
    for (InventoryCardUI* c : grid_.Cells())
        if (c && c->itemData) {
            c->ShowLockSelectCircle(true);
            c->SetLockSelectIndicator(c->itemData->isLocked);
        }
    for (size_t i = 0; i < loadouts_.Worn().size(); ++i)
        if (loadouts_.Worn()[i] && equippedCardInstances[i])
            if (Card* view = equippedCardInstances[i]->GetComponent<Card>()) {
                view->ShowLockSelectCircle(true);
                view->SetLockSelectIndicator(loadouts_.Worn()[i]->isLocked);
            }
}

void SoulArmoryManagerBody::ToggleLockState(InventoryCardUI* cell) {
    if (!cell || !cell->itemData) return;
    const ItemRef& card = cell->itemData;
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
    if (const auto& view = equippedCardInstances[static_cast<size_t>(slot)])
        if (Card* c = view->GetComponent<Card>()) {
            c->SetLockSelectIndicator(card->isLocked);
            c->SetPermanentLockIconVisible(card->isLocked);
        }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLockSound();
}

void SoulArmoryManagerBody::ShowLockIconOf(const ItemRef& card) {
    for (InventoryCardUI* c : grid_.Cells())
        if (c && AreSameCard(c->itemData, card)) {
            c->SetPermanentLockIconVisible(card->isLocked);
            return;
        }
    const int slot = GetCurrentEquippedSlotIndex(card);
    if (slot >= 0)
        if (const auto& view = equippedCardInstances[static_cast<size_t>(slot)])
            if (Card* c = view->GetComponent<Card>()) c->SetPermanentLockIconVisible(card->isLocked);
}

void SoulArmoryManagerBody::EndLockSelectMode(bool apply) {
    if (!lockMode_.Active()) return;
    if (apply) {
        for (InventoryCardUI* c : grid_.Cells())
            if (c && c->itemData) c->SetPermanentLockIconVisible(c->itemData->isLocked);
        for (size_t i = 0; i < loadouts_.Worn().size(); ++i)
            if (loadouts_.Worn()[i] && equippedCardInstances[i])
                if (Card* view = equippedCardInstances[i]->GetComponent<Card>())
                    view->SetPermanentLockIconVisible(loadouts_.Worn()[i]->isLocked);
        lockMode_.End();  // the save below stores these locks
        SaveAllCardLoadouts();
    } else {
        lockMode_.Revert([this](const ItemRef& card) { ShowLockIconOf(card); });
    }
    lockMode_.End();
    ArmoryButtons::Show(buttons_.StartLockMode(), true);
    ArmoryButtons::Show(buttons_.EndLockMode(), false);
    UpdateExtractAllButtonState();
    for (InventoryCardUI* c : grid_.Cells())
        if (c) c->HideLockSelectOverlays();
    for (const auto& view : equippedCardInstances)
        if (view)
            if (Card* c = view->GetComponent<Card>()) c->HideLockSelectOverlays();
    if (currentlySelectedItemInInventory && IsCardViewVisible() && buttons_.Extract())
        buttons_.Extract()->interactable = !currentlySelectedItemInInventory->isLocked;
}

void SoulArmoryManagerBody::AbortLockModeIfActive() {
    if (lockMode_.Active()) EndLockSelectMode(false);
}

// The stored armory never holds a lock the player has not confirmed.
void SoulArmoryManagerBody::SaveAllCardLoadoutsPreservingPendingLocks() {
    lockMode_.SaveWithoutPending([this] { SaveAllCardLoadouts(); });
}
