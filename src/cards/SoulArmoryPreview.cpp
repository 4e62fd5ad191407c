// Taps on the armory screen: selecting a card opens the detail view with a large copy
// and the buttons that fit it; the equip and unequip buttons change the active loadout.
#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "cards/Card.h"
#include "cards/CardHooks.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

// ---- taps ----

void SoulArmoryManagerBody::HandleCardClick(InventoryCardUI* cell) {
    if (!cell) return;
    // Lock mode is asked before multi selection and each mode returns after taking the tap, so one
    // tap can't both change a lock and open the detail view.
    if (lockMode_.Active()) {
        lockMode_.ToggleCell(cell);
        return;
    }
    if (multiSelection_.Active()) {
        multiSelection_.Tap(*this, cell);
        return;
    }
    HandleSingleSelect(cell);
}

void SoulArmoryManagerBody::HandleSingleSelect(InventoryCardUI* cell) {
    // A second tap on the chosen cell closes the view, so single selection works as a toggle.
    if (cell == grid_.SingleSelected()) {
        ClearSingleSelectionAndPreview();
        return;
    }
    // The old cell's own flag is cleared while the grid still points at it; after the next line
    // that cell could no longer be reached from here.
    if (grid_.SingleSelected()) grid_.SingleSelected()->SetSingleSelected(false);
    grid_.SetSingleSelected(cell);
    cell->SetSingleSelected(true);
    // The second argument is false while deleted cards are listed, which keeps those cards out of
    // the eternal template.
    PreviewItem(cell->itemData, !grid_.ShowingDeleted());
}

// The item bound to the slot's view wins over the worn list, so a tap acts on what the player
// sees. The result is null for an empty slot and for any index outside 0 to 2.
ItemRef SoulArmoryManagerBody::GetDisplayedEquippedItem(int slot) const {
    if (slot < 0 || slot >= 3) return nullptr;
    if (Card* card = equippedSlots_.CardView(slot))
        if (card->boundItem) return card->boundItem;
    return loadouts_.Worn()[static_cast<size_t>(slot)];
}

void SoulArmoryManagerBody::OnSlotClicked(int slot) {
    if (slot < 0 || slot > 2) return;
    // The reference is copied before the calls below clear the selection, so it still names the
    // tapped card when PreviewItem runs.
    const ItemRef card = GetDisplayedEquippedItem(slot);
    if (lockMode_.Active()) {
        lockMode_.ToggleSlot(*this, slot);
        return;
    }
    EndMultiSelectMode();
    // With the view open, tapping the slot of the card already shown closes it, while another
    // slot's card replaces it. An empty slot falls through and only clears the selection.
    if (IsCardViewVisible() && card) {
        if (AreSameCard(card, SelectedCard())) {
            ClearSingleSelectionAndPreview();
            return;
        }
        ClearSingleSelectionAndPreview();
        PreviewItem(card, false);
        return;
    }
    ClearSingleSelectionAndPreview();
    if (card) PreviewItem(card, false);
}

// ---- the detail view ----

engine::GameObject* SoulArmoryManagerBody::GetPreviewCardView() const {
    return detail_.ShownCardView();
}

Card* SoulArmoryManagerBody::GetPreviewCardComponent() const {
    engine::GameObject* view = GetPreviewCardView();
    return view ? view->GetComponent<Card>() : nullptr;
}

bool SoulArmoryManagerBody::IsCardViewVisible() const { return detail_.Visible(); }

void SoulArmoryManagerBody::ClearPreview() {
    detail_.ClearInstance();
}

