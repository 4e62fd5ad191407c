// Extraction and the deleted-card history: extracted cards pay soul power (gold in the
// eternal slot), are remembered for the restore window, and come back for exactly what
// they paid.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/pools/PoolUtils.h"
#include "app/format/NumberFormatter.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ConfirmationPanel.h"
#include "app/ui/TooltipSystem.h"
#include "cards/ArmorySaveRecords.h"
#include "cards/CardHooks.h"
#include "cards/CardSaveKeys.h"
#include "cards/Card.h"
#include "cards/CardViewFx.h"
#include "cards/InventoryCardUI.h"
#include "cards/SoulArmoryManagerBody.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "eternal/PrestigeManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/WallClock.h"
#include "engine/ui/Button.h"
#include "cards/LegendaryCodexManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAffine.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {

using MyGame::text::IsBlank;

}  // namespace

// ---- the history ----

engine::TimeSpan SoulArmoryManagerBody::GetDeletedCardRestoreWindow() const {
    // A setting of 0 or less still gives a window of one day.
    return engine::TimeSpan::FromDays(std::max(1, Tuning().deletedCardRestoreDays));
}

// Empty outside the deleted view, for a card the history does not hold, and when no remaining time
// can be worked out. A card can reach "Expired" while it is on display, as entries are purged at
// certain calls and not by a clock.
std::string SoulArmoryManagerBody::GetDeletedCardRemainingTimeLabel(const ItemRef& card) const {
    if (!grid_.ShowingDeleted()) return "";
    const DeletedCardEntry* entry = history_.Find(card);
    engine::TimeSpan left;
    if (!entry || !DeletedCardHistory::TryGetRemainingTime(*entry, GetDeletedCardRestoreWindow(), left)) return "";
    if (left <= engine::TimeSpan::Zero) return "Expired";
    return DeletedCardHistory::FormatRemainingTime(left) + " left";
}

void SoulArmoryManagerBody::LoadDeletedCardHistory() {
    history_.Load();
    PurgeExpiredDeletedCards(true);
}

// Writes nothing during a slot transition; the change then stays in memory in history_.
void SoulArmoryManagerBody::SaveDeletedCardHistory() {
    if (IsLoadoutMutationBlockedBySlotTransition()) return;
    history_.Save();
}

// Returns whether entries were dropped, not whether the result was saved. Callers that save
// afterwards anyway pass false to avoid writing twice.
bool SoulArmoryManagerBody::PurgeExpiredDeletedCards(bool saveIfChanged) {
    const bool removed = history_.PurgeExpired(GetDeletedCardRestoreWindow());
    if (removed && saveIfChanged) SaveDeletedCardHistory();
    return removed;
}

// Stores the amounts that were really paid, since TryRefundDeletedCardReward later charges exactly
// these. With saveImmediately false the caller has to save, as ExtractAllCards does once after its
// loop.
void SoulArmoryManagerBody::RecordDeletedCard(const ItemRef& item, const BigDouble& soulPowerRefund,
                                          const BigDouble& goldRefund, bool eternalReward, bool saveImmediately) {
    if (!item) return;
    PurgeExpiredDeletedCards(false);
    history_.Record(*item, soulPowerRefund, goldRefund, eternalReward);
    if (saveImmediately) SaveDeletedCardHistory();
}

// Takes back what the extraction paid and returns whether the restore may go ahead. The currency
// follows the entry, not the slot being played now. An amount of zero or less costs nothing. With
// a refund of 500, a total of 800 drops to 300, while a total of 300 is left alone and the tooltip
// explains why.
bool SoulArmoryManagerBody::TryRefundDeletedCardReward(const DeletedCardEntry& entry) {
    if (entry.eternalReward) {
        const BigDouble amount = CardRecords::ParseBigDoubleOrZero(entry.goldRefund);
        if (amount <= BigDouble(0.0)) return true;
        if (GoldManager* gold = GoldManager::Instance)
            if (gold->SpendGold(amount)) return true;
        ShowRestoreBlockedTooltip(Tuning().deletedCardRestoreInsufficientGoldText);
        return false;
    }
    const BigDouble amount = CardRecords::ParseBigDoubleOrZero(entry.soulPowerRefund);
    if (amount <= BigDouble(0.0)) return true;
    if (soulPower_.Total() >= amount) {
        UpdateSoulPowerText(soulPower_.Total() - amount);
        return true;
    }
    ShowRestoreBlockedTooltip(Tuning().deletedCardRestoreInsufficientSoulPowerText);
    return false;
}

