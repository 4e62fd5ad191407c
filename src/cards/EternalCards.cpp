/*
 * Uses up inventory cards in the eternal mode and turns each into a lasting gain: a spell unlock
 * or upgrade, a soul refill, or growth of a worn card. TryApplyEternalInventoryItem is the common
 * path: it picks one handler by the card's kind, and only when that succeeds does it consume a
 * unit, save the loadouts and refresh the screen. Handlers that change a worn card report its
 * slot. Worn cards may already count in the running systems, so those handlers pass on just the
 * difference, and only while host.StatsApplied() is true.
 */
#include "cards/EternalCards.h"

#include <algorithm>
#include <cmath>

#include "cards/ArtifactStacks.h"
#include "cards/CardAffixes.h"
#include "cards/CardHooks.h"
#include "cards/CardIdentity.h"
#include "cards/CardInventory.h"
#include "cards/CardLedgerSource.h"
#include "cards/CardRecords.h"
#include "cards/CardStatPush.h"
#include "cards/SoulArmoryManager.h"
#include "cards/StatRollConfig.h"
#include "economy/GoldManager.h"
#include "engine/core/Random.h"
#include "engine/data/TextFormat.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

using engine::BigDouble;
using ItemRef = EternalCards::ItemRef;

namespace {

bool Positive(const BigDouble& v) { return v > BigDouble(0.0); }

// Two decimals, ties to even, on the double of the single-precision value.
float RoundTwoDecimals(float value) {
    // 0.125 is held exactly and is a true tie, so it becomes 0.12, while 0.375 becomes 0.38. 1.005
    // is held slightly low in single precision and becomes 1.00.
    return static_cast<float>(engine::text::RoundHalfToEven(static_cast<double>(value), 2));
}

// Builds a card that has the target's rarity and type but none of its stats. The callers fill in
// just what was gained or lost, so the systems are not given the target's whole values a second
// time.
ItemRef DeltaCardFor(const Item& target) {
    auto delta = std::make_shared<Item>();
    delta->rarity = target.rarity;
    delta->cardType = target.cardType;
    delta->cLvl = 1;
    return delta;
}

}  // namespace

// ---- kinds and eligibility ----

bool EternalCards::IsLegendaryAffixCard(const Item* card) {
    if (!card || card->rarity != Rarity::Legendary) return false;
    // A prefix can sit in the single field or in the list, and either one is enough. A card of
    // another rarity is refused even when it holds a prefix.
    if (card->legendaryPrefix != LegendaryPrefix::None) return true;
    return std::any_of(card->legendaryAffixes.begin(), card->legendaryAffixes.end(),
                       [](const AppliedLegendaryAffix& a) { return a.prefix != LegendaryPrefix::None; });
}

bool EternalCards::IsLegacyMythicEffect(EternalMythicEffect effect) {
    const int v = static_cast<int>(effect);
    // The test goes by the enum's numbers, so inserting or reordering its values would change
    // which effects count as older ones.
    return v >= 1 && v <= 3;
}

// Answers without changing anything. A true result is not a promise for mythic, legendary and stat
// cards: the take also needs a worn card to receive them, which is not looked at here.
bool EternalCards::CanApplyEternalInventoryItem(const Host& host, const ItemRef& card, bool includeArtifacts) {
    if (!SoulArmoryManager::IsEternalWaveActive() || !card || host.IsItemEquippedInAnyLoadout(card)) return false;
    if (card->IsArtifact()) return includeArtifacts && CanApplyArtifactCard(card.get());
    SpellManager* spells = SpellManager::Instance;
    // The two spell kinds need opposite states: an unlock card needs its spell still locked, an
    // upgrade stone needs it unlocked.
    if (card->isSpellUnlockCard)
        return spells && !card->spellUnlockName.empty() && !spells->IsSpellUnlocked(card->spellUnlockName);
    if (card->isSpellUpgradeStone)
        return spells && !card->spellUpgradeName.empty() && spells->IsSpellUnlocked(card->spellUpgradeName);
    if (card->isMythicEffectCard) {
        // An older effect reads as its current form once sanitised.
        return card->mythicEffect != EternalMythicEffect::None;
    }
    return IsLegendaryAffixCard(card.get()) || !GetEternalStatTypes(card.get()).empty();
}

