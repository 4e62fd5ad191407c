// The eternal mythic sums the worn cards add, the three equipped slot views, and the
// eternal starter's stats checked a frame after the load (the push is CardStatPush).
#include <algorithm>
#include <functional>
#include <string>

#include "cards/Card.h"
#include "cards/CardHooks.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/StatLedger.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

void SoulArmoryManagerBody::RefreshEternalMythicDerivedBonuses() {
    const bool eternal = IsEternalWaveActive();
    // Older saves' mythic amounts are cleaned before they count.
    if (eternal)
        for (const ItemRef& card : loadouts_.Worn())
            if (card) CardRecords::SanitizeLegacyEternalMythicData(*card);
    mythicBonuses_.Sum(loadouts_.Worn(), eternal);
    ArcherStats::SetExternalMythicDamagePercent(mythicBonuses_.DamagePercent());
    CastleStats::SetExternalMythicMaxHealthPercent(mythicBonuses_.HealthPercent());
}

engine::GameObject* SoulArmoryManagerBody::ResolveCardStatsPrefab() const {
    return templates_.ForSlots(IsEternalWaveActive());
}

void SoulArmoryManagerBody::RebuildEquippedSlots(bool applyStats) {
    for (engine::Ref<engine::GameObject>& view : equippedCardInstances) {
        if (view) engine::Destroy(view.get());
        view = nullptr;
    }
    engine::GameObject* prefab = ResolveCardStatsPrefab();
    for (size_t i = 0; i < loadouts_.Worn().size(); ++i) {
        const ItemRef& card = loadouts_.Worn()[i];
        if (!card) continue;
        // A screen with fewer holders skips the missing views.
        if (prefab && i < equippedCardSlots.size() && equippedCardSlots[i]) {
            engine::GameObject* copy = engine::Instantiate(prefab, &equippedCardSlots[i]->transform(), false);
            copy->transform().SetLocalPosition({0, 0, 0});
            copy->SetActive(true);
            if (Card* view = copy->GetComponent<Card>()) {
                view->SetStatsFromItem(card);
                view->suppressSoulPowerDisplay = IsEternalWaveActive();
                if (IsEternalWaveActive()) view->cardRarity = GetEquippedViewRarity(card.get());
                view->ShowCardImmediately();
            }
            equippedCardInstances[i] = copy;
        }
        if (applyStats) ApplyStatsToSystems(card);
    }
    if (IsCardViewVisible()) RefreshCompareButtonState(currentlySelectedItemInInventory);
}

engine::Routine SoulArmoryManagerBody::EnsureEternalStarterStatsAppliedNextFrame() {
    co_await engine::NextFrame{};
    if (!IsEternalWaveActive()) co_return;
    ItemRef bow;
    for (const ItemRef& card : loadouts_.Worn())
        if (card && card->cardType == CardType::Bow) {
            bow = card;
            break;
        }
    if (!bow || bow->attack <= 0) co_return;
    // The starter bow's rows are in: nothing was missed.
    if (StatLedger::Game().Value(Stat::AttackFlat, {SourceKind::SoulCards, CardSource(bow.get())}) > 0.0f) co_return;
    RemoveCurrentLoadoutStatsIfApplied();
    if (CardHooks::resetCardDerivedSpellStats) CardHooks::resetCardDerivedSpellStats();
    ApplyStatsForCurrentLoadoutOnce();
    RefreshEternalMythicDerivedBonuses();
}