// The message hangs on the equip button, so without that button nothing is shown.
void SoulArmoryManagerBody::ShowRestoreBlockedTooltip(const std::string& message) {
    if (TooltipSystem* tips = TooltipSystem::Instance)
        if (buttons_.Equip()) tips->Show(message, &buttons_.Equip()->transform());
}

// Has three outcomes. An unaffordable refund returns false and leaves the entry for another try. A
// usable card is charged for, added to the inventory and removed from the history. An entry that
// is expired, has no card, or whose card is already owned is just removed, and the result is
// false.
bool SoulArmoryManagerBody::RestoreDeletedCard(const ItemRef& card) {
    const DeletedCardEntry* found = history_.Find(card);
    if (!found) return false;
    // Held by its own reference, so the card outlives the history entry erased further down.
    const ItemRef runtime = DeletedCardHistory::RuntimeItem(*found);
    const bool usable = !DeletedCardHistory::IsExpired(*found, GetDeletedCardRestoreWindow()) && runtime && !InventoryContainsItemByIdentity(runtime) &&
                        !IsItemEquippedInAnyLoadout(runtime);
    if (usable) {
        // Charging comes last among the checks, so nothing is taken for a card that could not be
        // added. It also comes before any change to the card or the inventory.
        if (!TryRefundDeletedCardReward(*found)) return false;
        runtime->isNewlyAcquired = false;
        runtime->newlyAcquiredOrder = 0;
        // ExtractInventoryCard reads this mark: extracting the card again gives no codex
        // experience and does not count as another extracted card, so a restore cannot be used to
        // repeat those gains.
        runtime->restoredFromDeletedHistory = true;
        CardRecords::EnsureItemIdAssigned(*runtime);
        inventory_.Add(runtime);
    }
    // Ends the life of the entry that found points to; nothing may read it after this.
    history_.Erase(found);
    SaveDeletedCardHistory();
    if (usable) {
        SaveAllCardLoadouts();
        ClearSingleSelectionAndPreview();
    }
    UpdateInventoryDisplay(false);
    return usable;
}

void SoulArmoryManagerBody::OnDeletedCardsButtonClicked() {
    EndLockSelectMode(false);
    // The view is switched before the refresh, because the list, the remaining-time labels and the
    // extract-all button depend on which view is on.
    grid_.SetShowingDeleted(!grid_.ShowingDeleted());
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
    UpdateInventoryDisplay(false);
    UpdateFilterButtonVisuals();
    UpdateDeletedCardsButtonState();
}

// ---- extraction ----

bool SoulArmoryManagerBody::IsItemProtectedFromExtraction(const ItemRef& card) const {
    if (!card) return false;
    return GetCurrentEquippedSlotIndex(card) >= 0 || IsItemEquippedInAnyLoadout(card);
}

// A card above level 1 pays its soulPower as it stands, without the prestige multiplier. Others
// pay base times multiplier: a base of 100 at 1.5 gives 150. A base of zero or less falls back to
// soulPower, and without a PrestigeManager the multiplier is 1.
BigDouble SoulArmoryManagerBody::GetFinalSoulPowerFromExtraction(const ItemRef& card) const {
    if (!card) return BigDouble(0.0);
    CardRecords::EnsureBaseSoulPowerInitialized(*card);
    if (card->cLvl > 1) return card->soulPower;
    const BigDouble base = card->baseSoulPower > BigDouble(0.0) ? card->baseSoulPower : card->soulPower;
    const double multiplier = PrestigeManager::Instance ? PrestigeManager::GetSoulPowerMultiplier() : 1.0;
    return base * BigDouble(multiplier);
}

int SoulArmoryManager::GetGoldMinutesForRarity(Rarity rarity) {
    // The flask's table is the designer's; the armory's own serves without a flask.
    if (CardHooks::goldMinutesForRarity) {
        const int minutes = CardHooks::goldMinutesForRarity(static_cast<int>(rarity));
        if (minutes >= 0) return minutes;
    }
    switch (rarity) {
        case Rarity::Common: return 30;
        case Rarity::Uncommon: return 60;
        case Rarity::Rare: return 120;
        case Rarity::Epic: return 240;
        case Rarity::Legendary: return 480;
    }
    return 30;
}

