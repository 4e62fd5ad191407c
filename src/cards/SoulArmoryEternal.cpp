// Taking eternal cards. In the eternal slot a dealt card is never equipped: it acts once
// on the starter loadout, the spells or the flask and is used up (one stack unit).
#include <algorithm>
#include <cmath>

#include "cards/CardHooks.h"
#include "cards/ArtifactStacks.h"
#include "cards/SoulArmoryManagerBody.h"
#include "cards/StatRollConfig.h"
#include "economy/GoldManager.h"
#include "engine/core/Random.h"
#include "engine/data/TextFormat.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

using engine::BigDouble;
using ItemRef = SoulArmoryManagerBody::ItemRef;

namespace {

bool Positive(const BigDouble& v) { return v > BigDouble(0.0); }

// Two decimals, ties to even, on the double of the single-precision value.
float RoundTwoDecimals(float value) {
    // 0.125 is exact in binary and so a true tie: it gives 0.12, while 0.375 gives 0.38.
    return static_cast<float>(engine::text::RoundHalfToEven(static_cast<double>(value), 2));
}

// A blank card with just the target's rarity and type and a cLvl of 1. The caller fills in only
// what changed, so pushing or removing it moves that amount and nothing else.
ItemRef DeltaCardFor(const Item& target) {
    auto delta = std::make_shared<Item>();
    delta->rarity = target.rarity;
    delta->cardType = target.cardType;
    delta->cLvl = 1;
    return delta;
}

}  // namespace

// ---- kinds and eligibility ----

bool SoulArmoryManagerBody::IsLegendaryAffixCard(const Item* card) {
    // The affix may sit in the single prefix field or in the list; list entries with prefix None
    // do not count.
    if (!card || card->rarity != Rarity::Legendary) return false;
    if (card->legendaryPrefix != LegendaryPrefix::None) return true;
    return std::any_of(card->legendaryAffixes.begin(), card->legendaryAffixes.end(),
                       [](const AppliedLegendaryAffix& a) { return a.prefix != LegendaryPrefix::None; });
}

bool SoulArmoryManagerBody::IsLegacyMythicEffect(EternalMythicEffect effect) {
    const int v = static_cast<int>(effect);
    // Compares raw enum numbers, so renumbering EternalMythicEffect changes which effects count as
    // legacy.
    return v >= 1 && v <= 3;
}

