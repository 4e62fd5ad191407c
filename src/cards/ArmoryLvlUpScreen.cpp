// Card Lvl Up: the candidate pays its price in soul power and rises one level; an
// equipped candidate's stats change by the difference; the detail view refreshes. The
// mode shows the next level's card beside the cost line.
#include "cards/ArmoryLvlUpScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "app/ui/TooltipSystem.h"
#include "cards/ArmoryButtons.h"
#include "cards/Card.h"
#include "cards/CardHooks.h"
#include "cards/CardIdentity.h"
#include "cards/CardRecords.h"
#include "cards/CardViewTemplates.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryTuning.h"
#include "cards/UpgradeFxPacing.h"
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
using ItemRef = ArmoryLvlUpScreen::ItemRef;

void ArmoryLvlUpScreen::SetPreview(engine::GameObject* view, engine::RectTransform* container) {
    previewView_ = view;
    previewContainer_ = container;
}

void ArmoryLvlUpScreen::SetCostText(engine::Label* label) { costText_ = label; }

void ArmoryLvlUpScreen::SetShortText(engine::Label* label) { shortText_ = label; }

// Caps rarities ordered below Epic at MaxLowRarityUpgrades: a card with 49 upgrades can still
// rise, one with 50 cannot. Epic and the rarities above it are never maxed here.
bool ArmoryLvlUpScreen::IsMaxed(const Item& card) {
    return card.rarity < Rarity::Epic && card.upgradeCount() >= MaxLowRarityUpgrades;
}

// An unset hook counts as no intro. During the intro PerformLvlUp skips both the balance check and
// the payment.
bool ArmoryLvlUpScreen::IsIntroActive() {
    return CardHooks::isSoulEquipUpgradeIntroActive && CardHooks::isSoulEquipUpgradeIntroActive();
}

void ArmoryLvlUpScreen::HidePreviewView() const {
    if (previewView_) previewView_->SetActive(false);
}

void ArmoryLvlUpScreen::Enter(Host& host, const ItemRef& item) {
    if (!item) return;
    const ArmoryButtons& b = host.Buttons();
    // A button comes back just from the call that makes the cover, so its tap is bound once
    // however often the mode is entered. The cover must exist before UpdateCostText below, which
    // shows or hides it.
    if (engine::Button* tap = SetupDisabledOverlay(b.LvlUp().get())) host.BindOverlayTap(tap);
    inUpgradeMode_ = true;
    candidate_ = item;
    host.CloseCompareView();
    ArmoryButtons::Show(b.Compare(), false);
    // The stat the next level raises is fixed before the press, so the preview shows it.
    const std::vector<StatType> stats = item->GetAvailableStats();
    // A choice that is still among the card's stats is kept, so leaving and entering again does
    // not change it. The choice is written to the card itself, so the preview copy and
    // PerformLvlUp start from the same one.
    if (item->statToUpgradeNext == StatType::None ||
        std::find(stats.begin(), stats.end(), item->statToUpgradeNext) == stats.end())
        item->SelectNextStatToUpgrade();
    ArmoryButtons::Show(b.Upgrade(), false);
    ArmoryButtons::Show(b.LvlUp(), true);
    ArmoryButtons::Show(b.Abort(), true);
    ArmoryButtons::Show(b.ClosePreview(), false);
    if (costText_) costText_->gameObject()->SetActive(true);
    UpdateCostText(host);
    ArmoryButtons::Show(b.Equip(), false);
    ArmoryButtons::Show(b.Unequip(), false);
    ArmoryButtons::Show(b.Extract(), false);
    if (previewView_) previewView_->SetActive(true);
    ShowPreviewCard(host, item);
}

