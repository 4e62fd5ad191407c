/*
 * Pays out cards and removes them from the armory, one at a time or in bulk. The buttons build a
 * message from the same pay functions the extraction uses, and the confirmed prompt calls
 * ExtractSelected or ExtractAll. Both paths end in ExtractInventoryCard, which pays gold in the
 * eternal wave and soul power otherwise, records the card as deleted, and then takes it out of the
 * loadouts and the inventory. Bulk extraction defers the redraw and the history save until its
 * loop is done.
 */
#include "cards/CardExtraction.h"

#include "app/audio/DualVolumeControl.h"
#include "app/format/NumberFormatter.h"
#include "app/pools/PoolUtils.h"
#include "app/ui/TooltipSystem.h"
#include "cards/ArmoryButtons.h"
#include "cards/ArmoryDetailView.h"
#include "cards/ArmoryExtractionScreen.h"
#include "cards/ArmoryLvlUpScreen.h"
#include "cards/Card.h"
#include "cards/CardHooks.h"
#include "cards/CardIdentity.h"
#include "cards/CardLoadouts.h"
#include "cards/CardRecords.h"
#include "cards/CardViewFx.h"
#include "cards/CardViewTemplates.h"
#include "cards/DeletedCardHistory.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/LoadoutSwitching.h"
#include "cards/SoulArmoryManager.h"
#include "cards/SoulArmoryTuning.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAffine.h"
#include "eternal/PrestigeManager.h"

using engine::BigDouble;
using ItemRef = CardExtraction::ItemRef;

namespace {

bool EternalWave() { return SoulArmoryManager::IsEternalWaveActive(); }

// Puts a widget under its nearest canvas where it stands on screen, so it outlives the
// panel it was shown in.
void MoveUnderCanvasKeepingPlace(engine::GameObject* view) {
    auto* rect = engine::RectTransform::Of(view);
    engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    auto* canvasRect = canvas ? engine::RectTransform::Of(canvas->gameObject()) : nullptr;
    if (!canvasRect || canvasRect == rect) return;
    // Place, scale, rotation and size are all read before the reparenting, because afterwards they
    // would be worked out against the new parent.
    const engine::Vector2 pivotOnCanvas = rect->ComputeCanvasMatrix().Apply({0, 0});
    engine::UiAffine toCanvasLocal;
    if (!canvasRect->ComputeCanvasMatrix().Invert(toCanvasLocal)) return;
    const engine::Vector2 local = toCanvasLocal.Apply(pivotOnCanvas);
    const engine::Vector3 lossy = view->transform().lossyScale();
    const engine::Vector3 canvasLossy = canvas->transform().lossyScale();
    const float rotation = view->transform().rotationZ() - canvas->transform().rotationZ();
    const engine::Vector2 size = rect->rect().size();
    view->transform().SetParent(&canvas->transform(), false);
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    // With both anchors on one point the parent adds nothing to the size, so sizeDelta is the full
    // size even if the widget was stretched before.
    rect->sizeDelta = size;
    // The anchors sit at the canvas centre, while local is measured from the canvas's own origin.
    // With a centre at x 500 and a local x of 700, the anchored x is 200.
    rect->anchoredPosition = local - canvasRect->rect().center();
    auto ratio = [](float a, float b) { return b != 0 ? a / b : a; };
    // Dividing by the canvas scale keeps the size on screen: a widget at 0.5 under a canvas at
    // 0.25 gets a local scale of 2. A zero canvas scale leaves the widget's own value.
    view->transform().SetLocalScale({ratio(lossy.x, canvasLossy.x), ratio(lossy.y, canvasLossy.y), 1});
    view->transform().SetLocalRotationZ(rotation);
    view->transform().SetAsLastSibling();
}

}  // namespace

// ---- what a card pays ----

bool CardExtraction::IsProtected(const Host& host, const ItemRef& card) {
    if (!card) return false;
    return host.GetCurrentEquippedSlotIndex(card) >= 0 || host.IsItemEquippedInAnyLoadout(card);
}

