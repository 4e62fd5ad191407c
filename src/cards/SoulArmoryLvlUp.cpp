// Card Lvl Up: the candidate pays its price in soul power and rises one level; an
// equipped candidate's stats change by the difference; the detail view refreshes. The
// mode shows the next level's card beside the cost line.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "app/ui/TooltipSystem.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/CardHooks.h"
#include "engine/anim/Animator.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {

// The cap applies to rarities below Epic; Epic and above return false at any count. The test is
// >=, so a card already past the cap counts as maxed too.
bool IsMaxed(const Item& card) {
    return card.rarity < Rarity::Epic && card.upgradeCount() >= SoulArmoryManagerBody::MaxLowRarityUpgrades;
}

}  // namespace

// The hook is optional. With none set the answer is false, and levels cost their normal price.
bool SoulArmoryManagerBody::IsSoulEquipUpgradeIntroActive() const {
    return CardHooks::isSoulEquipUpgradeIntroActive && CardHooks::isSoulEquipUpgradeIntroActive();
}

// Lock selection ends first, even when the press is then refused because an eternal wave is active
// or no card is selected.
void SoulArmoryManagerBody::OnUpgradeButtonClicked() {
    EndLockSelectMode(false);
    if (IsEternalWaveActive() || !currentlySelectedItemInInventory) return;
    EnterUpgradeMode(currentlySelectedItemInInventory);
}

void SoulArmoryManagerBody::EnterUpgradeMode(const ItemRef& item) {
    if (!item) return;
    SetupLvlUpDisabledOverlay();
    isInUpgradeMode = true;
    // The candidate must be set before UpdateUpgradeCostText runs below, because that method reads
    // it from the field and returns without writing anything when it is null.
    upgradeCandidateItem = item;
    CloseCompareView();
    ArmoryButtons::Show(buttons_.Compare(), false);
    // The stat the next level raises is fixed before the press, so the preview shows it.
    const std::vector<StatType> stats = item->GetAvailableStats();
    // The choice is made on the real card, not on the preview copy, so the copy and the later Lvl
    // Up start from the same stat. A stored stat that is no longer among the card's available ones
    // is replaced, just as None is.
    if (item->statToUpgradeNext == StatType::None ||
        std::find(stats.begin(), stats.end(), item->statToUpgradeNext) == stats.end())
        item->SelectNextStatToUpgrade();
    ArmoryButtons::Show(buttons_.Upgrade(), false);
    ArmoryButtons::Show(buttons_.LvlUp(), true);
    ArmoryButtons::Show(buttons_.Abort(), true);
    ArmoryButtons::Show(buttons_.ClosePreview(), false);
    if (upgradeCostText) upgradeCostText->gameObject()->SetActive(true);
    UpdateUpgradeCostText();
    ArmoryButtons::Show(buttons_.Equip(), false);
    ArmoryButtons::Show(buttons_.Unequip(), false);
    ArmoryButtons::Show(buttons_.Extract(), false);
    if (upgradePreviewView) upgradePreviewView->SetActive(true);
    ShowUpgradePreviewCard(item);
}