// The reward scales with current income: at 50 gold per minute a Rare card, worth 120 minutes in
// the table below the hook, brings 6000. Without a GoldManager it is zero, so the history records
// zero as well.
BigDouble SoulArmoryManagerBody::GetGoldRewardForRarity(Rarity rarity) const {
    GoldManager* gold = GoldManager::Instance;
    if (!gold) return BigDouble(0.0);
    return gold->GetGoldPerMinute() * BigDouble(static_cast<double>(GetGoldMinutesForRarity(rarity)));
}

// The single path by which a card is paid for, recorded and removed. With deferUI set it neither
// saves the history nor rebuilds the grid, and a caller working through many cards does both once
// at the end. Protected cards are left untouched.
void SoulArmoryManagerBody::ExtractInventoryCard(const ItemRef& card, bool deferUI) {
    if (!card || IsItemProtectedFromExtraction(card)) return;
    // The parameter may refer to a slot or list entry that the removals below clear, so the card
    // is held here until the method ends.
    const ItemRef keep = card;
    const bool eternal = IsEternalWaveActive();
    if (keep->rarity == Rarity::Legendary) StartRoutine(PlayLegendaryExtractFX());
    if (keep->rarity == Rarity::Legendary && !eternal && !keep->restoredFromDeletedHistory &&
        keep->legendaryPrefix != LegendaryPrefix::None)
        if (LegendaryCodexManager* codex = LegendaryCodexManager::Instance) codex->AddXp(keep->legendaryPrefix, 1);
    // One of the two stays zero, depending on the slot; both go into the history entry so that a
    // restore charges the matching currency.
    BigDouble soul(0.0), gold(0.0);
    if (eternal) {
        gold = GetGoldRewardForRarity(keep->rarity);
        if (GoldManager* g = GoldManager::Instance) g->AddImmediateGold(gold);
    } else {
        soul = GetFinalSoulPowerFromExtraction(keep);
        UpdateSoulPowerText(soulPower_.Total() + soul);
    }
    // Comes after the payment, so the recorded amounts are those just paid.
    RecordDeletedCard(keep, soul, gold, eternal, !deferUI);
    RemoveItemFromAllLoadouts(keep, true);
    RemoveItemFromInventoryByIdentity(keep);
    if (!keep->restoredFromDeletedHistory)
        if (CurrencyManager* currency = CurrencyManager::Instance) currency->CardExtracted();
    // Runs after the card has left the inventory, so the rebuild finds it gone. The check below is
    // still needed when deferUI skips the rebuild.
    if (!deferUI) UpdateInventoryDisplay(true);
    if (AreSameCard(keep, SelectedCard())) {
        CloseCardPreview();
        ArmoryButtons::Show(buttons_.Equip(), false);
        ArmoryButtons::Show(buttons_.Unequip(), false);
        ArmoryButtons::Show(buttons_.Extract(), false);
    }
    // Clearing the candidate tells RefreshLvlUpViewAfterExtractAll that the card being levelled no
    // longer exists.
    if (AreSameCard(keep, lvlUp_.Candidate())) lvlUp_.SetCandidate(nullptr);
}

void SoulArmoryManagerBody::ExtractEquippedCard(int slot) {
    if (slot < 0 || slot >= 3) return;
    ExtractInventoryCard(loadouts_.Worn()[static_cast<size_t>(slot)], false);
}

void SoulArmoryManagerBody::ExtractSelectedCard() {
    if (const ItemRef card = SelectedCard()) ExtractWithFX(card);
}