// Above level 1 the stored soul power is paid as it stands. Otherwise the prestige multiplier
// applies to the base, or to the stored value when the base is not positive: a base of 100 at
// multiplier 1.5 pays 150. The prompts call this too, so the promised amount and the payment
// follow one rule.
BigDouble CardExtraction::FinalSoulPower(const ItemRef& card) {
    if (!card) return BigDouble(0.0);
    CardRecords::EnsureBaseSoulPowerInitialized(*card);
    if (card->cLvl > 1) return card->soulPower;
    const BigDouble base = card->baseSoulPower > BigDouble(0.0) ? card->baseSoulPower : card->soulPower;
    const double multiplier = PrestigeManager::Instance ? PrestigeManager::GetSoulPowerMultiplier() : 1.0;
    return base * BigDouble(multiplier);
}

int CardExtraction::GoldMinutesForRarity(Rarity rarity) {
    // The flask's table is the designer's; the armory's own serves without a flask.
    if (CardHooks::goldMinutesForRarity) {
        const int minutes = CardHooks::goldMinutesForRarity(static_cast<int>(rarity));
        // A negative answer means the hook has no value for this rarity, and the table below takes
        // over; zero is accepted as a real value.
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

BigDouble CardExtraction::GoldRewardForRarity(Rarity rarity) {
    GoldManager* gold = GoldManager::Instance;
    if (!gold) return BigDouble(0.0);
    // With the table's 120 minutes for a Rare card and 50 gold per minute, the reward is 6000.
    return gold->GetGoldPerMinute() * BigDouble(static_cast<double>(GoldMinutesForRarity(rarity)));
}

std::string CardExtraction::FormatGoldMinutes(int minutes) {
    // Without the hook, 45 gives "45min", 120 gives "2h" and 90 gives "1h 30min"; zero and
    // negative minutes give "0min".
    if (CardHooks::formatGoldDuration) return CardHooks::formatGoldDuration(minutes);
    if (minutes < 1) return "0min";
    if (minutes < 60) return std::to_string(minutes) + "min";
    if (minutes % 60 == 0) return std::to_string(minutes / 60) + "h";
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "min";
}

// The result is a list of its own, so ExtractAll can loop over it while each step removes cards
// from the inventory.
std::vector<ItemRef> CardExtraction::Extractable(const Host& host) {
    std::vector<ItemRef> out;
    for (const ItemRef& card : host.InventoryItems())
        if (card && !card->isLocked && !IsProtected(host, card)) out.push_back(card);
    return out;
}

// ---- extracting ----

void CardExtraction::ExtractInventoryCard(Host& host, const ItemRef& card, bool deferUI) {
    if (!card || IsProtected(host, card)) return;
    // The parameter is a reference that may point into a container the removals below change, so
    // this copy keeps the card alive and reachable to the end.
    const ItemRef keep = card;
    const bool eternal = EternalWave();
    if (keep->rarity == Rarity::Legendary) {
        const float delay = host.ArmoryTuning().legendaryExtractEffectDelay;
        host.StartArmoryRoutine(host.ExtractionScreen().PlayLegendaryBurst(delay));
    }
    // Codex experience is for a legendary card with a prefix outside the eternal wave. A card
    // restored from the history is left out, so restoring and extracting again does not earn it
    // twice.
    if (keep->rarity == Rarity::Legendary && !eternal && !keep->restoredFromDeletedHistory &&
        keep->legendaryPrefix != LegendaryPrefix::None)
        if (LegendaryCodexManager* codex = LegendaryCodexManager::Instance) codex->AddXp(keep->legendaryPrefix, 1);
    // Both start at zero because the history record takes both amounts, and just one of them is
    // filled in.
    BigDouble soul(0.0), gold(0.0);
    if (eternal) {
        gold = GoldRewardForRarity(keep->rarity);
        if (GoldManager* g = GoldManager::Instance) g->AddImmediateGold(gold);
    } else {
        soul = FinalSoulPower(keep);
        host.UpdateSoulPowerText(host.TotalSoulPower() + soul);
    }
    // Recorded with the amounts just paid, before the card leaves the loadouts and the inventory.
    host.RecordDeletedCard(keep, soul, gold, eternal, !deferUI);
    host.RemoveItemFromAllLoadouts(keep, true);
    host.RemoveItemFromInventoryByIdentity(keep);
    // A restored card is not counted again as an extraction.
    if (!keep->restoredFromDeletedHistory)
        if (CurrencyManager* currency = CurrencyManager::Instance) currency->CardExtracted();
    if (!deferUI) host.UpdateInventoryDisplay(true);
    if (IsSameCard(keep.get(), host.SelectedCard().get())) {
        host.CloseCardPreview();
        ArmoryButtons::Show(host.Buttons().Equip(), false);
        ArmoryButtons::Show(host.Buttons().Unequip(), false);
        ArmoryButtons::Show(host.Buttons().Extract(), false);
    }
    // Clearing the candidate is how the level-up view later learns that its card is gone;
    // RefreshLvlUpViewAfterExtractAll tests for it.
    if (IsSameCard(keep.get(), host.LvlUp().Candidate().get())) host.LvlUp().SetCandidate(nullptr);
}

void CardExtraction::ExtractSelected(Host& host) {
    if (const ItemRef card = host.SelectedCard()) ExtractWithFx(host, card);
}

// Completes in the frame it is called in; the view finishes its flight on the canvas.
void CardExtraction::ExtractWithFx(Host& host, const ItemRef& card) {
    engine::GameObject* view = host.GetPreviewCardView();
    // The preview view is required: without one the card is not extracted at all, rather than
    // extracted without the effect.
    if (!view || !card) return;
    MoveUnderCanvasKeepingPlace(view);
    view->SetActive(true);
    for (engine::Animator* animator : view->GetComponentsInChildren<engine::Animator>(true)) {
        animator->ResetTrigger(CardViewFx::ExtractTrigger);
        animator->SetTrigger(CardViewFx::ExtractTrigger);
    }
    // The detail view lets go of the widget before the extraction below can close the preview,
    // since the widget now belongs to its flight.
    if (host.Detail().Instance() == view) host.Detail().SetInstance(nullptr);
    // Back to its pool once its flight is over (at once when it has no animator to fly with).
    const bool flies = view->GetComponentInChildren<engine::Animator>(true) != nullptr;
    PoolUtils::DespawnOrDestroy(view, flies ? CardViewFx::ExtractDuration : 0.0f);
    const int slot = host.GetCurrentEquippedSlotIndex(card);
    if (slot >= 0) {
        if (slot < 3) ExtractInventoryCard(host, host.Loadouts().Worn()[static_cast<size_t>(slot)], false);
    } else if (host.InventoryContainsItemByIdentity(card)) {
        ExtractInventoryCard(host, card, false);
    }
    host.SaveAllCardLoadouts();
}

void CardExtraction::ExtractAll(Host& host) {
    // The true defers the interface work for each card; the grid is redrawn once below, however
    // many cards go.
    for (const ItemRef& card : Extractable(host)) ExtractInventoryCard(host, card, true);
    if (host.DeletedCards().Dirty()) host.SaveDeletedCardHistory();
    host.SaveAllCardLoadouts();
    host.UpdateInventoryDisplay(true);
    host.UpdateExtractAllButtonState();
}

// ---- the buttons ----

void CardExtraction::OnExtractButtonClicked(Host& host) {
    host.EndLockSelectMode(false);
    const ItemRef card = host.SelectedCard();
    if (!card) return;
    // The lock is tested before the protection, so a locked card gets its tooltip even when it is
    // also in a loadout, where an unlocked one just gets no prompt.
    if (card->isLocked) {
        if (TooltipSystem* tips = TooltipSystem::Instance)
            if (host.Buttons().Extract())
                tips->Show(host.ArmoryTuning().lockedExtractTooltipText, &host.Buttons().Extract()->transform());
        return;
    }
    if (IsProtected(host, card) || !host.ExtractionScreen().CanAsk()) return;
    std::string message = "Extract '" + card->name + "'?\n\nYou will receive ";
    if (EternalWave()) {
        message += "<b>" + std::string(GoldSprite) + " " + FormatGoldMinutes(GoldMinutesForRarity(card->rarity)) + "</b>";
    } else {
        message += "<b>" + NumberFormatter::FormatCurrency(FinalSoulPower(card)) + " " + SoulPowerSprite + "</b>";
        if (card->cLvl > 1) message += "\n\n";
        message += LoadoutSwitching::ImpactMessageForItem(host.Loadouts(), card);
    }
    // The callback holds host by reference, so host must still exist when the prompt runs it. It
    // also reads the selected card afresh instead of keeping the one named in the message.
    host.ExtractionScreen().Ask("Extraction", message, [&host] {
        host.SetCardViewVisible(false);
        ExtractSelected(host);
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayExtractionSound();
    });
}

void CardExtraction::OnExtractAllButtonClicked(Host& host) {
    const std::vector<ItemRef> cards = Extractable(host);
    if (cards.empty() || !host.ExtractionScreen().CanAsk()) return;
    std::string gain;
    if (EternalWave()) {
        int minutes = 0;
        // Minutes are added up before formatting, so two cards of 30 and one of 120 read as "3h".
        for (const ItemRef& c : cards) minutes += GoldMinutesForRarity(c->rarity);
        gain = "<b>" + std::string(GoldSprite) + " " + FormatGoldMinutes(minutes) + "</b>";
    } else {
        BigDouble total(0.0);
        for (const ItemRef& c : cards) total = total + FinalSoulPower(c);
        gain = "<b>Gain " + NumberFormatter::FormatCurrency(total) + " " + SoulPowerSprite + "</b>";
    }
    std::string message = "Extract " + std::to_string(cards.size()) + " cards?\n\n" + gain +
                          "\n\n(Locked and equipped cards stay)";
    if (!EternalWave()) message += LoadoutSwitching::ImpactMessageForItems(host.Loadouts(), cards);
    // ExtractAll gathers the cards again on confirmation, so the locks and loadouts of that moment
    // decide what goes, not the list counted for the message.
    host.ExtractionScreen().Ask("Extract All", message, [&host] {
        ExtractAll(host);
        if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayExtractionSound();
        if (!EternalWave() && host.LvlUp().InUpgradeMode()) RefreshLvlUpViewAfterExtractAll(host);
    });
}

// The card being levelled stayed (locked or in a loadout): it keeps the mode with a fresh
// view, preview and cost line.
void CardExtraction::RefreshLvlUpViewAfterExtractAll(Host& host) {
    // An empty candidate means the levelled card was extracted with the rest, so the mode is left
    // instead of refreshed.
    if (!host.LvlUp().Candidate()) {
        host.OnAbortUpgradeClicked();
        return;
    }
    host.ClearPreview();
    // Without a template or a container the new view is skipped, but the selection, preview and
    // cost below are still refreshed.
    if (host.Templates().Card() && host.Detail().Container()) {
        engine::GameObject* copy =
            engine::Instantiate(host.Templates().Card(), &host.Detail().Container()->transform(), false);
        copy->SetActive(true);
        if (Card* view = copy->GetComponent<Card>()) {
            // The stats and the display flag are set before the card is shown, so its face is
            // built from the candidate's values.
            view->SetStatsFromItem(host.LvlUp().Candidate());
            view->suppressSoulPowerDisplay = EternalWave();
            view->ShowCardImmediately();
            host.Detail().SetInstance(copy);
        } else {
            // A copy without a Card component cannot show the candidate, so it is destroyed
            // instead of being left in the container.
            engine::Destroy(copy);
        }
    }
    host.SelectCard(host.LvlUp().Candidate());
    host.ShowUpgradePreviewCard(host.LvlUp().Candidate());
    host.UpdateUpgradeCostText();
}