// PerformLvlUp also comes here when it finds no candidate. Outside the mode the call returns at
// once, so a second call changes nothing.
void SoulArmoryManagerBody::OnAbortUpgradeClicked() {
    if (!isInUpgradeMode) return;
    // The flag and the candidate are cleared before PreviewItem runs, so the normal detail view is
    // not rebuilt while the upgrade state still stands.
    isInUpgradeMode = false;
    upgradeCandidateItem = nullptr;
    ArmoryButtons::Show(buttons_.Upgrade(), true);
    ArmoryButtons::Show(buttons_.LvlUp(), false);
    ArmoryButtons::Show(buttons_.Abort(), false);
    ArmoryButtons::Show(buttons_.ClosePreview(), false);
    if (upgradeCostText) upgradeCostText->gameObject()->SetActive(false);
    if (upgradePreviewView) upgradePreviewView->SetActive(false);
    if (upgradePreviewCardInstance) engine::Destroy(upgradePreviewCardInstance.get());
    upgradePreviewCardInstance = nullptr;
    CloseCompareView();
    ArmoryButtons::Show(buttons_.Compare(), false);
    // PreviewItem restores the detail view of a card that is still selected. With no selection
    // these three buttons have no card to act on, so they are hidden.
    if (currentlySelectedItemInInventory) {
        PreviewItem(currentlySelectedItemInInventory, false);
    } else {
        ArmoryButtons::Show(buttons_.Equip(), false);
        ArmoryButtons::Show(buttons_.Unequip(), false);
        ArmoryButtons::Show(buttons_.Extract(), false);
    }
    ArmoryButtons::Show(buttons_.ExtractAll(), true);
}

// Writes the price and decides in the same pass whether the button can be pressed. The cap is
// tested first, so a maxed card reads MAX LEVEL even while the intro makes levels free.
void SoulArmoryManagerBody::UpdateUpgradeCostText() {
    const ItemRef& card = upgradeCandidateItem;
    if (!card || !upgradeCostText) return;
    bool can = true;
    if (IsMaxed(*card)) {
        upgradeCostText->SetText("Cost: MAX LEVEL");
        upgradeCostText->color = engine::Color(1, 0.84f, 0, 1);
        can = false;
    } else if (IsSoulEquipUpgradeIntroActive()) {
        upgradeCostText->SetText("Cost: FREE");
        upgradeCostText->color = engine::Color(0.35f, 0.85f, 0.35f, 1);
    } else {
        const BigDouble cost = CalculateUpgradeCost(card.get());
        // Exactly enough is enough: at a cost of 50, a total of 50 stays white and pressable,
        // while 49 turns red. PerformLvlUp refuses on total < price, which is the same boundary.
        can = soulPower_.Total() >= cost;
        upgradeCostText->SetText("Cost: " + std::string(SOUL_POWER_SPRITE) + " " + NumberFormatter::FormatCurrency(cost));
        upgradeCostText->color = can ? engine::Color::White() : engine::Color(1, 0, 0, 1);
    }
    if (buttons_.LvlUp()) buttons_.LvlUp()->interactable = can;
    // The cover is active exactly when the button is not interactable, so a refused tap lands on
    // the cover instead.
    if (lvlUpDisabledOverlay) lvlUpDisabledOverlay->SetActive(!can);
}

// Upgrades a copy by value, so neither the real card nor the soul power total changes. A maxed
// card comes back as an unchanged copy.
Item SoulArmoryManagerBody::CreateUpgradedItemCopy(const ItemRef& base) {
    Item copy = *base;
    if (!IsMaxed(*base)) copy.Upgrade(CalculateUpgradeCost(base.get()));
    return copy;
}

// The old view is destroyed first, so previews do not pile up in the container. A null base
// therefore just clears the preview.
void SoulArmoryManagerBody::ShowUpgradePreviewCard(const ItemRef& base) {
    if (upgradePreviewCardInstance) engine::Destroy(upgradePreviewCardInstance.get());
    upgradePreviewCardInstance = nullptr;
    if (!base) return;
    upgradePreviewItem = std::make_shared<Item>(CreateUpgradedItemCopy(base));
    if (!templates_.Card() || !upgradePreviewContainer) return;
    engine::GameObject* copy = engine::Instantiate(templates_.Card(), &upgradePreviewContainer->transform(), false);
    copy->SetActive(true);
    Card* view = copy->GetComponent<Card>();
    // A template without a Card component cannot show an item. The copy is destroyed before the
    // field is set, so the field stays null and does not point at a dead object.
    if (!view) {
        engine::Destroy(copy);
        return;
    }
    upgradePreviewCardInstance = copy;
    view->SetStatsFromItem(upgradePreviewItem);
    view->suppressSoulPowerDisplay = true;
    view->ShowCardImmediately();
    view->SetUpgradePreviewDifferences(base.get(), upgradePreviewItem.get());
}

