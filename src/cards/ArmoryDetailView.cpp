/*
 * Runs the armory's detail view: a tap on a grid cell or a worn slot chooses a card, Show builds
 * its view and sets the buttons that suit it, and Close takes the view away. SetShown swaps the
 * view with the equipped row and remembers whether that row was visible until the view is hidden.
 * The chosen card, its view instance and the eternal template flag are shared between these calls,
 * and Close resets them together. Buttons, grid, Lvl Up screen and loadout are asked of the host
 * on each call.
 */
#include "cards/ArmoryDetailView.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/pools/PoolUtils.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryEquippedSlots.h"
#include "cards/ArmoryGrid.h"
#include "cards/ArmoryLvlUpScreen.h"
#include "cards/Card.h"
#include "cards/CardIdentity.h"
#include "cards/CardViewTemplates.h"
#include "cards/DeletedCardHistory.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManager.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"

void ArmoryDetailView::SetView(engine::GameObject* view, engine::RectTransform* container) {
    view_ = view;
    container_ = container;
}

// Unlike the activeSelf test in SetShown, this is also false while a parent of the view is hidden.
bool ArmoryDetailView::Visible() const { return view_ && view_->activeInHierarchy(); }

void ArmoryDetailView::SetInstance(engine::GameObject* instance) { instance_ = instance; }

void ArmoryDetailView::ClearInstance() {
    // Show makes its views either from a pool or as plain copies, so the release has to handle
    // both.
    if (instance_) PoolUtils::DespawnOrDestroy(instance_.get());
    instance_ = nullptr;
}

engine::GameObject* ArmoryDetailView::ShownCardView() const {
    // Reads the container rather than instance_, so it answers for whichever view stands first
    // there, even one that Show did not make.
    if (!container_ || container_->transform().childCount() == 0) return nullptr;
    return container_->transform().GetChild(0)->gameObject();
}

void ArmoryDetailView::SetEquippedRoot(engine::GameObject* root) { equippedRoot_ = root; }

void ArmoryDetailView::FindEquippedRoot(const ArmoryEquippedSlots& slots) {
    if (equippedRoot_) return;
    // The equipped row is taken to be the parent of the first slot holder that has one. Failing
    // that, a sibling of the detail view is accepted under either spelling of the name.
    for (int i = 0; i < slots.HolderCount(); ++i)
        if (engine::RectTransform* slot = slots.Holder(i))
            if (engine::Transform* parent = slot->transform().parent()) {
                equippedRoot_ = parent->gameObject();
                break;
            }
    if (!equippedRoot_ && view_)
        if (engine::Transform* parent = view_->transform().parent())
            for (int i = 0; i < parent->childCount(); ++i) {
                engine::GameObject* g = parent->GetChild(i)->gameObject();
                if (g->name() == "EquipedView" || g->name() == "EquippedView") {
                    equippedRoot_ = g;
                    break;
                }
            }
}

Card* ArmoryDetailView::ShownCard() const {
    engine::GameObject* view = ShownCardView();
    return view ? view->GetComponent<Card>() : nullptr;
}

// ---- on the screen ----

void ArmoryDetailView::ChooseCell(Host& host, InventoryCardUI* cell) {
    ArmoryGrid& grid = host.Grid();
    // A second tap on the chosen cell clears the choice.
    if (cell == grid.SingleSelected()) {
        ClearChoice(host);
        return;
    }
    // The old cell is unmarked before the grid's reference moves on, since afterwards nothing here
    // leads back to it.
    if (grid.SingleSelected()) grid.SingleSelected()->SetSingleSelected(false);
    grid.SetSingleSelected(cell);
    cell->SetSingleSelected(true);
    Show(host, cell->itemData, !grid.ShowingDeleted());
}

namespace {

// The card a worn slot shows: its view's own, else the loadout's.
ArmoryDetailView::ItemRef DisplayedEquippedItem(const ArmoryDetailView::Host& host, int slot) {
    if (slot < 0 || slot >= 3) return nullptr;
    if (Card* card = host.EquippedSlots().CardView(slot))
        if (card->boundItem) return card->boundItem;
    return host.WornCards()[static_cast<size_t>(slot)];
}

}  // namespace

void ArmoryDetailView::ChooseSlot(Host& host, int slot) {
    if (slot < 0 || slot > 2) return;
    // Read first, so the card is the one shown at the moment of the tap, whatever the calls below
    // change. An empty slot gives null, and the tap then only clears the choice.
    const ItemRef card = DisplayedEquippedItem(host, slot);
    host.EndMultiSelectMode();
    if (Visible() && card) {
        // Compared as cards rather than by pointer, so another object standing for the same card
        // also counts as a second tap and closes the view.
        if (IsSameCard(card.get(), selected_.get())) {
            ClearChoice(host);
            return;
        }
        ClearChoice(host);
        Show(host, card, false);
        return;
    }
    ClearChoice(host);
    if (card) Show(host, card, false);
}