// ---- the take ----

bool EternalCards::TryApplyEternalInventoryItem(Host& host, const ItemRef& card, bool updateUi) {
    if (!SoulArmoryManager::IsEternalWaveActive() || !card || !host.Inventory().Contains(card.get()) || host.IsItemEquippedInAnyLoadout(card))
        return false;
    // The parameter is a reference and may refer to the inventory's own element, so a copy keeps
    // the card alive through the consuming step and the comparison after it.
    const ItemRef keep = card;
    // This comes before the handlers because several of them look for a worn card and fail without
    // one.
    host.EnsureEternalStarterLoadout();
    CardRecords::EnsureItemEffectListsInitialized(*keep);
    CardRecords::SanitizeLegacyEternalMythicData(*keep);

    // Stays -1 for spells and artifacts, which change no worn card, so no slot is redrawn for
    // them.
    int slot = -1;
    bool applied = false;
    // The first matching kind wins and the others are not tried. A legendary card with both a
    // prefix and stats therefore gives its prefix alone, and stats are the last resort.
    if (keep->isSpellUnlockCard)
        applied = TryApplySpellUnlockCard(keep);
    else if (keep->isSpellUpgradeStone)
        applied = TryApplySpellUpgradeStoneCard(keep);
    else if (keep->IsArtifact())
        applied = TryApplyArtifactCard(keep);
    else if (keep->isMythicEffectCard)
        applied = TryApplyEternalMythicCard(host, keep, slot);
    else if (IsLegendaryAffixCard(keep.get()))
        applied = TryApplyLegendaryAffixCard(host, keep, slot);
    else
        applied = TryApplyEternalStatCard(host, keep, slot);
    // A handler that refuses leaves the card unspent, so each of them has to return false before
    // it changes anything.
    if (!applied) return false;

    const bool removed = host.ConsumeSingleStackUnit(keep);
    host.SaveAllCardLoadouts();
    if (slot >= 0 && slot < 3 && host.WornCards()[static_cast<size_t>(slot)])
        host.UpdateEquippedSlotForItem(host.WornCards()[static_cast<size_t>(slot)]);
    if (updateUi) {
        // When the card was not removed, its selection and preview stay, so the player can go on
        // using the same stack.
        if (removed && IsSameCard(keep.get(), host.SelectedCard().get())) host.ClearSingleSelectionAndPreview();
        host.UpdateInventoryDisplay(!removed);
    }
    // Outside the updateUi test, because a take without a screen update changes the bonuses just
    // the same.
    host.RefreshEternalMythicDerivedBonuses();
    return true;
}

// ---- spells ----

bool EternalCards::TryApplySpellUnlockCard(const ItemRef& card) {
    SpellManager* spells = SpellManager::Instance;
    if (!card || !card->isSpellUnlockCard || card->spellUnlockName.empty() || !spells) return false;
    // The unlock decides whether the card is spent. The equip calls after it are extras whose
    // outcome does not matter to the result.
    if (!spells->UnlockSpellFromCard(card->spellUnlockName)) return false;
    if (SpellRef spell = spells->GetSpellByName(card->spellUnlockName))
        spells->TryAutoEquipUnlockedSpell(spell.get());
    spells->AutoEquipUnlockedEternalSpells();
    return true;
}

bool EternalCards::TryApplySpellUpgradeStoneCard(const ItemRef& card) {
    SpellManager* spells = SpellManager::Instance;
    if (!card || !card->isSpellUpgradeStone || card->spellUpgradeName.empty() || !spells) return false;
    // The spell manager's answer is passed straight on, so a stone that upgrades nothing is not
    // consumed.
    return spells->UpgradeSpellFromStoneToNextBreakpoint(card->spellUpgradeName);
}

// ---- mythic and legendary cards ----