void SoulArmoryManagerBody::ShowNotEnoughSoulPowerHint() {
    // The search finds nothing both in an empty text and in one made up of blanks, tabs or line
    // breaks, so either one falls back to the default wording.
    const std::string text = Tuning().notEnoughSoulPowerTooltipText.find_first_not_of(" \t\r\n") == std::string::npos
                                 ? std::string(SoulArmoryTuning::DefaultNotEnoughSoulPowerTooltip)
                                 : Tuning().notEnoughSoulPowerTooltipText;
    // The tooltip is preferred. The label below serves when there is no tooltip system or no
    // button to place the tooltip at.
    if (TooltipSystem* tips = TooltipSystem::Instance; tips && buttons_.LvlUp()) {
        tips->Show(text, &buttons_.LvlUp()->transform());
        return;
    }
    if (!notEnoughSoulPowerText) return;
    engine::Label* label = notEnoughSoulPowerText.get();
    // A second tap can come while the label is still fading. The old tween is ended and position,
    // colour and text are set afresh, so the new hint starts in full red at its resting place.
    engine::Tween::Kill(label);
    if (auto* r = label->rectTransform()) r->anchoredPosition = notEnoughSoulPowerTextStartPos;
    label->color = engine::Color(1, 0, 0, 1);
    label->SetText("Not enough Soul Power!");
    label->gameObject()->SetActive(true);
    // The delay keeps the text readable before it fades. The label is switched off at the end,
    // which is why each hint activates it again first.
    engine::Tweens::Fade(*label, 0.0f, 1.0f)
        .SetDelay(0.75f)
        .OnComplete([label] { label->gameObject()->SetActive(false); });
}

// Replaces the worn card's view with a new one. A card that is not worn gives slot -1 and nothing
// happens, so PerformLvlUp can call this without checking.
void SoulArmoryManagerBody::UpdateEquippedSlotForItem(const ItemRef& item) {
    const int slot = GetCurrentEquippedSlotIndex(item);
    if (slot < 0) return;
    const auto i = static_cast<size_t>(slot);
    // The old view goes before the prefab and the slot are checked. If either is missing, the slot
    // ends up empty instead of showing outdated stats.
    if (equippedCardInstances[i]) engine::Destroy(equippedCardInstances[i].get());
    equippedCardInstances[i] = nullptr;
    engine::GameObject* prefab = ResolveCardStatsPrefab();
    if (!prefab || i >= equippedCardSlots.size() || !equippedCardSlots[i]) return;
    engine::GameObject* copy = engine::Instantiate(prefab, &equippedCardSlots[i]->transform(), false);
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->SetActive(true);
    if (Card* view = copy->GetComponent<Card>()) {
        view->SetStatsFromItem(item);
        view->suppressSoulPowerDisplay = IsEternalWaveActive();
        // The rarity is overridden after the item's stats are set and before the card is shown, so
        // the view appears with the override in place.
        if (IsEternalWaveActive()) view->cardRarity = GetEquippedViewRarity(item.get());
        view->ShowCardImmediately();
    }
    equippedCardInstances[i] = copy;
}

void SoulArmoryManagerBody::OnLvlUpButtonClicked() { PerformLvlUp(); }