namespace {

// Puts a widget under its nearest canvas where it stands on screen, so it outlives the
// panel it was shown in.
void MoveUnderCanvasKeepingPlace(engine::GameObject* view) {
    auto* rect = engine::RectTransform::Of(view);
    engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    auto* canvasRect = canvas ? engine::RectTransform::Of(canvas->gameObject()) : nullptr;
    if (!canvasRect || canvasRect == rect) return;
    // Place, size, scale and rotation are all read before the widget changes parent, because
    // afterwards they would be measured against the canvas.
    const engine::Vector2 pivotOnCanvas = rect->ComputeCanvasMatrix().Apply({0, 0});
    engine::UiAffine toCanvasLocal;
    // A canvas matrix that cannot be inverted, such as one with zero scale, leaves the widget
    // where it is.
    if (!canvasRect->ComputeCanvasMatrix().Invert(toCanvasLocal)) return;
    const engine::Vector2 local = toCanvasLocal.Apply(pivotOnCanvas);
    const engine::Vector3 lossy = view->transform().lossyScale();
    const engine::Vector3 canvasLossy = canvas->transform().lossyScale();
    const float rotation = view->transform().rotationZ() - canvas->transform().rotationZ();
    const engine::Vector2 size = rect->rect().size();
    view->transform().SetParent(&canvas->transform(), false);
    // With both anchors on one point, sizeDelta is the real size. The position then counts from
    // the canvas centre: a local point of (300, 200) with the centre at (100, 50) becomes (200,
    // 150).
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->sizeDelta = size;
    rect->anchoredPosition = local - canvasRect->rect().center();
    // Local scale is the wanted screen scale divided by the canvas scale: 0.5 under a canvas of 2
    // becomes 0.25. A canvas scale of zero would divide by zero, so the widget's own value is
    // used.
    auto ratio = [](float a, float b) { return b != 0 ? a / b : a; };
    view->transform().SetLocalScale({ratio(lossy.x, canvasLossy.x), ratio(lossy.y, canvasLossy.y), 1});
    view->transform().SetLocalRotationZ(rotation);
    // The last sibling is drawn on top, so the card flies over the rest of the canvas.
    view->transform().SetAsLastSibling();
}

}  // namespace

// Sends the preview card off on its own and does the extraction at once, without waiting for the
// animation. It needs a preview view; without one it returns before extracting.
void SoulArmoryManagerBody::ExtractWithFX(const ItemRef& card) {
    engine::GameObject* view = GetPreviewCardView();
    if (!view || !card) return;
    MoveUnderCanvasKeepingPlace(view);
    // The confirm callback hides the card view before it gets here, so it is switched on again for
    // the flight.
    view->SetActive(true);
    for (engine::Animator* animator : view->GetComponentsInChildren<engine::Animator>(true)) {
        animator->ResetTrigger(CardViewFx::ExtractTrigger);
        animator->SetTrigger(CardViewFx::ExtractTrigger);
    }
    // The detail panel lets go of the view, which from here on belongs to the flight and then to
    // the pool.
    if (detail_.Instance() == view) detail_.SetInstance(nullptr);
    // Back to its pool once its flight is over (at once when it has no animator to fly with).
    const bool flies = view->GetComponentInChildren<engine::Animator>(true) != nullptr;
    PoolUtils::DespawnOrDestroy(view, flies ? CardViewFx::ExtractDuration : 0.0f);
    const int slot = GetCurrentEquippedSlotIndex(card);
    if (slot >= 0)
        ExtractEquippedCard(slot);
    else if (InventoryContainsItemByIdentity(card))
        ExtractInventoryCard(card, false);
    SaveAllCardLoadouts();
}

engine::Routine SoulArmoryManagerBody::PlayLegendaryExtractFX() {
    co_await engine::WaitForSeconds{Tuning().legendaryExtractEffectDelay};
    if (legendaryExtractEffect) {
        // Switching off and on gives an effect that is still active from an earlier extraction a
        // fresh start.
        legendaryExtractEffect->SetActive(false);
        legendaryExtractEffect->SetActive(true);
    }
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayLegendaryExtractSound();
}

// Returns a list of its own, so ExtractAllCards can walk it while each extraction removes a card
// from the inventory.
std::vector<ItemRef> SoulArmoryManagerBody::ExtractableCards() const {
    std::vector<ItemRef> out;
    for (const ItemRef& card : inventory_.Items())
        if (card && !card->isLocked && !IsItemProtectedFromExtraction(card)) out.push_back(card);
    return out;
}

void SoulArmoryManagerBody::OnExtractButtonClicked() {
    EndLockSelectMode(false);
    const ItemRef card = SelectedCard();
    if (!card) return;
    // A locked card explains itself with a tooltip, while a card in a loadout is passed over
    // silently.
    if (card->isLocked) {
        if (TooltipSystem* tips = TooltipSystem::Instance)
            if (buttons_.Extract()) tips->Show(Tuning().lockedExtractTooltipText, &buttons_.Extract()->transform());
        return;
    }
    if (IsItemProtectedFromExtraction(card) || !confirmationPanel) return;
    std::string message = "Extract '" + card->name + "'?\n\nYou will receive ";
    if (IsEternalWaveActive()) {
        message += "<b>" + std::string(GOLD_SPRITE) + " " + FormatGoldMinutes(GetGoldMinutesForRarity(card->rarity)) +
                   "</b>";
    } else {
        message += "<b>" + NumberFormatter::FormatCurrency(GetFinalSoulPowerFromExtraction(card)) + " " +
                   SOUL_POWER_SPRITE + "</b>";
        if (card->cLvl > 1) message += "\n\n";
        message += BuildLoadoutImpactMessageForItem(card);
    }
    // The card is not captured: ExtractSelectedCard reads the selection when the player confirms,
    // so the selection has to last until then.
    confirmationPanel->Show("Extraction", message, [this] {
        SetCardViewVisible(false);
        ExtractSelectedCard();
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayExtractionSound();
    }, nullptr);
}