bool EternalCards::TryApplyEternalMythicCard(Host& host, const ItemRef& card, int& slot) {
    slot = -1;
    if (!card || !card->isMythicEffectCard) return false;
    std::vector<int> occupied;
    for (int i = 0; i < 3; ++i)
        if (host.WornCards()[static_cast<size_t>(i)]) occupied.push_back(i);
    if (occupied.empty()) return false;
    // The draw is among occupied positions, not slots: with cards in slots 0 and 2 the list is {0,
    // 2}, and a draw of 1 means slot 2. The upper bound has to be exclusive, as the result is used
    // as an index.
    const int picked = occupied[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(occupied.size())))];
    Item& target = *host.WornCards()[static_cast<size_t>(picked)];
    CardRecords::EnsureItemEffectListsInitialized(target);
    CardRecords::SanitizeLegacyEternalMythicData(*card);
    if (card->mythicEffect == EternalMythicEffect::None) return false;

    AppliedMythicEffect effect;
    effect.effect = card->mythicEffect;
    effect.assignedType = target.cardType;
    const bool gold = card->mythicEffect == EternalMythicEffect::Gold24Hours;
    // Gold pays at least a day; the other effects are worth at least +100 %.
    effect.goldMinutes = gold ? std::max(card->mythicGoldMinutes, 1440) : card->mythicGoldMinutes;
    // A gold card of 600 minutes counts as 1440 and one of 2880 stays 2880. For the other effects
    // a value of 80 becomes 100, 150 stays, and the minutes are copied unchanged.
    effect.value = gold ? card->mythicEffectValue : std::max(card->mythicEffectValue, 100.0f);
    // Effects are appended and not merged, so taking the same effect twice leaves two entries on
    // the worn card.
    target.appliedMythicEffects.push_back(effect);
    if (gold)
        if (GoldManager* g = GoldManager::Instance)
            g->AddImmediateGold(g->GetGoldPerMinute() * BigDouble(static_cast<double>(effect.goldMinutes)));
    slot = picked;
    return true;
}

bool EternalCards::TryApplyLegendaryAffixCard(Host& host, const ItemRef& card, int& slot) {
    slot = -1;
    if (!card) return false;
    const int targetSlot = CardRecords::GetSlotIndexFromItem(card.get());
    // The card's own type picks the slot, with no random choice as for mythic cards. If nothing is
    // worn there the card is kept.
    if (targetSlot < 0 || !host.WornCards()[static_cast<size_t>(targetSlot)]) return false;
    Item& target = *host.WornCards()[static_cast<size_t>(targetSlot)];
    CardRecords::EnsureItemEffectListsInitialized(target);
    // The search below reads the list alone, and the single fields are cleared at the end, so a
    // prefix held in those fields must reach the list first or it would be lost.
    CardAffixes::EnsureListFromLegacy(target);

    AppliedLegendaryAffix add;
    // The single field goes before the list, and from the list only the first real prefix is
    // taken. A missing rating becomes "SS".
    if (card->legendaryPrefix != LegendaryPrefix::None) {
        add = {card->legendaryPrefix, card->legendaryPrefixValue,
               card->ratingLegendaryPrefix.empty() ? "SS" : card->ratingLegendaryPrefix};
    } else {
        auto it = std::find_if(card->legendaryAffixes.begin(), card->legendaryAffixes.end(),
                               [](const AppliedLegendaryAffix& a) { return a.prefix != LegendaryPrefix::None; });
        if (it == card->legendaryAffixes.end()) return false;
        add = {it->prefix, it->value, it->rating.empty() ? "SS" : it->rating};
    }

    auto held = std::find_if(target.legendaryAffixes.begin(), target.legendaryAffixes.end(),
                             [&](const AppliedLegendaryAffix& a) { return a.prefix == add.prefix; });
    // The prefix is in the field only while the loadout's stats are.
    const bool live = host.StatsApplied();
    if (held != target.legendaryAffixes.end()) {
        // Only a stronger value replaces it; a weaker or equal card is still used up.
        if (add.value > held->value) {
            // The old value has to be taken out before it is overwritten, since the hook needs the
            // amount that was put in. With 20 held and a card of 30, 20 is removed, 30 stored and
            // 30 applied; a card of 15 changes nothing.
            if (live && CardHooks::removeAffix) CardHooks::removeAffix(CardLedgerSource(&target), held->prefix, held->value);
            held->rating = add.rating;
            held->value = add.value;
            if (live && CardHooks::applyAffix) CardHooks::applyAffix(CardLedgerSource(&target), add.prefix, add.value);
        }
    } else {
        target.legendaryAffixes.push_back(add);
        if (live && CardHooks::applyAffix) CardHooks::applyAffix(CardLedgerSource(&target), add.prefix, add.value);
    }
    // From here on the list is the one place that holds the target's prefixes, so none is kept
    // twice.
    target.legendaryPrefix = LegendaryPrefix::None;
    target.legendaryPrefixValue = 0;
    target.ratingLegendaryPrefix.clear();
    slot = targetSlot;
    return true;
}