void ArmoryDetailView::Show(Host& host, const ItemRef& item, bool useEternalTemplate) {
    if (!item) return;
    // A comparison belongs to the card it was opened for. Showing the same object again does not
    // close it here.
    if (selected_ && selected_.get() != item.get()) host.CloseCompareView();
    // The Lvl Up mode is left before anything is built, because the button states set below are
    // those of the plain detail view.
    if (host.LvlUp().InUpgradeMode()) host.OnAbortUpgradeClicked();
    SetShown(host, true);
    ClearInstance();
    const bool eternal = SoulArmoryManager::IsEternalWaveActive();
    // True only when the caller asked for the eternal template and the wave is active; a worn slot
    // passes false, so its view leaves this unset even during the wave.
    usesEternalTemplate_ = useEternalTemplate && eternal;
    const CardViewTemplates& templates = host.Templates();
    engine::GameObject* prefab = templates.ForView(item.get(), useEternalTemplate, eternal);
    // Hiding the view again also brings back the equipped row that SetShown put away a few steps
    // earlier.
    if (!prefab || !container_) {
        usesEternalTemplate_ = false;
        SetShown(host, false);
        return;
    }
    // Views come from the template's pool unless the template must always be copied.
    engine::GameObject* copy = templates.ShouldForceInstantiate(prefab)
                                   ? engine::Instantiate(prefab, &container_->transform(), false)
                                   : PoolUtils::SpawnUI(prefab, &container_->transform(), false);
    if (copy) copy->SetActive(true);
    Card* view = copy ? copy->GetComponent<Card>() : nullptr;
    if (!view) {
        // A copy without a Card is released at once and never reaches instance_, so ClearInstance
        // will not release it a second time.
        if (copy) PoolUtils::DespawnOrDestroy(copy);
        usesEternalTemplate_ = false;
        SetShown(host, false);
        return;
    }
    instance_ = copy;
    // An artifact shown in an artifact or eternal frame, and any card in the flask's eternal
    // frame, stands at scale 1, turned about the vertical axis when its face is drawn turned.
    const bool fallbackFrame = templates.IsFallbackEternalPreview(prefab);
    if ((item->IsArtifact() && templates.IsArtifactPreview(prefab)) || fallbackFrame) {
        copy->transform().SetLocalScale({1, 1, 1});
        // The "or" is evaluated before the choice: a fallback frame is turned 180 degrees whatever
        // UsesPreRotatedFrontFace says. An artifact frame without a turned face is set to 0
        // outright, not left at the angles it came with.
        copy->transform().SetLocalEulerAngles(
            view->UsesPreRotatedFrontFace() || fallbackFrame ? engine::Vector3{0, 180, 0} : engine::Vector3{0, 0, 0});
    }
    view->SetStatsFromItem(item);
    // Assigned in both cases rather than only switched on, since a view from the pool can carry
    // the value of its last use.
    view->suppressSoulPowerDisplay = eternal;
    view->ShowCardImmediately();
    host.ClearNewCardState(item);
    selected_ = item;

    const ArmoryButtons& buttons = host.Buttons();
    engine::Label* cost = host.LvlUp().CostText();
    // Both tests are needed: a worn card tapped while the deleted list is open is not in the
    // history and takes the normal path below. A deleted card returns early, as the loadout rules
    // do not apply to it, and its equip button serves as "Restore".
    if (host.Grid().ShowingDeleted() && host.DeletedCards().Find(item)) {
        ArmoryButtons::Show(buttons.Equip(), true);
        if (buttons.Equip()) buttons.Equip()->interactable = true;
        ArmoryButtons::SetLabel(buttons.Equip().get(), "Restore");
        ArmoryButtons::Show(buttons.Unequip(), false);
        ArmoryButtons::Show(buttons.Extract(), false);
        ArmoryButtons::Show(buttons.ClosePreview(), true);
        ArmoryButtons::Show(buttons.ExtractAll(), true);
        ArmoryButtons::Show(buttons.Upgrade(), false);
        ArmoryButtons::Show(buttons.LvlUp(), false);
        ArmoryButtons::Show(buttons.Abort(), false);
        if (cost) cost->gameObject()->SetActive(false);
        ArmoryButtons::Show(buttons.Compare(), false);
        host.CloseCompareView();
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
        return;
    }
    // Also undoes the "Restore" text left by a deleted card shown before this one.
    buttons.RestoreEquipLabel(eternal);
    const bool inLoadout = host.IsItemEquippedInAnyLoadout(item);
    const bool equippedHere = host.GetCurrentEquippedSlotIndex(item) >= 0;
    // Everything starts hidden and each case switches on what it allows. In the eternal wave a
    // card in any loadout gets none of these four buttons; outside it, an artifact gets none
    // either. A locked card that is not worn still shows extract, but disabled.
    bool equip = false, unequip = false, extract = false, extractEnabled = false, upgrade = false;
    if (eternal) {
        if (!inLoadout) {
            equip = host.CanApplyEternalInventoryItem(item, true);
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
    ArmoryButtons::Show(buttons.Upgrade(), upgrade);
    ArmoryButtons::Show(buttons.LvlUp(), false);
    ArmoryButtons::Show(buttons.Abort(), false);
    if (cost) cost->gameObject()->SetActive(false);
    ArmoryButtons::Show(buttons.Equip(), equip);
    ArmoryButtons::Show(buttons.Unequip(), unequip);
    ArmoryButtons::Show(buttons.Extract(), extract);
    if (buttons.Extract()) buttons.Extract()->interactable = extractEnabled;
    ArmoryButtons::Show(buttons.ClosePreview(), true);
    ArmoryButtons::Show(buttons.ExtractAll(), true);
    host.RefreshCompareButtonState(item);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
}

void ArmoryDetailView::SetShown(Host& host, bool shown) {
    if (!view_) return;
    engine::GameObject* view = view_.get();
    if (shown) {
        // The row's state is read before the row is hidden; in the other order it would be
        // remembered as hidden and would not come back.
        if (equippedRoot_) equippedRowShown_.Remember({equippedRoot_->activeSelf()});
        if (equippedRoot_) equippedRoot_->SetActive(false);
        // Going from one card to the next keeps the view as it is, so the fade plays only when the
        // view opens.
        if (view->activeSelf()) return;
        view->SetActive(true);
        auto* group = view->GetComponent<engine::PanelGroup>();
        if (!group) group = view->AddComponent<engine::PanelGroup>();
        // A fade still running would fight the new one over the same alpha.
        engine::Tween::Kill(group);
        group->alpha = 0;
        // Taps are blocked until the fade completes, so a half-visible view cannot be used.
        group->interactable = false;
        group->blocksRaycasts = false;
        // A negative duration counts as 0.
        engine::Tweens::Fade(*group, 1.0f, std::max(0.0f, host.ScreenTuning().cardViewFadeInDuration))
            .SetEase(engine::Ease::OutQuad)
            .OnComplete([group] {
                group->interactable = true;
                group->blocksRaycasts = true;
            });
        return;
    }
    // Killing a fade midway can leave the view half transparent with taps blocked, so its finished
    // state is set by hand before hiding.
    if (auto* group = view->GetComponent<engine::PanelGroup>()) {
        engine::Tween::Kill(group);
        group->alpha = 1;
        group->interactable = true;
        group->blocksRaycasts = true;
    }
    view->SetActive(false);
    host.CloseCompareView();
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.ClosePreview(), false);
    // Hidden after the compare view closes, because that closing can show the button again.
    ArmoryButtons::Show(buttons.Compare(), false);
    // Taking the state empties the memory, so hiding twice does not change the row a second time.
    const auto wasShown = equippedRowShown_.Take();
    if (equippedRoot_ && wasShown) equippedRoot_->SetActive((*wasShown)[0]);
}

// The equip, unequip, extract, extract all and upgrade buttons are left as they stand: Show sets
// them for the next card, while OnCloseButton hides all of them but extract all.
void ArmoryDetailView::Close(Host& host) {
    SetShown(host, false);
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.Abort(), false);
    ArmoryButtons::Show(buttons.ClosePreview(), false);
    ArmoryButtons::Show(buttons.Compare(), false);
    usesEternalTemplate_ = false;
    host.Grid().ClearSingleSelected();
    selected_ = nullptr;
    ClearInstance();
}

void ArmoryDetailView::ClearChoice(Host& host) {
    host.Grid().ClearSingleSelected();
    Close(host);
}

void ArmoryDetailView::OnCloseButton(Host& host) {
    // The tap is ignored in the Lvl Up mode, so the card being worked on stays chosen.
    if (host.LvlUp().InUpgradeMode()) return;
    Close(host);
    const ArmoryButtons& buttons = host.Buttons();
    ArmoryButtons::Show(buttons.Upgrade(), false);
    ArmoryButtons::Show(buttons.LvlUp(), false);
    if (engine::Label* cost = host.LvlUp().CostText()) cost->gameObject()->SetActive(false);
    ArmoryButtons::Show(buttons.Equip(), false);
    ArmoryButtons::Show(buttons.Unequip(), false);
    ArmoryButtons::Show(buttons.Extract(), false);
}
