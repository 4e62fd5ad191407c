/*
 * Puts the worn cards' stats into the stat ledger, the castle and the spell hooks, and takes them
 * out again. Apply and Remove handle one card under a source made from its instance, so both must
 * get the same Item object. ApplyOnce and RemoveIfApplied walk the whole worn list and keep one
 * flag, which stops a second push. Both single-card calls end by having the host restate its
 * mythic sums.
 */
#include "cards/CardStatPush.h"

#include "cards/CardAffixes.h"
#include "cards/CardHooks.h"
#include "cards/CardLedgerSource.h"
#include "cards/SoulArmoryManager.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/StatLedger.h"

void CardStatPush::StateArcherRows(const Item& c) {
    // Spell unlock cards carry no worn stats; Apply and Remove pass them over as well.
    if (c.isSpellUnlockCard) return;
    switch (c.cardType) {
        case CardType::Bow:
            ArcherStats::ApplyBowCardStats(CardLedgerSource(&c), c.attack, c.critChance, c.critDamage, c.finalDamage,
                                           c.attackSpeed, c.accuracy, c.attackDamagePercent);
            break;
        case CardType::Armor:
        // Armour and spell cards give the archer accuracy alone; their other stats go in through
        // Apply.
        case CardType::Spell: ArcherStats::AddCardAccuracy(CardLedgerSource(&c), c.accuracy); break;
        default: break;
    }
}

void CardStatPush::Apply(Host& host, const ItemRef& card, bool archerRows) {
    if (!card || card->isSpellUnlockCard) return;
    const Item& c = *card;
    if (archerRows) StateArcherRows(c);
    switch (c.cardType) {
        case CardType::Armor:
            CastleStats::ApplyArmorCardStats(CardLedgerSource(&c), c.flatHP, c.maxHPPercent, c.lifeRegenFlat,
                                             c.lifeRegenPercent, c.lifeOnHit, c.thornsDamagePercent, c.soulPowerChance);
            break;
        case CardType::Spell:
            if (CardHooks::applySpellCardStats) CardHooks::applySpellCardStats(c);
            break;
        default: break;
    }
    // Hooks may be unset, and that share is then skipped.
    if (CardHooks::applyAffix)
        for (const AppliedLegendaryAffix& a : CardAffixes::Applied(card.get()))
            CardHooks::applyAffix(CardLedgerSource(card.get()), a.prefix, a.value);
    host.RefreshEternalMythicDerivedBonuses();
}

void CardStatPush::Remove(Host& host, const ItemRef& card) {
    if (!card || card->isSpellUnlockCard) return;
    const Item& c = *card;
    switch (c.cardType) {
        case CardType::Bow:
            // A bow's rows go with the shared RemoveCardStats call below, which also clears the
            // accuracy of armour and spell cards.
            break;
        case CardType::Armor: CastleStats::RemoveArmorCardStats(CardLedgerSource(card.get())); break;
        case CardType::Spell:
            if (CardHooks::removeSpellCardStats) CardHooks::removeSpellCardStats(c);
            break;
        default: break;
    }
    ArcherStats::RemoveCardStats(CardLedgerSource(card.get()));
    if (CardHooks::removeAffix)
        for (const AppliedLegendaryAffix& a : CardAffixes::Applied(card.get()))
            CardHooks::removeAffix(CardLedgerSource(card.get()), a.prefix, a.value);
    host.RefreshEternalMythicDerivedBonuses();
}

void CardStatPush::PushWorn(Host& host, bool apply) {
    for (const ItemRef& card : host.WornCards()) {
        if (!card) continue;
        if (apply)
            Apply(host, card);
        else
            Remove(host, card);
    }
}

void CardStatPush::ApplyOnce(Host& host) {
    if (applied_) return;
    applied_ = true;
    // The loadout is the cards' whole share: rows an earlier armory (a scene ago, another
    // slot) left go, the worn prefixes' rows with them.
    StatLedger::Game().ClearKind(SourceKind::SoulCards);
    StatLedger::Game().ClearFamily(SourceKind::LegendaryAffixes, ::CardFamily);
    PushWorn(host, true);
}

void CardStatPush::RemoveIfApplied(Host& host) {
    if (!applied_) return;
    // Takes out whatever is worn at this moment, so call it before the worn list changes, or the
    // old cards' rows stay behind.
    PushWorn(host, false);
    applied_ = false;
}

void CardStatPush::ReapplySpellRows(Host& host) {
    if (!CardHooks::applySpellCardStats) return;
    for (const ItemRef& card : host.WornCards())
        if (card && !card->isSpellUnlockCard) CardHooks::applySpellCardStats(*card);
    applied_ = true;
}

engine::Routine CardStatPush::CheckEternalStarterNextFrame(Host& host) {
    co_await engine::NextFrame{};
    if (!SoulArmoryManager::IsEternalWaveActive()) co_return;
    ItemRef bow;
    for (const ItemRef& card : host.WornCards())
        if (card && card->cardType == CardType::Bow) {
            bow = card;
            break;
        }
    // Without a bow, or with one that has no attack, a missing attack row proves nothing.
    if (!bow || bow->attack <= 0) co_return;
    // The starter bow's rows are in: nothing was missed.
    if (StatLedger::Game().Value(Stat::AttackFlat, {SourceKind::SoulCards, CardLedgerSource(bow.get())}) > 0.0f) co_return;
    // Also clears the flag; with it still set, ApplyOnce would return without putting anything in.
    RemoveIfApplied(host);
    if (CardHooks::resetCardDerivedSpellStats) CardHooks::resetCardDerivedSpellStats();
    ApplyOnce(host);
    host.RefreshEternalMythicDerivedBonuses();
}