// ---- artifacts ----

bool EternalCards::CanApplyArtifactCard(const Item* card) {
    if (!card || !card->IsArtifact() || card->artifactEffectValue <= 0 ||
        card->artifactEffectType != ArtifactEffectType::SoulRefillCurrentSlider)
        return false;
    // Both hooks must be bound, and a full bank refuses the card so that it is not spent for
    // nothing.
    return CardHooks::soulBankFull && CardHooks::refillSoulBank && !CardHooks::soulBankFull();
}

bool EternalCards::TryApplyArtifactCard(const ItemRef& card) {
    if (!CanApplyArtifactCard(card.get())) return false;
    // The value is a percentage and the hook takes a fraction: 25 becomes 0.25, and 250 is capped
    // to 1.
    CardHooks::refillSoulBank(std::min(card->artifactEffectValue, 100.0f) / 100.0f);
    return true;
}

int EternalCards::GetArtifactCardCountInInventory(const Host& host) {
    int count = 0;
    for (const ItemRef& card : host.Inventory().Items())
        if (card && card->IsArtifact()) count += ArtifactStacks::GetItemStackCount(card.get());
    return count;
}

// Adds up a weight per artifact by rarity and stack size, with premium ones scaled down. Three
// ordinary epics give 4 x 3 = 12; two premium rares at a multiplier of 0.5 give 2 x 2 x 0.5 = 2;
// together that is 14.
float EternalCards::GetArtifactDropSaturationWeight(const Host& host, float premiumArtifactWeightMultiplier) {
    // Kept within 0 to 1, so a premium artifact can weigh nothing but not more than an ordinary
    // one of its rarity.
    const double m = std::clamp(premiumArtifactWeightMultiplier, 0.0f, 1.0f);
    double weight = 0;
    for (const ItemRef& card : host.Inventory().Items()) {
        if (!(card && card->IsArtifact())) continue;
        double w = 1;
        switch (card->rarity) {
            case Rarity::Uncommon: w = 1.5; break;
            case Rarity::Rare: w = 2; break;
            case Rarity::Epic: w = 4; break;
            case Rarity::Legendary: w = 8; break;
            default: break;
        }
        w *= ArtifactStacks::GetItemStackCount(card.get());
        if (card->isPremiumArtifact) w *= m;
        weight += w;
    }
    return static_cast<float>(std::max(0.0, weight));
}

bool EternalCards::CanUseAnyArtifactCardFromInventory(const Host& host) {
    if (!SoulArmoryManager::IsEternalWaveActive()) return false;
    return std::ranges::any_of(host.Inventory().Items(), [](const ItemRef& card) {
        return (card && card->IsArtifact()) && CanApplyArtifactCard(card.get());
    });
}

bool EternalCards::TryUseAnyArtifactCardFromInventory(Host& host) {
    if (!SoulArmoryManager::IsEternalWaveActive()) return false;
    // A take can remove cards from the inventory, so the loop walks a copy, and each card is
    // checked again for still being there.
    const std::vector<ItemRef> snapshot = host.Inventory().Items();
    for (const ItemRef& card : snapshot) {
        if (!(card && card->IsArtifact()) || !host.Inventory().Contains(card.get()) || !CanApplyArtifactCard(card.get()))
            continue;
        // Ends at the first success, so one call spends at most one unit.
        if (host.TryApplyEternalInventoryItem(card, true)) return true;
    }
    return false;
}