// The first matching kind decides alone: an unlock card for a spell already unlocked is refused
// even if it also carries stats. True does not promise that the take succeeds, since that also
// needs the card in the inventory and, for mythic, legendary and stat cards, a worn card to act
// on.
bool SoulArmoryManagerBody::CanApplyEternalInventoryItem(const ItemRef& card, bool includeArtifacts) const {
    if (!IsEternalWaveActive() || !card || IsItemEquippedInAnyLoadout(card)) return false;
    if (card->IsArtifact()) return includeArtifacts && CanApplyArtifactCard(card.get());
    SpellManager* spells = SpellManager::Instance;
    // The two spell kinds are opposites: an unlock card needs a spell still locked, an upgrade
    // stone one already unlocked.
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

bool SoulArmoryManagerBody::TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) {
    // Takes one unit of an owned, unequipped card: prepares the loadout and the card's records,
    // hands the card to the method for its kind, and only on success uses the unit up, saves and
    // refreshes.
    if (!IsEternalWaveActive() || !card || !InventoryContainsItemByIdentity(card) || IsItemEquippedInAnyLoadout(card))
        return false;
    // The parameter is a reference and may point into the inventory's own list. This copy keeps
    // the card alive and reachable after its last unit is consumed below.
    const ItemRef keep = card;
    // Must come before the kinds are tried, because the mythic, legendary and stat takes look for
    // their target among the worn cards.
    EnsureEternalStarterLoadout();
    CardRecords::EnsureItemEffectListsInitialized(*keep);
    CardRecords::SanitizeLegacyEternalMythicData(*keep);

    // Stays -1 for spell cards and artifacts, which change no worn card; the other kinds set it to
    // the slot they changed.
    int slot = -1;
    bool applied = false;
    if (keep->isSpellUnlockCard)
        applied = TryApplySpellUnlockCard(keep);
    else if (keep->isSpellUpgradeStone)
        applied = TryApplySpellUpgradeStoneCard(keep);
    else if (keep->IsArtifact())
        applied = TryApplyArtifactCard(keep);
    else if (keep->isMythicEffectCard)
        applied = TryApplyEternalMythicCard(keep, slot);
    else if (IsLegendaryAffixCard(keep.get()))
        applied = TryApplyLegendaryAffixCard(keep, slot);
    else
        applied = TryApplyEternalStatCard(keep, slot);
    // A refused card is neither used up nor saved, so the player can try it again later.
    if (!applied) return false;

    // The unit goes before the save, so the stored loadouts and inventory already reflect both the
    // effect and its cost.
    const bool removed = ConsumeSingleStackUnit(keep);
    SaveAllCardLoadouts();
    if (slot >= 0 && slot < 3 && loadouts_.Worn()[static_cast<size_t>(slot)])
        UpdateEquippedSlotForItem(loadouts_.Worn()[static_cast<size_t>(slot)]);
    if (updateUi) {
        // Once the card itself is gone its preview has nothing to show, so the selection is
        // cleared; while units remain the display keeps the selection.
        if (removed && AreSameCard(keep, currentlySelectedItemInInventory)) ClearSingleSelectionAndPreview();
        UpdateInventoryDisplay(!removed);
    }
    // Runs for every kind of card and also when updateUi is false, since the bonuses do not depend
    // on the screen.
    RefreshEternalMythicDerivedBonuses();
    return true;
}

// ---- spells ----

bool SoulArmoryManagerBody::TryApplySpellUnlockCard(const ItemRef& card) {
    SpellManager* spells = SpellManager::Instance;
    if (!card || !card->isSpellUnlockCard || card->spellUnlockName.empty() || !spells) return false;
    // A refused unlock returns before any equipping, and the caller then keeps the card.
    if (!spells->UnlockSpellFromCard(card->spellUnlockName)) return false;
    // The spell just unlocked gets its chance at a place before the general pass over the unlocked
    // spells.
    if (SpellRef spell = spells->GetSpellByName(card->spellUnlockName))
        spells->TryAutoEquipUnlockedSpell(spell.get());
    spells->AutoEquipUnlockedEternalSpells();
    return true;
}

bool SoulArmoryManagerBody::TryApplySpellUpgradeStoneCard(const ItemRef& card) {
    SpellManager* spells = SpellManager::Instance;
    if (!card || !card->isSpellUpgradeStone || card->spellUpgradeName.empty() || !spells) return false;
    // The spell manager's answer is the result, so a stone that cannot raise its spell is not used
    // up.
    return spells->UpgradeSpellFromStoneToNextBreakpoint(card->spellUpgradeName);
}

// ---- mythic and legendary cards ----