// Opens the view on one item. The order matters: leftovers of the previous card are dropped first,
// then a view is made, and only when it has a Card component does the item become the selected
// card and decide the buttons.
void SoulArmoryManagerBody::PreviewItem(const ItemRef& item, bool useEternalInventoryCardPrefab) {
    if (!item) return;
    if (SelectedCard() && SelectedCard().get() != item.get()) CloseCompareView();
    // An upgrade under way belongs to the card shown before, so it is aborted before another card
    // takes its place.
    if (lvlUp_.InUpgradeMode()) OnAbortUpgradeClicked();
    SetCardViewVisible(true);
    ClearPreview();
    detail_.SetUsesEternalTemplate(useEternalInventoryCardPrefab && IsEternalWaveActive());
    engine::GameObject* prefab = templates_.ForView(item.get(), useEternalInventoryCardPrefab, IsEternalWaveActive());
    // Without a template or a container the view that was just opened is closed again, so no empty
    // panel stays on screen.
    if (!prefab || !detail_.Container()) {
        detail_.SetUsesEternalTemplate(false);
        SetCardViewVisible(false);
        return;
    }
    // Views come from the template's pool unless the template must always be copied.
    engine::GameObject* copy = templates_.ShouldForceInstantiate(prefab)
                                   ? engine::Instantiate(prefab, &detail_.Container()->transform(), false)
                                   : PoolUtils::SpawnUI(prefab, &detail_.Container()->transform(), false);
    if (copy) copy->SetActive(true);
    Card* view = copy ? copy->GetComponent<Card>() : nullptr;
    if (!view) {
        // The copy may be pooled or freshly instantiated, so it goes back through the call that
        // handles both. It has not been handed to detail_ yet, so nothing else would release it.
        if (copy) PoolUtils::DespawnOrDestroy(copy);
        detail_.SetUsesEternalTemplate(false);
        SetCardViewVisible(false);
        return;
    }
    detail_.SetInstance(copy);
    // An artifact shown in an artifact or eternal frame, and any card in the flask's eternal
    // frame, stands at scale 1, turned about the vertical axis when its face is drawn turned.
    const bool fallbackFrame = templates_.IsFallbackEternalPreview(prefab);
    if ((item->IsArtifact() && templates_.IsArtifactPreview(prefab)) || fallbackFrame) {
        copy->transform().SetLocalScale({1, 1, 1});
        // The whole "or" is the condition of the choice: a fallback frame is turned by 180 degrees
        // whatever the face reports, an artifact frame only when its front face is pre-rotated.
        copy->transform().SetLocalEulerAngles(
            view->UsesPreRotatedFrontFace() || fallbackFrame ? engine::Vector3{0, 180, 0} : engine::Vector3{0, 0, 0});
    }
    view->SetStatsFromItem(item);
    view->suppressSoulPowerDisplay = IsEternalWaveActive();
    view->ShowCardImmediately();
    ClearNewCardState(item);
    SelectCard(item);

    const bool eternal = IsEternalWaveActive();
    // A deleted card offers only restoring: Equip is relabelled here, and OnEquipButtonClicked
    // turns the press into RestoreDeletedCard while the deleted list is showing. The early return
    // skips the ordinary button rules below.
    if (grid_.ShowingDeleted() && history_.Find(item)) {
        ArmoryButtons::Show(buttons_.Equip(), true);
        if (buttons_.Equip()) buttons_.Equip()->interactable = true;
        ArmoryButtons::SetLabel(buttons_.Equip().get(), "Restore");
        ArmoryButtons::Show(buttons_.Unequip(), false);
        ArmoryButtons::Show(buttons_.Extract(), false);
        ArmoryButtons::Show(buttons_.ClosePreview(), true);
        ArmoryButtons::Show(buttons_.ExtractAll(), true);
        ArmoryButtons::Show(buttons_.Upgrade(), false);
        ArmoryButtons::Show(buttons_.LvlUp(), false);
        ArmoryButtons::Show(buttons_.Abort(), false);
        if (engine::Label* cost = lvlUp_.CostText()) cost->gameObject()->SetActive(false);
        ArmoryButtons::Show(buttons_.Compare(), false);
        CloseCompareView();
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
        return;
    }
    // An earlier deleted card may have left "Restore" on the button, so the label is put back
    // before Equip is used for its normal purpose.
    buttons_.RestoreEquipLabel(IsEternalWaveActive());
    const bool inLoadout = IsItemEquippedInAnyLoadout(item);
    const bool equippedHere = GetCurrentEquippedSlotIndex(item) >= 0;
    bool equip = false, unequip = false, extract = false, extractEnabled = false, upgrade = false;
    // The wave is tested first, so during a wave an artifact follows the wave's rules too. A card
    // in any loadout then gets none of these buttons. Outside a wave an artifact gets none, and
    // other cards depend on the current loadout: an unlocked card not equipped there shows Equip,
    // Upgrade and Extract, an equipped one Unequip and Upgrade.
    if (eternal) {
        if (!inLoadout) {
            equip = CanApplyEternalInventoryItem(item, true);
            extract = true;
            extractEnabled = !item->isLocked;
        }
    } else if (item->IsArtifact()) {
    } else if (equippedHere) {
        unequip = true;
        upgrade = true;
    } else {
        equip = true;
        upgrade = true;
        extract = true;
        extractEnabled = !item->isLocked;
    }
    ArmoryButtons::Show(buttons_.Upgrade(), upgrade);
    ArmoryButtons::Show(buttons_.LvlUp(), false);
    ArmoryButtons::Show(buttons_.Abort(), false);
    if (engine::Label* cost = lvlUp_.CostText()) cost->gameObject()->SetActive(false);
    ArmoryButtons::Show(buttons_.Equip(), equip);
    ArmoryButtons::Show(buttons_.Unequip(), unequip);
    ArmoryButtons::Show(buttons_.Extract(), extract);
    // A locked card that qualifies for extraction still shows the button, but it can't be pressed.
    if (buttons_.Extract()) buttons_.Extract()->interactable = extractEnabled;
    ArmoryButtons::Show(buttons_.ClosePreview(), true);
    ArmoryButtons::Show(buttons_.ExtractAll(), true);
    RefreshCompareButtonState(item);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
}