bool EternalCards::HasPendingSpellUnlockCard(const Host& host, const std::string& spellName) {
    // A blank name is refused up front, since an empty one would match an unlock card whose name
    // is empty.
    if (spellName.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    return std::ranges::any_of(host.Inventory().Items(), [&](const ItemRef& card) {
        return card && card->isSpellUnlockCard && card->spellUnlockName == spellName;
    });
}

// ---- stat cards ----

std::vector<StatType> EternalCards::GetEternalStatTypes(const Item* card) {
    // Lists the stats the card really carries, in the order they will be applied. Spell and armor
    // stats count only on cards of that type: an armor card with attack 5, flat HP 100 and spell
    // damage 3 gives Attack and FlatHP. Zero and negative values are left out.
    std::vector<StatType> stats;
    if (!card) return stats;
    const Item& c = *card;
    auto add = [&](bool present, StatType stat) {
        if (present) stats.push_back(stat);
    };
    add(c.attack > 0, StatType::Attack);
    add(c.attackSpeed > 0, StatType::AttackSpeed);
    add(c.critChance > 0, StatType::CritChance);
    add(c.critDamage > 0, StatType::CritDamage);
    add(c.finalDamage > 0, StatType::FinalDamage);
    add(c.accuracy > 0, StatType::Accuracy);
    add(c.attackDamagePercent > 0, StatType::AttackDamagePercent);
    if (c.cardType == CardType::Spell) {
        add(c.spellDamageGlobal > 0, StatType::SpellDamageGlobal);
        add(c.abilityHaste > 0, StatType::AbilityHaste);
        add(c.spellPenetration > 0, StatType::SpellPenetration);
        // The value means nothing without a spell to put it on, so both are required.
        add(c.singleSpellDamageValue > 0 && !c.singleSpellName.empty(), StatType::SingleSpellDamage);
        add(!CardRecords::CreateSingleSpellExtraChargeEntryList(card).empty(), StatType::SingleSpellExtraCharge);
    }
    if (c.cardType == CardType::Armor) {
        add(Positive(c.flatHP), StatType::FlatHP);
        add(c.maxHPPercent > 0, StatType::MaxHPPercent);
        add(Positive(c.lifeRegenFlat), StatType::LifeRegenFlat);
        add(c.lifeRegenPercent > 0, StatType::LifeRegenPercent);
        add(Positive(c.lifeOnHit), StatType::LifeOnHit);
        add(c.thornsDamagePercent > 0, StatType::ThornsDamage);
    }
    add(c.soulPowerChance > 0, StatType::SoulPowerChance);
    return stats;
}

int EternalCards::GetEternalGradingWorld() {
    // World 1 stands in when there is no current run. The hook gets this number and its answer is
    // used as it is; the lower limit of 1 applies only without a hook.
    const int fallback = RunView::Current() ? RunView::Current()->WorldNumber() : 1;
    return CardHooks::eternalStatWorldNumber ? CardHooks::eternalStatWorldNumber(fallback) : std::max(1, fallback);
}

bool EternalCards::TryApplyEternalStatCard(Host& host, const ItemRef& card, int& slot) {
    slot = -1;
    if (!card) return false;
    const int targetSlot = CardRecords::GetSlotIndexFromItem(card.get());
    if (targetSlot < 0 || !host.WornCards()[static_cast<size_t>(targetSlot)]) return false;
    const int world = GetEternalGradingWorld();
    const std::vector<StatType> stats = GetEternalStatTypes(card.get());
    // An empty list counts as a failure, so a card with nothing to give is not consumed.
    if (stats.empty()) return false;
    const ItemRef target = host.WornCards()[static_cast<size_t>(targetSlot)];
    // The world is read once above, so the ratings of one take share the same scale.
    for (StatType stat : stats) ApplyEternalStatToEquipped(host, target, *card, stat, world);
    slot = targetSlot;
    return true;
}

// Adds one stat of the card to the worn card, grades the new total, and sends the systems a delta
// card holding just the gain. Each case must finish changing the target before the push, because
// the archer's rows are read from the target itself.
void EternalCards::ApplyEternalStatToEquipped(Host& host, const ItemRef& target, const Item& statItem, StatType stat,
                                              int worldNumber) {
    if (!target) return;
    Item& t = *target;
    const Item& c = statItem;
    const ItemRef delta = DeltaCardFor(t);
    // The target is in the field already; only the growth goes in, and only while it is.
    // The archer's rows are the grown card's whole values.
    auto push = [&host, &t](const ItemRef& card) {
        // While the loadout is not applied the worn card still grows, but the systems are left
        // alone.
        if (!host.StatsApplied()) return;
        host.ApplyStatsToSystems(card, false);
        CardStatPush::StateArcherRows(t);
    };
    // Grades the grown total, not the card's own contribution, so a rating can rise with each card
    // taken.
    auto grade = [&](double value) { return StatRollConfig::Grade(static_cast<float>(value), stat, worldNumber); };
    auto addInt = [&](int Item::*field, std::string Item::*rating) {
        // With attack 40 and a card of 15 the target holds 55, the rating is for 55, and the delta
        // carries 15. Sending 55 would count the first 40 twice.
        t.*field += c.*field;
        t.*rating = grade(t.*field);
        delta.get()->*field = c.*field;
    };
    auto addFloat = [&](float Item::*field, std::string Item::*rating) {
        t.*field = t.*field + c.*field;
        t.*rating = grade(t.*field);
        delta.get()->*field = c.*field;
    };
    auto addBig = [&](BigDouble Item::*field, std::string Item::*rating) {
        t.*field = t.*field + c.*field;
        // The conversion is for grading only; the stored sum keeps the big number's range.
        t.*rating = grade((t.*field).ToDouble());
        delta.get()->*field = c.*field;
    };
    switch (stat) {
        case StatType::Attack: addInt(&Item::attack, &Item::ratingAttack); break;
        case StatType::AttackSpeed: addInt(&Item::attackSpeed, &Item::ratingAttackSpeed); break;
        case StatType::Accuracy: addInt(&Item::accuracy, &Item::ratingAccuracy); break;
        case StatType::CritChance: addFloat(&Item::critChance, &Item::ratingCritChance); break;
        case StatType::CritDamage: addFloat(&Item::critDamage, &Item::ratingCritDamage); break;
        case StatType::FinalDamage: addFloat(&Item::finalDamage, &Item::ratingFinalDamage); break;
        case StatType::AttackDamagePercent: addFloat(&Item::attackDamagePercent, &Item::ratingAttackDamagePercent); break;
        case StatType::MaxHPPercent: addFloat(&Item::maxHPPercent, &Item::ratingMaxHPPercent); break;
        case StatType::LifeRegenPercent: addFloat(&Item::lifeRegenPercent, &Item::ratingLifeRegenPercent); break;
        case StatType::ThornsDamage: addFloat(&Item::thornsDamagePercent, &Item::ratingThornsDamage); break;
        case StatType::SoulPowerChance: addFloat(&Item::soulPowerChance, &Item::ratingSoulPowerChance); break;
        case StatType::AbilityHaste: addFloat(&Item::abilityHaste, &Item::ratingAbilityHaste); break;
        case StatType::SpellPenetration: addFloat(&Item::spellPenetration, &Item::ratingSpellPenetration); break;
        case StatType::FlatHP: addBig(&Item::flatHP, &Item::ratingFlatHP); break;
        case StatType::LifeRegenFlat: addBig(&Item::lifeRegenFlat, &Item::ratingLifeRegenFlat); break;
        case StatType::LifeOnHit: addBig(&Item::lifeOnHit, &Item::ratingLifeOnHit); break;
        case StatType::SpellDamageGlobal:
            // The card's value grows the primary part; the total follows.
            t.spellDamageGlobalPrimary = RoundTwoDecimals(t.spellDamageGlobalPrimary + c.spellDamageGlobal);
            // With primary 10, secondary 4 and a card of 2.5, the primary becomes 12.5 and the
            // total 16.5. The rating follows the primary part, and the delta carries 2.5.
            t.spellDamageGlobal = RoundTwoDecimals(t.spellDamageGlobalSecondary + t.spellDamageGlobalPrimary);
            t.ratingSpellDamageGlobal = grade(t.spellDamageGlobalPrimary);
            delta->spellDamageGlobal = c.spellDamageGlobal;
            break;
        case StatType::SingleSpellDamage: {
            // Returns before the push, so neither the target nor the systems change.
            if (c.singleSpellName.empty() || c.singleSpellDamageValue <= 0) return;
            if (!t.singleSpellName.empty() && t.singleSpellName != c.singleSpellName) {
                // A bonus for another spell moves to the new one at the card's value.
                const ItemRef old = DeltaCardFor(t);
                // The old name and value are copied before they are overwritten, so that the whole
                // old bonus can be withdrawn. With 30 held for one spell and a card of 12 for
                // another, 30 goes out, and 12 is stored and sent.
                old->singleSpellName = t.singleSpellName;
                old->singleSpellDamageValue = t.singleSpellDamageValue;
                if (host.StatsApplied()) host.RemoveStatsFromSystems(old);
                t.singleSpellName = c.singleSpellName;
                t.singleSpellDamageValue = c.singleSpellDamageValue;
            } else {
                t.singleSpellName = c.singleSpellName;
                // The same spell, or none held yet, adds up: 12 and 8 make 20.
                t.singleSpellDamageValue = RoundTwoDecimals(c.singleSpellDamageValue + t.singleSpellDamageValue);
            }
            t.ratingSingleSpellDamage = grade(t.singleSpellDamageValue);
            delta->singleSpellName = t.singleSpellName;
            // The card's value is right for both branches: it is the gain when the spell matches,
            // and the full new bonus once the old one has been withdrawn.
            delta->singleSpellDamageValue = c.singleSpellDamageValue;
            break;
        }
        case StatType::SingleSpellExtraCharge: {
            const std::vector<SingleSpellExtraChargeEntry> incoming = CardRecords::CreateSingleSpellExtraChargeEntryList(&c);
            if (incoming.empty()) return;
            // The target's list is rebuilt with the helper that also read the card, so both sides
            // of the merge have the same form.
            t.singleSpellExtraCharges = CardRecords::CreateSingleSpellExtraChargeEntryList(&t);
            for (const SingleSpellExtraChargeEntry& e : incoming) {
                if (e.spellName.empty() || e.count <= 0) continue;
                auto held = std::find_if(t.singleSpellExtraCharges.begin(), t.singleSpellExtraCharges.end(),
                                         [&](const SingleSpellExtraChargeEntry& h) { return h.spellName == e.spellName; });
                if (held != t.singleSpellExtraCharges.end())
                    held->count += e.count;
                else
                    t.singleSpellExtraCharges.push_back(e);
                // Each spell gets its own delta, because the single name and count fields hold one
                // spell at a time. If the target has 1 charge for a spell and the card brings 2
                // for it and 1 for another, the target ends with 3 and 1, while 2 and 1 are sent.
                const ItemRef one = DeltaCardFor(t);
                one->singleSpellExtraCharges = {e};
                one->singleSpellExtraCharge = true;
                one->singleSpellExtraChargeName = e.spellName;
                one->singleSpellExtraChargeCount = e.count;
                push(one);
            }
            // Runs after the whole merge, so the older fields are set from the finished list. The
            // return then skips the common push, as the gains have gone out one by one and delta
            // is still empty.
            CardRecords::SyncLegacySingleSpellExtraChargeFields(t);
            return;
        }
        default: return;  // stats no eternal card carries
    }
    // One push serves the cases that end in a break, after the target's new value and rating are
    // in place.
    push(delta);
}