void SoulArmoryManagerBody::OnExtractAllButtonClicked() {
    const std::vector<ItemRef> cards = ExtractableCards();
    if (cards.empty() || !confirmationPanel) return;
    std::string gain;
    if (IsEternalWaveActive()) {
        int minutes = 0;
        // Minutes are added up before formatting, so two Common and one Rare card at 30, 30 and
        // 120 show as "3h" when the format hook is not set.
        for (const ItemRef& c : cards) minutes += GetGoldMinutesForRarity(c->rarity);
        gain = "<b>" + std::string(GOLD_SPRITE) + " " + FormatGoldMinutes(minutes) + "</b>";
    } else {
        BigDouble total(0.0);
        for (const ItemRef& c : cards) total = total + GetFinalSoulPowerFromExtraction(c);
        gain = "<b>Gain " + NumberFormatter::FormatCurrency(total) + " " + SOUL_POWER_SPRITE + "</b>";
    }
    std::string message = "Extract " + std::to_string(cards.size()) + " cards?\n\n" + gain +
                          "\n\n(Locked and equipped cards stay)";
    if (!IsEternalWaveActive()) message += BuildLoadoutImpactMessageForItems(cards);
    // The cards are gathered again on confirmation, so one that was locked or equipped while the
    // panel was open is left out.
    confirmationPanel->Show("Extract All", message, [this] {
        ExtractAllCards();
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayExtractionSound();
        if (!IsEternalWaveActive() && lvlUp_.InUpgradeMode()) RefreshLvlUpViewAfterExtractAll();
    }, nullptr);
}

// Extracts everything first, then saves the history and the loadouts and rebuilds the grid once
// instead of once per card.
void SoulArmoryManagerBody::ExtractAllCards() {
    for (const ItemRef& card : ExtractableCards()) ExtractInventoryCard(card, true);
    if (history_.Dirty()) SaveDeletedCardHistory();
    SaveAllCardLoadouts();
    UpdateInventoryDisplay(true);
    // Needed although the rebuild does the same, because a deferred rebuild returns before it
    // reaches the button.
    UpdateExtractAllButtonState();
}

// Without a hook: 0 gives "0min", 45 gives "45min", 120 gives "2h" and 90 gives "1h 30min".
std::string SoulArmoryManagerBody::FormatGoldMinutes(int minutes) {
    if (CardHooks::formatGoldDuration) return CardHooks::formatGoldDuration(minutes);
    if (minutes < 1) return "0min";
    if (minutes < 60) return std::to_string(minutes) + "min";
    if (minutes % 60 == 0) return std::to_string(minutes / 60) + "h";
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "min";
}

// The card being levelled stayed (locked or in a loadout): it keeps the mode with a fresh
// view, preview and cost line.
void SoulArmoryManagerBody::RefreshLvlUpViewAfterExtractAll() {
    // ExtractInventoryCard clears the candidate when it extracts that very card; then there is
    // nothing left to level and the mode is left.
    if (!lvlUp_.Candidate()) {
        OnAbortUpgradeClicked();
        return;
    }
    ClearPreview();
    if (templates_.Card() && detail_.Container()) {
        engine::GameObject* copy = engine::Instantiate(templates_.Card(), &detail_.Container()->transform(), false);
        copy->SetActive(true);
        if (Card* view = copy->GetComponent<Card>()) {
            view->SetStatsFromItem(lvlUp_.Candidate());
            view->suppressSoulPowerDisplay = IsEternalWaveActive();
            view->ShowCardImmediately();
            detail_.SetInstance(copy);
        } else {
            // A template without a Card component cannot show anything, so its copy is removed and
            // not handed to the detail panel.
            engine::Destroy(copy);
        }
    }
    SelectCard(lvlUp_.Candidate());
    ShowUpgradePreviewCard(lvlUp_.Candidate());
    UpdateUpgradeCostText();
}