void SoulArmoryManagerBody::SetCardViewVisible(bool visible) {
    if (!detail_.View()) return;
    engine::GameObject* view = detail_.View();
    if (visible) {
        // The row's state is noted before it is hidden, so closing can put back what was there
        // instead of always showing the row.
        if (detail_.EquippedRoot()) detail_.EquippedRowShown().Remember({detail_.EquippedRoot()->activeSelf()});
        if (detail_.EquippedRoot()) detail_.EquippedRoot()->SetActive(false);
        // Moving from one card to another finds the view already active and stops here, so the
        // fade plays only on opening.
        if (view->activeSelf()) return;
        view->SetActive(true);
        auto* group = view->GetComponent<engine::PanelGroup>();
        if (!group) group = view->AddComponent<engine::PanelGroup>();
        // A fade still running on this group would compete with the new one over alpha, so it is
        // stopped before the start values are set.
        engine::Tween::Kill(group);
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
        // A negative duration from the tuning counts as 0. Input stays blocked until the fade
        // completes.
        engine::Tweens::Fade(*group, 1.0f, std::max(0.0f, Tuning().cardViewFadeInDuration))
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([group] {
                group->interactable = true;
                group->blocksRaycasts = true;
            });
        return;
    }
    if (auto* group = view->GetComponent<engine::PanelGroup>()) {
        // Closing in the middle of a fade stops it and leaves the group opaque and usable, rather
        // than stuck half transparent with input blocked.
        engine::Tween::Kill(group);
        group->alpha = 1;
        group->interactable = true;
        group->blocksRaycasts = true;
    }
    view->SetActive(false);
    CloseCompareView();
    ArmoryButtons::Show(buttons_.ClosePreview(), false);
    ArmoryButtons::Show(buttons_.Compare(), false);
    const auto wasShown = detail_.EquippedRowShown().Take();
    // If no state was remembered, the row is left as it is.
    if (detail_.EquippedRoot() && wasShown) detail_.EquippedRoot()->SetActive((*wasShown)[0]);
}

// Closes the view and forgets the selection, so a caller that still needs the card must copy its
// reference first. Equip, Unequip, Extract and Upgrade are not hidden here; that is left to the
// callers.
void SoulArmoryManagerBody::CloseCardPreview() {
    SetCardViewVisible(false);
    ArmoryButtons::Show(buttons_.Abort(), false);
    ArmoryButtons::Show(buttons_.ClosePreview(), false);
    ArmoryButtons::Show(buttons_.Compare(), false);
    detail_.SetUsesEternalTemplate(false);
    grid_.ClearSingleSelected();
    SelectCard(nullptr);
    ClearPreview();
}

void SoulArmoryManagerBody::ClearSingleSelectionAndPreview() {
    grid_.ClearSingleSelected();
    CloseCardPreview();
}

void SoulArmoryManagerBody::OnClosePreviewButtonClicked() {
    // The close button is ignored during an upgrade, which has to be aborted first.
    if (lvlUp_.InUpgradeMode()) return;
    CloseCardPreview();
    ArmoryButtons::Show(buttons_.Upgrade(), false);
    ArmoryButtons::Show(buttons_.LvlUp(), false);
    if (engine::Label* cost = lvlUp_.CostText()) cost->gameObject()->SetActive(false);
    ArmoryButtons::Show(buttons_.Equip(), false);
    ArmoryButtons::Show(buttons_.Unequip(), false);
    ArmoryButtons::Show(buttons_.Extract(), false);
}

// ---- the equipped slots ----