bool SoulArmoryManagerBody::TryApplyEternalMythicCard(const ItemRef& card, int& slot) {
    // Reset first, so that each early return below leaves the caller without a slot to refresh.
    slot = -1;
    if (!card || !card->isMythicEffectCard) return false;
    // A mythic card has no slot of its own: it lands on a random one of the cards worn. Slots 0
    // and 2 worn give {0, 2}, and a drawn index of 1 then means slot 2.
    std::vector<int> occupied;
    for (int i = 0; i < 3; ++i)
        if (loadouts_.Worn()[static_cast<size_t>(i)]) occupied.push_back(i);
    // Must precede the draw, which would have no valid index in an empty list.
    if (occupied.empty()) return false;
    const int picked = occupied[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(occupied.size())))];
    Item& target = *loadouts_.Worn()[static_cast<size_t>(picked)];
    CardRecords::EnsureItemEffectListsInitialized(target);
    // Sanitising may change the effect, so the test for None and the copy into the entry both come
    // after it.
    CardRecords::SanitizeLegacyEternalMythicData(*card);
    if (card->mythicEffect == EternalMythicEffect::None) return false;

    AppliedMythicEffect effect;
    effect.effect = card->mythicEffect;
    effect.assignedType = target.cardType;
    const bool gold = card->mythicEffect == EternalMythicEffect::Gold24Hours;
    // Gold pays at least a day; the other effects are worth at least +100 %.
    effect.goldMinutes = gold ? std::max(card->mythicGoldMinutes, 1440) : card->mythicGoldMinutes;
    // The two floors are exclusive: a non-gold value of 40 becomes 100 and its minutes pass
    // unchanged, while gold minutes of 600 become 1440 and its value passes unchanged.
    effect.value = gold ? card->mythicEffectValue : std::max(card->mythicEffectValue, 100.0f);
    // Entries are appended, not merged, so two cards with the same effect on one target leave two
    // entries.
    target.appliedMythicEffects.push_back(effect);
    // Paid at once at the current rate and with the raised minutes: at 10 gold a minute, 1440
    // minutes pay 14,400.
    if (gold)
        if (GoldManager* g = GoldManager::Instance)
            g->AddImmediateGold(g->GetGoldPerMinute() * BigDouble(static_cast<double>(effect.goldMinutes)));
    slot = picked;
    return true;
}