void ArmoryLvlUpScreen::Abort(Host& host) {
    // Outside the mode this leaves the buttons and views as they are, so a stray call does no harm
    // to the normal detail view.
    if (!inUpgradeMode_) return;
    const ArmoryButtons& b = host.Buttons();
    inUpgradeMode_ = false;
    candidate_ = nullptr;
    ArmoryButtons::Show(b.Upgrade(), true);
    ArmoryButtons::Show(b.LvlUp(), false);
    ArmoryButtons::Show(b.Abort(), false);
    ArmoryButtons::Show(b.ClosePreview(), false);
    if (costText_) costText_->gameObject()->SetActive(false);
    if (previewView_) previewView_->SetActive(false);
    if (previewInstance_) engine::Destroy(previewInstance_.get());
    previewInstance_ = nullptr;
    host.CloseCompareView();
    ArmoryButtons::Show(b.Compare(), false);
    // A card still selected is previewed again as an ordinary card; with none, the buttons that
    // act on a card are hidden.
    if (const ItemRef selected = host.SelectedCard()) {
        host.PreviewItem(selected, false);
    } else {
        ArmoryButtons::Show(b.Equip(), false);
        ArmoryButtons::Show(b.Unequip(), false);
        ArmoryButtons::Show(b.Extract(), false);
    }
    ArmoryButtons::Show(b.ExtractAll(), true);
}

void ArmoryLvlUpScreen::UpdateCostText(Host& host) {
    const ItemRef& card = candidate_;
    if (!card || !costText_) return;
    bool can = true;
    // The cap is tested before the intro, so a maxed card is refused even while upgrades are free.
    // PerformLvlUp tests in the same order.
    if (IsMaxed(*card)) {
        costText_->SetText("Cost: MAX LEVEL");
        costText_->color = engine::Color(1, 0.84f, 0, 1);
        can = false;
    } else if (IsIntroActive()) {
        costText_->SetText("Cost: FREE");
        costText_->color = engine::Color(0.35f, 0.85f, 0.35f, 1);
    } else {
        const BigDouble cost = CardRecords::CalculateUpgradeCost(card.get());
        // A total equal to the cost is enough: with a cost of 120, a total of 120 shows white and
        // 119 shows red.
        can = host.TotalSoulPower() >= cost;
        costText_->SetText("Cost: " + std::string(InventoryCardUI::SOUL_POWER_SPRITE) + " " +
                           NumberFormatter::FormatCurrency(cost));
        costText_->color = can ? engine::Color::White() : engine::Color(1, 0, 0, 1);
    }
    if (const auto& lvlUp = host.Buttons().LvlUp()) lvlUp->interactable = can;
    // The cover is up just while the button is refused, so a tap lands on the cover and can be
    // answered with the hint.
    if (disabledOverlay_) disabledOverlay_->SetActive(!can);
}

// Raises a separate Item by one level and leaves the base card's own level alone. A maxed card
// gives a plain copy, so its preview shows no further level.
Item ArmoryLvlUpScreen::CreateUpgradedItemCopy(const ItemRef& base) {
    Item copy = *base;
    if (!IsMaxed(*base)) copy.Upgrade(CardRecords::CalculateUpgradeCost(base.get()));
    return copy;
}

void ArmoryLvlUpScreen::ShowPreviewCard(Host& host, const ItemRef& base) {
    if (previewInstance_) engine::Destroy(previewInstance_.get());
    previewInstance_ = nullptr;
    if (!base) return;
    // Set before the view is built, so PreviewItem() gives the next level even when there is no
    // template or container to show it in.
    previewItem_ = std::make_shared<Item>(CreateUpgradedItemCopy(base));
    engine::GameObject* cardTemplate = host.Templates().Card();
    if (!cardTemplate || !previewContainer_) return;
    engine::GameObject* copy = engine::Instantiate(cardTemplate, &previewContainer_->transform(), false);
    copy->SetActive(true);
    Card* view = copy->GetComponent<Card>();
    // A template without a Card component cannot show an item, so its instance is removed and
    // previewInstance_ stays none.
    if (!view) {
        engine::Destroy(copy);
        return;
    }
    previewInstance_ = copy;
    view->SetStatsFromItem(previewItem_);
    view->suppressSoulPowerDisplay = true;
    view->ShowCardImmediately();
    view->SetUpgradePreviewDifferences(base.get(), previewItem_.get());
}