// A refused Lvl Up button still answers a tap: a clear cover over it says why.
void SoulArmoryManagerBody::SetupLvlUpDisabledOverlay() {
    // Remembers where the hint label rests, for ShowNotEnoughSoulPowerHint to put it back. This
    // stands before the early return, so it also runs on calls that find the cover already built.
    if (notEnoughSoulPowerText)
        if (auto* r = notEnoughSoulPowerText->rectTransform()) notEnoughSoulPowerTextStartPos = r->anchoredPosition;
    // The cover is built once. A second one would add another subscription, and EnterUpgradeMode
    // calls this on every entry.
    if (!buttons_.LvlUp() || lvlUpDisabledOverlay) return;
    // Alpha 0 keeps the image invisible, while raycastTarget lets it catch taps. As a stretched
    // child of the button it covers the button's whole area.
    auto* cover = engine::UiFactory::CreateImage("LvlUpDisabledOverlay", &buttons_.LvlUp()->transform(), engine::Color(1, 1, 1, 0));
    engine::RectTransform::Of(cover->gameObject())->StretchToParent();
    cover->raycastTarget = true;
    auto* tap = cover->gameObject()->AddComponent<engine::Button>();
    tap->transition = engine::SelectableTransition::None;
    buttonSubs_ += tap->onClick.Subscribe([this] { ShowNotEnoughSoulPowerHint(); });
    lvlUpDisabledOverlay = cover->gameObject();
    lvlUpDisabledOverlay->SetActive(false);
}

void SoulArmoryManagerBody::PlayContinuousUpgradeReleaseCue() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayUpgradeCardSound(1.0f);
}

void SoulArmoryManagerBody::PerformLvlUp() {
    // Holds its own reference, so all steps below work on the same card even if a call changes the
    // field.
    const ItemRef card = upgradeCandidateItem;
    if (!card) {
        OnAbortUpgradeClicked();
        return;
    }
    if (IsMaxed(*card)) {
        UpdateUpgradeCostText();
        return;
    }
    // Read before Upgrade raises the level, so the amount paid belongs to the level being bought.
    // During the intro nothing is deducted, but Upgrade still receives this price.
    const BigDouble price = CalculateUpgradeCost(card.get());
    if (!IsSoulEquipUpgradeIntroActive()) {
        if (soulPower_.Total() < price) {
            UpdateUpgradeCostText();
            ShowNotEnoughSoulPowerHint();
            return;
        }
        UpdateSoulPowerText(soulPower_.Total() - price);
    }
    const bool equipped = GetCurrentEquippedSlotIndex(card) >= 0;
    // The old stats must come off while the card still holds them. With attack going from 10 to
    // 12, 10 is removed and 12 added, a net gain of 2. Removing after Upgrade would take off 12
    // and add 12, and the gain would be lost.
    if (equipped) RemoveStatsFromSystems(card);
    card->Upgrade(price);
    if (CardHooks::notifyCardUpgradeApplied) CardHooks::notifyCardUpgradeApplied();
    if (equipped) ApplyStatsToSystems(card);
    if (DualVolumeControl::Instance)
        DualVolumeControl::Instance->PlayUpgradeCardSound(upgradeFx_.SoundScale());
    SaveAllCardLoadouts();
    for (InventoryCardUI* cell : grid_.Cells())
        if (cell && AreSameCard(cell->itemData, card)) {
            cell->Setup(card, this);
            break;
        }
    UpdateEquippedSlotForItem(card);
    // Preview and cost now describe the level after the one just gained. The mode stays open, so
    // the player can press again.
    ShowUpgradePreviewCard(card);
    UpdateUpgradeCostText();
    if (AreSameCard(currentlySelectedItemInInventory, card) && IsCardViewVisible()) {
        // A flash from an earlier press may still be waiting to refresh the view. It is stopped so
        // that two routines do not work on the same card view.
        StopRoutine(upgradeFx_.Routine());
        if (upgradeFx_.Suppressed()) {
            // While effects are suppressed the new stats appear at once, and the card is handed
            // over for a possible replay in SetCardViewUpgradeFxSuppressed.
            RefreshMainCardView(card);
            upgradeFx_.HoldBack(card);
        } else {
            upgradeFx_.Routine() = StartRoutine(PlayCardViewUpgradeAnimationThenRefresh(card, -1));
        }
    }
}

