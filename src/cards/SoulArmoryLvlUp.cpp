// Card Lvl Up: the candidate pays its price in soul power and rises one level; an
// equipped candidate's stats change by the difference; the detail view refreshes.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "cards/Card.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManager::ItemRef;

void SoulArmoryManager::OnUpgradeButtonClicked() {
    if (!currentlySelectedItemInInventory || IsEternalWaveActive()) return;
    CloseCompareView();
    isInUpgradeMode = true;
    upgradeCandidateItem = currentlySelectedItemInInventory;
    SetShown(compareButton, false);
    SetShown(upgradeButton, false);
    SetShown(closePreviewButton, false);
    SetShown(lvlUpButton, true);
    SetShown(abortButton, true);
    UpdateUpgradeCostText();
}

void SoulArmoryManager::OnAbortUpgradeClicked() {
    isInUpgradeMode = false;
    upgradeCandidateItem = nullptr;
    SetShown(lvlUpButton, false);
    SetShown(abortButton, false);
    if (upgradeCostText) upgradeCostText->gameObject()->SetActive(false);
    SetShown(upgradeButton, currentlySelectedItemInInventory != nullptr && !IsEternalWaveActive());
    SetShown(closePreviewButton, IsCardViewVisible());
    if (IsCardViewVisible()) RefreshCompareButtonState(currentlySelectedItemInInventory);
}

void SoulArmoryManager::UpdateUpgradeCostText() {
    if (!upgradeCostText) return;
    const ItemRef& card = upgradeCandidateItem;
    if (!isInUpgradeMode || !card) {
        upgradeCostText->gameObject()->SetActive(false);
        return;
    }
    const bool capped = card->rarity < Rarity::Epic && card->upgradeCount() > MaxLowRarityUpgrades - 1;
    upgradeCostText->SetText(capped ? "Max Lvl"
                                    : std::string(SOUL_POWER_SPRITE) + " " +
                                          NumberFormatter::FormatCurrency(CalculateUpgradeCost(card.get())));
    upgradeCostText->gameObject()->SetActive(true);
}

void SoulArmoryManager::OnLvlUpButtonClicked() { PerformLvlUp(); }

void SoulArmoryManager::PerformLvlUp() {
    const ItemRef card = upgradeCandidateItem;
    if (!card) {
        OnAbortUpgradeClicked();
        return;
    }
    if (card->rarity < Rarity::Epic && card->upgradeCount() > MaxLowRarityUpgrades - 1) {
        UpdateUpgradeCostText();
        return;
    }
    const BigDouble price = CalculateUpgradeCost(card.get());
    const bool free = hooks.isSoulEquipUpgradeIntroActive && hooks.isSoulEquipUpgradeIntroActive();
    if (!free) {
        if (totalSoulPower < price) {
            UpdateUpgradeCostText();
            return;
        }
        UpdateSoulPowerText(totalSoulPower - price);
    }
    const bool equipped = GetCurrentEquippedSlotIndex(card) >= 0;
    if (equipped) RemoveStatsFromSystems(card);
    card->Upgrade(price);
    if (equipped) ApplyStatsToSystems(card);
    if (hooks.notifySoulCardUpgradeApplied) hooks.notifySoulCardUpgradeApplied();
    if (DualVolumeControl::Instance)
        DualVolumeControl::Instance->PlayUpgradeCardSound(useContinuousUpgradeSoundScale ? continuousUpgradeSoundScale
                                                                                         : 1.0f);
    SaveAllCardLoadouts();
    for (InventoryCardUI* cell : allInventoryCards)
        if (cell && AreSameCard(cell->itemData, card)) {
            cell->Setup(card, this);
            break;
        }
    if (equipped) RebuildEquippedSlots(false);
    UpdateUpgradeCostText();
    if (AreSameCard(currentlySelectedItemInInventory, card) && IsCardViewVisible()) {
        StopRoutine(upgradeCardViewCoroutine);
        if (suppressCardViewUpgradeFx) {
            RefreshMainCardView(card);
            hasPendingSuppressedFxPlayback = true;
            pendingSuppressedFxItem = card;
        } else {
            upgradeCardViewCoroutine = StartRoutine(PlayCardViewUpgradeAnimationThenRefresh(card, -1));
        }
    }
}

void SoulArmoryManager::RefreshMainCardView(const ItemRef& card) {
    if (!previewCardInstance || !card) return;
    if (Card* view = previewCardInstance->GetComponent<Card>()) {
        view->SetStatsFromItem(card);
        view->ShowCardImmediately();
    }
}

void SoulArmoryManager::SetContinuousUpgradeSoundScale(float scale) {
    useContinuousUpgradeSoundScale = true;
    continuousUpgradeSoundScale = std::clamp(scale, 0.0f, 1.0f);
}

void SoulArmoryManager::ClearContinuousUpgradeSoundScale() {
    useContinuousUpgradeSoundScale = false;
    continuousUpgradeSoundScale = 1;
}

void SoulArmoryManager::SetPreviewUpgradeFlashVisible(bool visible) {
    if (previewCardInstance)
        if (Card* view = previewCardInstance->GetComponent<Card>()) view->SetUpgradeFlashVisible(visible);
}

void SoulArmoryManager::SetCardViewUpgradeFxSuppressed(bool suppressed) {
    if (suppressed == suppressCardViewUpgradeFx) return;
    suppressCardViewUpgradeFx = suppressed;
    if (suppressed) {
        SetPreviewUpgradeFlashVisible(true);
        return;
    }
    StopRoutine(upgradeCardViewCoroutine);
    const bool pending = hasPendingSuppressedFxPlayback;
    const ItemRef card = pendingSuppressedFxItem;
    hasPendingSuppressedFxPlayback = false;
    pendingSuppressedFxItem = nullptr;
    if (playPendingSuppressedUpgradeFxOnRelease && pending && card && IsCardViewVisible() &&
        card == currentlySelectedItemInInventory)
        upgradeCardViewCoroutine =
            StartRoutine(PlayCardViewUpgradeAnimationThenRefresh(card, std::max(0.0f, releaseReplayFxDelay)));
    else
        SetPreviewUpgradeFlashVisible(false);
}

engine::Routine SoulArmoryManager::PlayCardViewUpgradeAnimationThenRefresh(ItemRef card, float waitOverride) {
    const float now = engine::Time::unscaledTime();
    const bool rapid = rapidUpgradeFxWindow > 0 && now - lastUpgradeFxTimestamp <= rapidUpgradeFxWindow;
    lastUpgradeFxTimestamp = now;
    lastUpgradeFxWait = waitOverride >= 0 ? waitOverride : (rapid ? rapidUpgradeFxDelay : upgradeAnimationDelay);
    lastUpgradeFxWait = std::max(0.0f, lastUpgradeFxWait);
    if (previewCardInstance)
        if (Card* view = previewCardInstance->GetComponent<Card>()) view->PlayUpgradeFlash(lastUpgradeFxWait);
    if (lastUpgradeFxWait > 0) co_await engine::WaitForSeconds{lastUpgradeFxWait};
    RefreshMainCardView(card);
    upgradeCardViewCoroutine = {};
}
