// The equipped cards' stats: each card states its rows in the stat ledger (one source
// per card), guarded by one flag so no loadout goes in twice or comes out when it is
// not in; and the three equipped slot views.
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

void SoulArmoryManagerBody::StateArcherRows(const Item& c) {
    if (c.isSpellUnlockCard) return;
    switch (c.cardType) {
        case CardType::Bow:
            ArcherStats::ApplyBowCardStats(CardSource(&c), c.attack, c.critChance, c.critDamage, c.finalDamage,
                                           c.attackSpeed, c.accuracy, c.attackDamagePercent);
            break;
        case CardType::Armor:
        case CardType::Spell: ArcherStats::AddCardAccuracy(CardSource(&c), c.accuracy); break;
        default: break;
    }
}

void SoulArmoryManagerBody::ApplyStatsToSystems(const ItemRef& card, bool archerRows) {
    if (!card || card->isSpellUnlockCard) return;
    const Item& c = *card;
    if (archerRows) StateArcherRows(c);
    switch (c.cardType) {
        case CardType::Armor:
            CastleStats::ApplyArmorCardStats(CardSource(&c), c.flatHP, c.maxHPPercent, c.lifeRegenFlat,
                                             c.lifeRegenPercent, c.lifeOnHit, c.thornsDamagePercent, c.soulPowerChance);
            break;
        case CardType::Spell:
            if (CardHooks::applySpellCardStats) CardHooks::applySpellCardStats(c);
            break;
        default: break;
    }
    if (CardHooks::applyAffix)
        for (const AppliedLegendaryAffix& a : GetAppliedLegendaryAffixes(card.get()))
            CardHooks::applyAffix(CardSource(card.get()), a.prefix, a.value);
    RefreshEternalMythicDerivedBonuses();
}

void SoulArmoryManagerBody::RemoveStatsFromSystems(const ItemRef& card) {
    if (!card || card->isSpellUnlockCard) return;
    const Item& c = *card;
    switch (c.cardType) {
        case CardType::Bow:
            break;
        case CardType::Armor: CastleStats::RemoveArmorCardStats(CardSource(card.get())); break;
        case CardType::Spell:
            if (CardHooks::removeSpellCardStats) CardHooks::removeSpellCardStats(c);
            break;
        default: break;
    }
    ArcherStats::RemoveCardStats(CardSource(card.get()));
    if (CardHooks::removeAffix)
        for (const AppliedLegendaryAffix& a : GetAppliedLegendaryAffixes(card.get()))
            CardHooks::removeAffix(CardSource(card.get()), a.prefix, a.value);
    RefreshEternalMythicDerivedBonuses();
}

void SoulArmoryManagerBody::PushLoadout(bool apply) {
    for (const ItemRef& card : equippedItems) {
        if (!card) continue;
        if (apply)
            ApplyStatsToSystems(card);
        else
            RemoveStatsFromSystems(card);
    }
}

void SoulArmoryManagerBody::ApplyStatsForCurrentLoadoutOnce() {
    if (statsAppliedAfterLoad) return;
    statsAppliedAfterLoad = true;
    // The loadout is the cards' whole share: rows an earlier armory (a scene ago, another
    // slot) left go, the worn prefixes' rows with them.
    StatLedger::Game().ClearKind(SourceKind::SoulCards);
    StatLedger::Game().ClearFamily(SourceKind::LegendaryAffixes, CardFamily);
    PushLoadout(true);
}

void SoulArmoryManagerBody::RemoveCurrentLoadoutStatsIfApplied() {
    if (!statsAppliedAfterLoad) return;
    PushLoadout(false);
    statsAppliedAfterLoad = false;
}

void SoulArmoryManagerBody::ReapplyCardDerivedSpellStatsForCurrentLoadout() {
    if (!CardHooks::applySpellCardStats) return;
    for (const ItemRef& card : equippedItems)
        if (card && !card->isSpellUnlockCard) CardHooks::applySpellCardStats(*card);
    statsAppliedAfterLoad = true;
}

void SoulArmoryManagerBody::RefreshEternalMythicDerivedBonuses() {
    const bool eternal = IsEternalWaveActive();
    // Older saves' mythic amounts are cleaned before they count.
    if (eternal)
        for (const ItemRef& card : equippedItems)
            if (card) SanitizeLegacyEternalMythicData(*card);
    mythicBonuses_.Sum(equippedItems, eternal);
    ArcherStats::SetExternalMythicDamagePercent(mythicBonuses_.DamagePercent());
    CastleStats::SetExternalMythicMaxHealthPercent(mythicBonuses_.HealthPercent());
}

Rarity SoulArmoryManagerBody::GetEquippedViewRarity(const Item* card) {
    if (card && (card->isMythicEffectCard || card->HasAnyMythicBonuses())) return Rarity::Legendary;
    return CountActiveStatLines(card) > 1 ? Rarity::Epic : Rarity::Rare;
}

engine::GameObject* SoulArmoryManagerBody::ResolveCardStatsPrefab() const {
    if (IsEternalWaveActive() && eternalCardStatsPrefab) return eternalCardStatsPrefab.get();
    return cardStatsPrefab.get();
}

void SoulArmoryManagerBody::RebuildEquippedSlots(bool applyStats) {
    for (engine::Ref<engine::GameObject>& view : equippedCardInstances) {
        if (view) engine::Destroy(view.get());
        view = nullptr;
    }
    engine::GameObject* prefab = ResolveCardStatsPrefab();
    for (size_t i = 0; i < equippedItems.size(); ++i) {
        const ItemRef& card = equippedItems[i];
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
    for (const ItemRef& card : equippedItems)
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