void SoulArmoryManagerBody::UpdateEquippedSlotForItem(const ItemRef& item) {
    // Only the slot holding this item is refreshed, which avoids a full rebuild; an item that
    // isn't equipped changes nothing.
    const int slot = GetCurrentEquippedSlotIndex(item);
    if (slot < 0) return;
    equippedSlots_.Show(slot, ResolveCardStatsPrefab(), item, IsEternalWaveActive());
}

// ---- equip and unequip ----

void SoulArmoryManagerBody::OnEquipButtonClicked() {
    EndLockSelectMode(false);
    // This copy keeps the card at hand after ClearSingleSelectionAndPreview sets the selection to
    // null.
    const ItemRef card = SelectedCard();
    if (!card) return;
    if (grid_.ShowingDeleted()) {
        RestoreDeletedCard(card);
        return;
    }
    if (IsEternalWaveActive()) {
        if (card->IsArtifact())
            NavigateToArtifactPanelFromInventoryUse();
        else
            TryApplyEternalInventoryItem(card, true);
        return;
    }
    const int slot = GetSlotIndexFromItem(card.get());
    if (slot < 0 || card->IsArtifact()) return;
    // The capacity is a count and Current() an index, so index 2 needs 3 loadouts before Saved()
    // may be read at it.
    EnsureLoadoutCapacity(loadouts_.Current() + 1);
    // The old card has to leave through UnequipCard, which removes its stats; EquipCard only adds
    // the new card's.
    if (loadouts_.Saved()[static_cast<size_t>(loadouts_.Current())][static_cast<size_t>(slot)]) UnequipCard(slot);
    EquipCard(card, slot);
    ClearSingleSelectionAndPreview();
    ArmoryButtons::Show(buttons_.Equip(), false);
    ArmoryButtons::Show(buttons_.Unequip(), false);
    // EquipCard and UnequipCard don't save, so the caller saves once, after a swap is complete.
    SaveAllCardLoadouts();
}

void SoulArmoryManagerBody::OnUnequipButtonClicked() {
    EndLockSelectMode(false);
    if (IsEternalWaveActive() || !SelectedCard()) return;
    const int slot = GetCurrentEquippedSlotIndex(SelectedCard());
    if (slot < 0) return;
    UnequipCard(slot);
    ClearSingleSelectionAndPreview();
    ArmoryButtons::Show(buttons_.Equip(), false);
    ArmoryButtons::Show(buttons_.Unequip(), false);
    SaveAllCardLoadouts();
}

void SoulArmoryManagerBody::EquipCard(const ItemRef& card, int slot) {
    if (!card || slot < 0 || slot > 2) return;
    EnsureLoadoutCapacity(loadouts_.Current() + 1);
    // The saved loadout and the worn list hold the same change and must be written together, here
    // and in UnequipCard.
    loadouts_.SetSlot(static_cast<size_t>(loadouts_.Current()), static_cast<size_t>(slot), card);
    loadouts_.SetWorn(static_cast<size_t>(slot), card);
    UpdateInventoryDisplay(false);
    // False keeps the rebuild from applying the stats of all worn cards again; only the new card's
    // are added, on the next line.
    RebuildEquippedSlots(false);
    ApplyStatsToSystems(card);
    if (CardHooks::notifyCardEquipped) CardHooks::notifyCardEquipped(slot);
}

void SoulArmoryManagerBody::UnequipCard(int slot) {
    // A current loadout that doesn't exist yet has nothing to remove, so this returns instead of
    // growing the list as EquipCard does.
    if (slot < 0 || slot > 2 || loadouts_.Current() >= static_cast<int>(loadouts_.Saved().size())) return;
    // The card is copied out before its slot is cleared, because its stats still have to be
    // removed.
    const ItemRef card = loadouts_.At(static_cast<size_t>(loadouts_.Current()))[static_cast<size_t>(slot)];
    if (!card) return;
    RemoveStatsFromSystems(card);
    loadouts_.SetSlot(static_cast<size_t>(loadouts_.Current()), static_cast<size_t>(slot), nullptr);
    loadouts_.SetWorn(static_cast<size_t>(slot), nullptr);
    UpdateInventoryDisplay(false);
    RebuildEquippedSlots(false);
}

// An artifact is used from the upgrade tab, where the offer panel flies out of the flask.
void SoulArmoryManagerBody::NavigateToArtifactPanelFromInventoryUse() {
    ClearSingleSelectionAndPreview();
    hooks_.OpenArtifactOfferFromUseTab();
}

void SoulArmoryManagerBody::ApplyEternalInventoryItem() {
    if (SelectedCard()) TryApplyEternalInventoryItem(SelectedCard(), true);
}