void ArmoryLvlUpScreen::ShowNotEnoughHint(const SoulArmoryTuning& tuning, engine::Button* lvlUpButton) {
    // A tuning text that is empty or only spaces, tabs and line breaks falls back to the default
    // text.
    const std::string text = tuning.notEnoughSoulPowerTooltipText.find_first_not_of(" \t\r\n") == std::string::npos
                                 ? std::string(SoulArmoryTuning::DefaultNotEnoughSoulPowerTooltip)
                                 : tuning.notEnoughSoulPowerTooltipText;
    if (TooltipSystem* tips = TooltipSystem::Instance; tips && lvlUpButton) {
        tips->Show(text, &lvlUpButton->transform());
        return;
    }
    if (!shortText_) return;
    engine::Label* label = shortText_.get();
    // The fade of an earlier tap is stopped first; otherwise its end would hide the line while the
    // new message is showing.
    engine::Tween::Kill(label);
    // Starts from the place SetupDisabledOverlay recorded, and the colour set below brings back
    // the alpha that the last fade took away.
    if (auto* r = label->rectTransform()) r->anchoredPosition = shortTextStart_;
    label->color = engine::Color(1, 0, 0, 1);
    label->SetText("Not enough Soul Power!");
    label->gameObject()->SetActive(true);
    // The line stays for 0.75 seconds and fades for 1, so it is hidden 1.75 seconds after the tap.
    engine::Tweens::Fade(*label, 0.0f, 1.0f)
        .SetDelay(0.75f)
        .OnComplete([label] { label->gameObject()->SetActive(false); });
}

// A refused Lvl Up button still answers a tap: a clear cover over it says why.
engine::Button* ArmoryLvlUpScreen::SetupDisabledOverlay(engine::Button* lvlUpButton) {
    if (shortText_)
        if (auto* r = shortText_->rectTransform()) shortTextStart_ = r->anchoredPosition;
    // None means there is nothing new to bind: either no button was given or the cover is already
    // there.
    if (!lvlUpButton || disabledOverlay_) return nullptr;
    auto* cover = engine::UiFactory::CreateImage("LvlUpDisabledOverlay", &lvlUpButton->transform(), engine::Color(1, 1, 1, 0));
    engine::RectTransform::Of(cover->gameObject())->StretchToParent();
    // The image is fully transparent but still catches taps, which keeps them from the refused
    // button beneath it.
    cover->raycastTarget = true;
    auto* tap = cover->gameObject()->AddComponent<engine::Button>();
    tap->transition = engine::SelectableTransition::None;
    disabledOverlay_ = cover->gameObject();
    disabledOverlay_->SetActive(false);
    return tap;
}

// Plays at full scale, where PerformLvlUp uses the scale its pacing gives.
void ArmoryLvlUpScreen::PlayReleaseCue() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayUpgradeCardSound(1.0f);
}

void ArmoryLvlUpScreen::PerformLvlUp(Host& host) {
    // A shared pointer of its own keeps the card alive and the same through the host calls below,
    // even if one of them changes candidate_.
    const ItemRef card = candidate_;
    if (!card) {
        Abort(host);
        return;
    }
    if (IsMaxed(*card)) {
        UpdateCostText(host);
        return;
    }
    // Taken before the upgrade, since the cost is worked out from the card as it stands. It is
    // passed to Upgrade even in the intro, when nothing is paid.
    const BigDouble price = CardRecords::CalculateUpgradeCost(card.get());
    if (!IsIntroActive()) {
        if (host.TotalSoulPower() < price) {
            UpdateCostText(host);
            ShowNotEnoughHint(host.ScreenTuning(), host.Buttons().LvlUp().get());
            return;
        }
        // With a total of 500 and a price of 120 the host is handed 380.
        host.UpdateSoulPowerText(host.TotalSoulPower() - price);
    }
    const bool equipped = host.GetCurrentEquippedSlotIndex(card) >= 0;
    // The old stats must come off before the upgrade and the new ones go on after it. A stat
    // rising from 10 to 12 is taken off as 10 and added as 12, a net gain of 2; removing it after
    // the upgrade would take off the wrong amount.
    if (equipped) host.RemoveStatsFromSystems(card);
    card->Upgrade(price);
    if (CardHooks::notifyCardUpgradeApplied) CardHooks::notifyCardUpgradeApplied();
    if (equipped) host.ApplyStatsToSystems(card, true);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayUpgradeCardSound(host.Fx().SoundScale());
    host.SaveAllCardLoadouts();
    // Cells are matched by card identity, not by pointer, and the first match ends the search.
    for (InventoryCardUI* cell : host.InventoryCells())
        if (cell && IsSameCard(cell->itemData.get(), card.get())) {
            cell->Setup(card, host.CellOwner());
            break;
        }
    host.UpdateEquippedSlotForItem(card);
    // The card has now risen, so the preview moves on as well: after a rise from level 5 to 6 it
    // shows 7.
    ShowPreviewCard(host, card);
    // Both the total and the next price may have changed, so the button may be refused from here
    // on.
    UpdateCostText(host);
    if (IsSameCard(host.SelectedCard().get(), card.get()) && host.IsCardViewVisible()) {
        host.StopFxRoutine();
        // While effects are suppressed the new level shows at once and the card is held back, so
        // that SetFxSuppressed can replay its flash on release.
        if (host.Fx().Suppressed()) {
            RefreshMainCardView(host, card);
            host.Fx().HoldBack(card);
        } else {
            host.StartFxRoutine(FlashThenRefresh(host, card, -1));
        }
    }
}