void SoulArmoryManagerBody::RefreshMainCardView(const ItemRef& card) {
    if (!previewCardInstance || !card) return;
    if (Card* view = previewCardInstance->GetComponent<Card>()) {
        view->SetStatsFromItem(card);
        view->ShowCardImmediately();
    }
}

void SoulArmoryManagerBody::SetContinuousUpgradeSoundScale(float scale) {
    upgradeFx_.SetSoundScale(scale);
}

void SoulArmoryManagerBody::ClearContinuousUpgradeSoundScale() {
    upgradeFx_.ClearSoundScale();
}

void SoulArmoryManagerBody::SetPreviewUpgradeFlashVisible(bool visible) {
    if (Card* view = GetPreviewCardComponent()) view->SetUpgradeFlashVisible(visible);
}

void SoulArmoryManagerBody::SetCardViewUpgradeFxSuppressed(bool suppressed) {
    if (!upgradeFx_.SetSuppressed(suppressed)) return;
    if (suppressed) {
        SetPreviewUpgradeFlashVisible(true);
        return;
    }
    StopRoutine(upgradeFx_.Routine());
    const ItemRef card = upgradeFx_.TakeHeldBack();
    // The replay needs the very object that is selected, not merely the same card by identity. The
    // delay is clamped at 0 because PerformLvlUp passes -1 when it has no wait of its own to ask
    // for; a tuning value of -0.2 thus becomes 0.
    if (Tuning().playPendingSuppressedUpgradeFxOnRelease && card && IsCardViewVisible() &&
        card == currentlySelectedItemInInventory)
        upgradeFx_.Routine() =
            StartRoutine(PlayCardViewUpgradeAnimationThenRefresh(card, std::max(0.0f, Tuning().releaseReplayFxDelay)));
    else
        SetPreviewUpgradeFlashVisible(false);
}

// The card is taken by value because the routine outlives the call that starts it. A reference
// parameter could dangle once the routine resumes after its wait.
engine::Routine SoulArmoryManagerBody::PlayCardViewUpgradeAnimationThenRefresh(ItemRef card, float waitOverride) {
    engine::GameObject* view = GetPreviewCardView();
    const float wait = upgradeFx_.BeginFlash(engine::Time::unscaledTime(), waitOverride, Tuning());
    bool animated = false;
    if (view)
        for (engine::Animator* animator : view->GetComponentsInChildren<engine::Animator>(true)) {
            RestartUpgradeFxOnAnimator(animator);
            animated = true;
        }
    if (view)
        if (Card* shown = view->GetComponent<Card>()) shown->PlayUpgradeFlash(animated ? wait : 0.0f);
    // A view with nothing to animate shows the new level at once.
    if (animated && wait > 0) co_await engine::WaitForSeconds{wait};
    // The new stats are drawn after the wait, so the previous level stays visible during the
    // flash. If a later press stops the routine before this point, that press draws the card
    // itself.
    RefreshMainCardView(card);
    // Cleared as the last step, so a later StopRoutine is not handed a routine that has already
    // finished.
    upgradeFx_.Routine() = {};
}

// Restarts the effect even when it is halfway through: first back to the idle state, then the
// trigger again. Either step is skipped when its name is empty in the tuning.
void SoulArmoryManagerBody::RestartUpgradeFxOnAnimator(engine::Animator* animator) const {
    if (!animator) return;
    const auto& controller = animator->controller();
    // The state is looked up first, so Play is not asked for a state the controller lacks.
    if (!Tuning().upgradeFxIdleStateName.empty() && controller && controller->FindState(Tuning().upgradeFxIdleStateName)) {
        animator->Play(Tuning().upgradeFxIdleStateName, 0);
        animator->Evaluate(0);
    }
    if (!Tuning().upgradeFxTriggerName.empty()) {
        // Clears a trigger still pending from an earlier press before setting it again.
        animator->ResetTrigger(Tuning().upgradeFxTriggerName);
        animator->SetTrigger(Tuning().upgradeFxTriggerName);
    }
}