bool SoulArmoryManagerBody::TryApplyLegendaryAffixCard(const ItemRef& card, int& slot) {
    slot = -1;
    if (!card) return false;
    // Unlike a mythic card, this one goes to the slot its own kind belongs to, and is refused when
    // nothing is worn there.
    const int targetSlot = GetSlotIndexFromItem(card.get());
    if (targetSlot < 0 || !loadouts_.Worn()[static_cast<size_t>(targetSlot)]) return false;
    Item& target = *loadouts_.Worn()[static_cast<size_t>(targetSlot)];
    CardRecords::EnsureItemEffectListsInitialized(target);
    // Brings an affix held only in the target's single fields into the list, so the search below
    // finds it and does not add the same prefix twice.
    CardAffixes::EnsureListFromLegacy(target);

    AppliedLegendaryAffix add;
    // One affix is taken per card: the single field if it is set, else the first list entry with a
    // real prefix.
    if (card->legendaryPrefix != LegendaryPrefix::None) {
        // An affix stored without a rating counts as SS, here and for the list entry below.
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
    const bool live = statPush_.Applied();
    // Each prefix is held once at its best value. With 20 held, a card of 35 replaces it, while a
    // card of 15 leaves it as it is; both cards count as applied.
    if (held != target.legendaryAffixes.end()) {
        // Only a stronger value replaces it; a weaker or equal card is still used up.
        if (add.value > held->value) {
            // The old value must leave the field before held is overwritten, because the removal
            // needs the amount that was put in. Swapping these steps would take out the new value
            // instead.
            if (live && CardHooks::removeAffix) CardHooks::removeAffix(CardSource(&target), held->prefix, held->value);
            held->rating = add.rating;
            held->value = add.value;
            if (live && CardHooks::applyAffix) CardHooks::applyAffix(CardSource(&target), add.prefix, add.value);
        }
    } else {
        // A new prefix has nothing to take out, so it is only added. While the stats are not in
        // the field, the list alone changes.
        target.legendaryAffixes.push_back(add);
        if (live && CardHooks::applyAffix) CardHooks::applyAffix(CardSource(&target), add.prefix, add.value);
    }
    // The list now carries the affix, so the single fields are emptied rather than left as a
    // second record of it.
    target.legendaryPrefix = LegendaryPrefix::None;
    target.legendaryPrefixValue = 0;
    target.ratingLegendaryPrefix.clear();
    slot = targetSlot;
    return true;
}

// ---- artifacts ----

bool SoulArmoryManagerBody::CanApplyArtifactCard(const Item* card) {
    // Refilling the soul bank is the one effect handled; another type, or a value of 0 or less, is
    // refused.
    if (!card || !card->IsArtifact() || card->artifactEffectValue <= 0 ||
        card->artifactEffectType != ArtifactEffectType::SoulRefillCurrentSlider)
        return false;
    // Both hooks must be set before either is called. A full bank refuses the card, so no unit is
    // spent on a refill that adds nothing.
    return CardHooks::soulBankFull && CardHooks::refillSoulBank && !CardHooks::soulBankFull();
}

bool SoulArmoryManagerBody::TryApplyArtifactCard(const ItemRef& card) {
    if (!CanApplyArtifactCard(card.get())) return false;
    // The check above guarantees the hook is set. The value is a percentage capped at 100: 25
    // refills 0.25 and 250 refills 1.
    CardHooks::refillSoulBank(std::min(card->artifactEffectValue, 100.0f) / 100.0f);
    return true;
}

int SoulArmoryManagerBody::GetArtifactCardCountInInventory() const {
    int count = 0;
    // Counts units, not entries: one stack of 3 and one single card give 4.
    for (const ItemRef& card : inventory_.Items())
        if (card && card->IsArtifact()) count += ArtifactStacks::GetItemStackCount(card.get());
    return count;
}

float SoulArmoryManagerBody::GetArtifactDropSaturationWeight(float premiumArtifactWeightMultiplier) const {
    // Held between 0 and 1, so a premium artifact can weigh the same as an ordinary one or less,
    // never more.
    const double m = std::clamp(premiumArtifactWeightMultiplier, 0.0f, 1.0f);
    double weight = 0;
    for (const ItemRef& card : inventory_.Items()) {
        if (!(card && card->IsArtifact())) continue;
        double w = 1;
        switch (card->rarity) {
            case Rarity::Uncommon: w = 1.5; break;
            case Rarity::Rare: w = 2; break;
            case Rarity::Epic: w = 4; break;
            case Rarity::Legendary: w = 8; break;
            default: break;
        }
        // The rarity weight is per unit. A stack of 3 premium rares at a multiplier of 0.5 weighs
        // 2 * 3 * 0.5 = 3.
        w *= ArtifactStacks::GetItemStackCount(card.get());
        if (card->isPremiumArtifact) w *= m;
        weight += w;
    }
    return static_cast<float>(std::max(0.0, weight));
}

bool SoulArmoryManagerBody::CanUseAnyArtifactCardFromInventory() const {
    if (!IsEternalWaveActive()) return false;
    return std::ranges::any_of(inventory_.Items(), [](const ItemRef& card) {
        return (card && card->IsArtifact()) && CanApplyArtifactCard(card.get());
    });
}

bool SoulArmoryManagerBody::TryUseAnyArtifactCardFromInventory() {
    if (!IsEternalWaveActive()) return false;
    // The take can remove a card from the inventory, which would disturb a loop over the live
    // list. The copy's shared pointers also keep the cards alive.
    const std::vector<ItemRef> snapshot = inventory_.Items();
    for (const ItemRef& card : snapshot) {
        if (!(card && card->IsArtifact()) || !InventoryContainsItemByIdentity(card) || !CanApplyArtifactCard(card.get()))
            continue;
        // Stops at the first success, so one call spends at most one unit; a card that fails lets
        // the next one try.
        if (TryApplyEternalInventoryItem(card, true)) return true;
    }
    return false;
}

bool SoulArmoryManagerBody::HasPendingSpellUnlockCard(const std::string& spellName) const {
    // A blank name never matches; without this an unlock card with an empty name would count as
    // pending for an empty request. Other names must match exactly, spaces included.
    if (spellName.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    return std::ranges::any_of(inventory_.Items(), [&](const ItemRef& card) {
        return card && card->isSpellUnlockCard && card->spellUnlockName == spellName;
    });
}

std::string SoulArmoryManagerBody::GetGoldDurationLabel(Rarity rarity) {
    return FormatGoldMinutes(GetGoldMinutesForRarity(rarity));
}

// ---- stat cards ----

std::vector<StatType> SoulArmoryManagerBody::GetEternalStatTypes(const Item* card) {
    std::vector<StatType> stats;
    if (!card) return stats;
    const Item& c = *card;
    // Only values above 0 are listed. The same list decides whether a card can be taken and, in
    // this order, which stats the take applies.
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
    // Spell stats count only on spell cards and the health and thorns stats below only on armor,
    // so a stray value on another type is ignored.
    if (c.cardType == CardType::Spell) {
        add(c.spellDamageGlobal > 0, StatType::SpellDamageGlobal);
        add(c.abilityHaste > 0, StatType::AbilityHaste);
        add(c.spellPenetration > 0, StatType::SpellPenetration);
        // The bonus needs both a value and a spell name, matching the early return in
        // ApplyEternalStatToEquipped.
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

int SoulArmoryManagerBody::GetEternalGradingWorld() {
    // Without a current run the world falls back to 1. A hook, when set, has the final say;
    // otherwise the number is raised to at least 1.
    const int fallback = RunView::Current() ? RunView::Current()->WorldNumber() : 1;
    return CardHooks::eternalStatWorldNumber ? CardHooks::eternalStatWorldNumber(fallback) : std::max(1, fallback);
}

bool SoulArmoryManagerBody::TryApplyEternalStatCard(const ItemRef& card, int& slot) {
    slot = -1;
    if (!card) return false;
    const int targetSlot = GetSlotIndexFromItem(card.get());
    if (targetSlot < 0 || !loadouts_.Worn()[static_cast<size_t>(targetSlot)]) return false;
    const int world = GetEternalGradingWorld();
    const std::vector<StatType> stats = GetEternalStatTypes(card.get());
    // A card with no usable stat is refused here, before the target is touched, and so is not used
    // up.
    if (stats.empty()) return false;
    const ItemRef target = loadouts_.Worn()[static_cast<size_t>(targetSlot)];
    // Each stat is added, graded and pushed on its own: a card with attack and accuracy makes two
    // pushes.
    for (StatType stat : stats) ApplyEternalStatToEquipped(target, *card, stat, world);
    slot = targetSlot;
    return true;
}

// Adds one stat of the card to the worn target, grades the new total and pushes only the growth.
// Attack 10 with a card of 5 becomes 15, is graded as 15 and pushes 5; pushing the whole target
// would count the 10 twice.
void SoulArmoryManagerBody::ApplyEternalStatToEquipped(const ItemRef& target, const Item& statItem, StatType stat,
                                                   int worldNumber) {
    if (!target) return;
    Item& t = *target;
    const Item& c = statItem;
    const ItemRef delta = DeltaCardFor(t);
    // The target is in the field already; only the growth goes in, and only while it is.
    // The archer's rows are the grown card's whole values.
    auto push = [this, &t](const ItemRef& card) {
        // While the loadout's stats are not applied, only the card's own record grows.
        if (!statPush_.Applied()) return;
        ApplyStatsToSystems(card, false);
        StateArcherRows(t);
    };
    auto grade = [&](double value) { return StatRollConfig::Grade(static_cast<float>(value), stat, worldNumber); };
    auto addInt = [&](int Item::*field, std::string Item::*rating) {
        t.*field += c.*field;
        t.*rating = grade(t.*field);
        // The delta gets the card's value, not the new total. A shared_ptr has no ->* operator,
        // hence the get().
        delta.get()->*field = c.*field;
    };
    auto addFloat = [&](float Item::*field, std::string Item::*rating) {
        t.*field = t.*field + c.*field;
        t.*rating = grade(t.*field);
        delta.get()->*field = c.*field;
    };
    auto addBig = [&](BigDouble Item::*field, std::string Item::*rating) {
        t.*field = t.*field + c.*field;
        // Only the grade goes through a double; the stored sum stays a BigDouble.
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
            t.spellDamageGlobal = RoundTwoDecimals(t.spellDamageGlobalSecondary + t.spellDamageGlobalPrimary);
            // The grade reads the primary part, not the total: primary 10, secondary 4 and a card
            // of 2.5 give primary 12.5 and total 16.5, graded as 12.5.
            t.ratingSpellDamageGlobal = grade(t.spellDamageGlobalPrimary);
            delta->spellDamageGlobal = c.spellDamageGlobal;
            break;
        case StatType::SingleSpellDamage: {
            // Returns rather than breaks, so no empty delta is pushed.
            if (c.singleSpellName.empty() || c.singleSpellDamageValue <= 0) return;
            if (!t.singleSpellName.empty() && t.singleSpellName != c.singleSpellName) {
                // A bonus for another spell moves to the new one at the card's value.
                const ItemRef old = DeltaCardFor(t);
                // The old bonus is copied before the target's fields are overwritten, as its
                // removal needs the old name and full value. With 20 for one spell and a card of
                // 15 for another, 20 leaves, the target holds 15 and 15 is pushed.
                old->singleSpellName = t.singleSpellName;
                old->singleSpellDamageValue = t.singleSpellDamageValue;
                if (statPush_.Applied()) RemoveStatsFromSystems(old);
                t.singleSpellName = c.singleSpellName;
                t.singleSpellDamageValue = c.singleSpellDamageValue;
            } else {
                // Also covers a target without a bonus yet: it takes the card's spell name and
                // adds to its own stored value.
                t.singleSpellName = c.singleSpellName;
                t.singleSpellDamageValue = RoundTwoDecimals(c.singleSpellDamageValue + t.singleSpellDamageValue);
            }
            t.ratingSingleSpellDamage = grade(t.singleSpellDamageValue);
            delta->singleSpellName = t.singleSpellName;
            delta->singleSpellDamageValue = c.singleSpellDamageValue;
            break;
        }
        case StatType::SingleSpellExtraCharge: {
            const std::vector<SingleSpellExtraChargeEntry> incoming = CardRecords::CreateSingleSpellExtraChargeEntryList(&c);
            if (incoming.empty()) return;
            // Rebuilt through the same helper as the card's list, so both sides of the merge have
            // the same form.
            t.singleSpellExtraCharges = CardRecords::CreateSingleSpellExtraChargeEntryList(&t);
            for (const SingleSpellExtraChargeEntry& e : incoming) {
                if (e.spellName.empty() || e.count <= 0) continue;
                auto held = std::find_if(t.singleSpellExtraCharges.begin(), t.singleSpellExtraCharges.end(),
                                         [&](const SingleSpellExtraChargeEntry& h) { return h.spellName == e.spellName; });
                // Charges add up per spell: a target with 1 for one spell and a card with 2 for it
                // and 1 for another end at 3 and 1, pushed as 2 and 1.
                if (held != t.singleSpellExtraCharges.end())
                    held->count += e.count;
                else
                    t.singleSpellExtraCharges.push_back(e);
                const ItemRef one = DeltaCardFor(t);
                one->singleSpellExtraCharges = {e};
                // The single-charge fields repeat the one list entry, so both forms of the record
                // agree on the delta.
                one->singleSpellExtraCharge = true;
                one->singleSpellExtraChargeName = e.spellName;
                one->singleSpellExtraChargeCount = e.count;
                push(one);
            }
            // Runs after the whole merge, so the single-charge fields are set from the final list.
            CardRecords::SyncLegacySingleSpellExtraChargeFields(t);
            // Each entry has been pushed already; a break would push the blank delta as well.
            return;
        }
        default: return;  // stats no eternal card carries
    }
    push(delta);
}