void ArmoryLvlUpScreen::RefreshMainCardView(Host& host, const ItemRef& card) {
    engine::GameObject* shown = host.PreviewCardInstance();
    if (!shown || !card) return;
    if (Card* view = shown->GetComponent<Card>()) {
        view->SetStatsFromItem(card);
        view->ShowCardImmediately();
    }
}

void ArmoryLvlUpScreen::SetPreviewFlashVisible(Host& host, bool visible) {
    if (Card* view = host.GetPreviewCardComponent()) view->SetUpgradeFlashVisible(visible);
}

void ArmoryLvlUpScreen::SetFxSuppressed(Host& host, bool suppressed) {
    UpgradeFxPacing& fx = host.Fx();
    // A false result ends the call, with neither the routine nor the flash touched.
    if (!fx.SetSuppressed(suppressed)) return;
    if (suppressed) {
        SetPreviewFlashVisible(host, true);
        return;
    }
    host.StopFxRoutine();
    const ItemRef card = fx.TakeHeldBack();
    const SoulArmoryTuning& tuning = host.ScreenTuning();
    // The replay needs the setting on, a held-back card, a visible view and that very card object
    // still selected; otherwise the flash is switched off. A negative delay becomes 0, while 0.3
    // stays 0.3.
    if (tuning.playPendingSuppressedUpgradeFxOnRelease && card && host.IsCardViewVisible() &&
        card == host.SelectedCard())
        host.StartFxRoutine(FlashThenRefresh(host, card, std::max(0.0f, tuning.releaseReplayFxDelay)));
    else
        SetPreviewFlashVisible(host, false);
}

// The card is taken by value so that the routine keeps it alive across the wait. The host is only
// referred to and must outlive the routine.
engine::Routine ArmoryLvlUpScreen::FlashThenRefresh(Host& host, ItemRef card, float waitOverride) {
    engine::GameObject* view = host.GetPreviewCardView();
    const float wait = host.Fx().BeginFlash(engine::Time::unscaledTime(), waitOverride, host.ScreenTuning());
    bool animated = false;
    if (view)
        for (engine::Animator* animator : view->GetComponentsInChildren<engine::Animator>(true)) {
            RestartFxOnAnimator(animator, host.ScreenTuning());
            animated = true;
        }
    if (view)
        if (Card* shown = view->GetComponent<Card>()) shown->PlayUpgradeFlash(animated ? wait : 0.0f);
    // A view with nothing to animate shows the new level at once.
    if (animated && wait > 0) co_await engine::WaitForSeconds{wait};
    // Comes after the wait, so the old level's figures stay on the card until the flash has run.
    RefreshMainCardView(host, card);
    host.Fx().Routine() = {};
}

void ArmoryLvlUpScreen::RestartFxOnAnimator(engine::Animator* animator, const SoulArmoryTuning& tuning) {
    if (!animator) return;
    const auto& controller = animator->controller();
    // The idle state is played only if the controller has it. Evaluating by zero time applies it
    // at once, so a flash begun during another starts from idle.
    if (!tuning.upgradeFxIdleStateName.empty() && controller && controller->FindState(tuning.upgradeFxIdleStateName)) {
        animator->Play(tuning.upgradeFxIdleStateName, 0);
        animator->Evaluate(0);
    }
    if (!tuning.upgradeFxTriggerName.empty()) {
        // Clears a trigger still pending from an earlier flash before setting it anew.
        animator->ResetTrigger(tuning.upgradeFxTriggerName);
        animator->SetTrigger(tuning.upgradeFxTriggerName);
    }
}
