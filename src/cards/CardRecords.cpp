/*
 * Prices a card's next level, works out the soul power it began with, merges its spell charges,
 * counts its stat lines and turns it into a saved record and back. Saving first fills a missing
 * base power and id into the live card, then writes the big numbers as text. Loading settles level
 * and current soul power first, since the base is worked out from both, then copies the shared
 * fields and repairs what older records lack. The charge list is the main form; the single charge
 * fields are read when the list yields nothing and are rewritten from its first entry.
 */
#include "cards/CardRecords.h"

#include <algorithm>
#include <cmath>

#include "app/data/TextTrim.h"
#include "cards/CardFields.h"
#include "cards/SoulArmoryManager.h"
#include "engine/data/Hash.h"

using engine::BigDouble;

namespace {

bool Positive(const BigDouble& v) { return v > BigDouble(0.0); }

using MyGame::text::IsBlank;

// Price growth of one level: 2.0 at the first level, down by 0.02 a level to 1.04.
float PriceFactor(int upgradeCount) { return std::max(2.0f - 0.02f * static_cast<float>(upgradeCount), 1.04f); }

// Floor of a level's price. At the first level the factor is 2.0, so a card under 25 soul power
// pays this flat 5 instead of a fifth of its power.
const BigDouble kMinimumLevelCost(5.0);

}  // namespace

namespace CardRecords {

// Undoes the levels from the last to the first, taking each to have added its own price to the
// soul power. 120 with one upgrade gives 120 / 1.2 = 100, whose price of 20 confirms the step.
// With no upgrades the current value comes back unchanged.
BigDouble EstimateBaseSoulPowerFromCurrent(const BigDouble& current, int upgradeCount) {
    BigDouble value = current;
    for (int k = upgradeCount - 1; k >= 0; --k) {
        const double f = PriceFactor(k);
        const BigDouble prev = value / BigDouble(1.0 + 0.1 * f);
        // The division holds only if the level cost its percentage price. For 15 it gives 12.5,
        // whose price would be 2.5, under the floor, so the flat 5 is taken off instead and the
        // result is 10.
        if (prev * BigDouble(0.1) * BigDouble(f) >= kMinimumLevelCost) {
            value = prev;
        } else {
            value = value - kMinimumLevelCost;  // that level cost the minimum
            // Too little power for the claimed number of levels. Callers here read a zero as no
            // estimate and use the current soul power.
            if (value < BigDouble(0.0)) return BigDouble(0.0);
        }
    }
    return value;
}

// Ten percent of the soul power times the level's factor: 100 power after 10 upgrades costs 100 *
// 0.1 * 1.8 = 18. EstimateBaseSoulPowerFromCurrent inverts this formula, so the two must change
// together.
BigDouble CalculateUpgradeCost(const Item* item) {
    if (!item) return kMinimumLevelCost;
    const double factor = PriceFactor(item->upgradeCount());
    const BigDouble raw = item->soulPower * BigDouble(0.1) * BigDouble(factor);
    return raw < kMinimumLevelCost ? kMinimumLevelCost : raw;
}

void EnsureBaseSoulPowerInitialized(Item& item) {
    // A base already known is kept, which makes repeated calls harmless. An estimate over it could
    // drift from the real starting value.
    if (Positive(item.baseSoulPower)) return;
    if (!Positive(item.soulPower)) {
        item.baseSoulPower = BigDouble(0.0);
    } else if (item.cLvl >= 2) {
        // Level 1 means no upgrades, so a card at level n has n - 1 levels to undo.
        const BigDouble estimate = EstimateBaseSoulPowerFromCurrent(item.soulPower, item.cLvl - 1);
        item.baseSoulPower = Positive(estimate) ? estimate : item.soulPower;
    } else {
        item.baseSoulPower = item.soulPower;
    }
}

bool EnsureItemIdAssigned(Item& item) {
    // An existing id must stay as it is, because saved loadouts name their cards by id.
    if (!IsBlank(item.itemId)) return false;
    item.itemId = engine::NewGuidHex();
    return true;
}

void EnsureItemEffectListsInitialized(Item&) {
    // The affix and mythic lists are plain members here: always present.
}

// Takes the base from the record's text, else from its whole number, else estimates it from the
// level, else uses the current soul power. The result is never below zero.
BigDouble ResolveStoredBaseSoulPower(const ItemData& data, const BigDouble& current,
                                                       int startLevel) {
    BigDouble stored(0.0);
    // Text that is present wins even if it yields zero; the whole number is then not tried and the
    // estimate takes over.
    if (!IsBlank(data.baseSoulPowerStr))
        stored = ParseBigDoubleOrZero(data.baseSoulPowerStr);
    else if (data.baseSoulPower > 0)
        stored = BigDouble(static_cast<double>(data.baseSoulPower));
    BigDouble result;
    if (Positive(stored)) {
        result = stored;
    } else if (startLevel - 1 < 1) {
        result = current;
    } else {
        const BigDouble estimate = EstimateBaseSoulPowerFromCurrent(current, startLevel - 1);
        result = Positive(estimate) ? estimate : current;
    }
    return result < BigDouble(0.0) ? BigDouble(0.0) : result;
}

bool IsArtifactItemData(const ItemData& data) {
    // Either mark is enough here. CreateItemFromData then sets both on the card, so later code may
    // test one of them.
    return data.cardType == CardType::Artifact || data.isArtifactCard;
}

bool LooksLikeLegacyPremiumArtifactData(const ItemData& data) {
    if (!IsArtifactItemData(data) || data.isPremiumArtifact || data.name != "Artifact Card") return false;
    if (data.artifactEffectType != ArtifactEffectType::None &&
        data.artifactEffectType != ArtifactEffectType::SoulRefillCurrentSlider)
        return false;
    // A value of zero or less counts as not set and stands for the full 100.
    const float v = data.artifactEffectValue > 0.0f ? data.artifactEffectValue : 100.0f;
    // The tolerance grows with the value; near 100 it is 0.0001, so float noise passes but 99.99
    // does not.
    return std::fabs(100.0f - v) < 0.000001f * std::max(100.0f, std::fabs(v));
}

BigDouble ParseBigDoubleOrZero(const std::string& text) {
    if (IsBlank(text)) return BigDouble(0.0);
    return BigDouble::ParseOrZero(text);
}

void SanitizeLegacyEternalMythicData(Item& item) {
    // A template card gets a replacement effect at a fixed 100; the two named effects map to
    // damage and health, and whatever else it held becomes the souls effect.
    if (item.IsLegacyMythicTemplateCard()) {
        switch (item.mythicEffect) {
            case EternalMythicEffect::BoomerangExtraBounces: item.mythicEffect = EternalMythicEffect::DoubleDamage; break;
            case EternalMythicEffect::PiercingExtraArrows: item.mythicEffect = EternalMythicEffect::DoubleHealth; break;
            default: item.mythicEffect = EternalMythicEffect::FutureEternalSouls; break;
        }
        item.mythicEffectValue = 100.0f;
        item.mythicGoldMinutes = 0;
    }
    // From here on the cleaning applies to every card, not just the template ones.
    item.mythicBoomerangExtraBounces = 0;
    item.mythicPiercingExtraArrows = 0;
    item.mythicGrenadeSizePercent = 0.0f;
    // Entries are dropped by the effect's number, 1 to 3, so renumbering the enum would change
    // which saved effects survive.
    std::erase_if(item.appliedMythicEffects, [](const AppliedMythicEffect& e) {
        const int v = static_cast<int>(e.effect);
        return v >= 1 && v <= 3;
    });
}

// ---- extra charges ----

void AddSingleSpellExtraChargeEntry(ExtraChargeMap* map, const std::string& spellName, int count) {
    // Empty names and counts below one add nothing, so every entry made here has a name and at
    // least one charge.
    if (!map || spellName.empty() || count <= 0) return;
    for (SingleSpellExtraChargeEntry& e : *map)
        if (e.spellName == spellName) {
            // Fire 1, Ice 2, Fire 2 becomes Fire 3, Ice 2: the first appearance keeps its place,
            // which decides the entry mirrored in the single fields.
            e.count += count;
            return;
        }
    map->push_back({spellName, count});
}

namespace {
// One body serves both the live card and its record, which must therefore keep the same names for
// these fields.
template <class Card>
std::vector<SingleSpellExtraChargeEntry> MergedExtraCharges(const Card& card) {
    CardRecords::ExtraChargeMap map;
    for (const SingleSpellExtraChargeEntry& e : card.singleSpellExtraCharges)
        AddSingleSpellExtraChargeEntry(&map, e.spellName, e.count);
    // The single form counts only when the list gives nothing. Adding both would double the first
    // entry, since the single fields mirror it.
    if (map.empty()) {
        int count = card.singleSpellExtraChargeCount;
        // A set flag without a count means one charge.
        if (count < 1) count = card.singleSpellExtraCharge ? 1 : 0;
        AddSingleSpellExtraChargeEntry(&map, card.singleSpellExtraChargeName, count);
    }
    return map;
}
}  // namespace

std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargeEntryList(const Item* item) {
    return item ? MergedExtraCharges(*item) : std::vector<SingleSpellExtraChargeEntry>{};
}

std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargeEntryList(
    const ItemData* data) {
    return data ? MergedExtraCharges(*data) : std::vector<SingleSpellExtraChargeEntry>{};
}

void SyncLegacySingleSpellExtraChargeFields(Item& item) {
    // The list is rebuilt before the single fields are overwritten, because they may be its only
    // source. A second call changes nothing.
    item.singleSpellExtraCharges = CreateSingleSpellExtraChargeEntryList(&item);
    if (item.singleSpellExtraCharges.empty()) {
        item.singleSpellExtraCharge = false;
        item.singleSpellExtraChargeName.clear();
        item.singleSpellExtraChargeCount = 0;
    } else {
        item.singleSpellExtraCharge = true;
        item.singleSpellExtraChargeName = item.singleSpellExtraCharges.front().spellName;
        item.singleSpellExtraChargeCount = item.singleSpellExtraCharges.front().count;
    }
}


int GetSlotIndexFromItem(const Item* card) {
    if (!card) return -1;
    switch (card->cardType) {
        case CardType::Bow: return 0;
        case CardType::Armor: return 1;
        case CardType::Spell: return 2;
        default: return -1;
    }
}

int CountActiveStatLines(const Item* card) {
    if (!card) return 0;
    const Item& c = *card;
    // An artifact has at most one line, whatever other stats its fields hold.
    if (c.IsArtifact()) return c.artifactEffectType != ArtifactEffectType::None ? 1 : 0;
    const BigDouble zero(0.0);
    int lines = 0;
    for (bool present : {c.attack > 0, c.attackSpeed > 0, c.attackDamagePercent > 0, c.critChance > 0,
                         c.critDamage > 0, c.finalDamage > 0, c.accuracy > 0, c.flatHP > zero, c.maxHPPercent > 0,
                         c.lifeRegenFlat > zero, c.lifeRegenPercent > 0, c.lifeOnHit > zero,
                         c.thornsDamagePercent > 0, c.soulPowerChance > 0, c.spellDamageGlobalPrimary > 0,
                         c.abilityHaste > 0, c.spellPenetration > 0})
        lines += present ? 1 : 0;
    // Counts the second global line, or the total of a card that has no primary part. A card with
    // primary 12 and total 12 is not counted twice.
    if (c.spellDamageGlobalSecondary > 0 || (c.spellDamageGlobalPrimary <= 0 && c.spellDamageGlobal > 0)) ++lines;
    if (c.singleSpellDamageValue > 0 && !c.singleSpellName.empty()) ++lines;
    // Charges count as one line together, however many spells they cover.
    if (!CreateSingleSpellExtraChargeEntryList(card).empty()) ++lines;
    if (!c.legendaryAffixes.empty())
        lines += static_cast<int>(std::count_if(c.legendaryAffixes.begin(), c.legendaryAffixes.end(),
                                                [](const AppliedLegendaryAffix& a) { return a.prefix != LegendaryPrefix::None; }));
    else if (c.legendaryPrefix != LegendaryPrefix::None)
        ++lines;
    return lines;
}

Rarity GetEquippedViewRarity(const Item* card) {
    // Mythic content outranks the line count. A null card has no lines and comes out as Rare.
    if (card && (card->isMythicEffectCard || card->HasAnyMythicBonuses())) return Rarity::Legendary;
    return CountActiveStatLines(card) > 1 ? Rarity::Epic : Rarity::Rare;
}

}  // namespace CardRecords

// ---- a card's saved record and back ----

ItemData SoulArmoryManager::CreateItemData(Item& item, int slotIndex) {
    // Saving changes the live card: a missing base and id are stored on it too, so the record and
    // the card agree from then on.
    CardRecords::EnsureBaseSoulPowerInitialized(item);
    CardRecords::EnsureItemIdAssigned(item);
    const std::vector<SingleSpellExtraChargeEntry> charges = CardRecords::CreateSingleSpellExtraChargeEntryList(&item);

    ItemData d;
    d.itemId = item.itemId;
    d.cLvl = item.cLvl;
    CardFields::Copy(item, d, CardFields::All);
    d.rarity = item.rarity;
    d.soulPowerStr = item.soulPower.ToString();
    // After the call above, the fallback matters just for a card whose own soul power is not
    // positive.
    d.baseSoulPowerStr = (Positive(item.baseSoulPower) ? item.baseSoulPower : item.soulPower).ToString();
    d.name = item.name;
    d.cardType = item.cardType;
    d.isArtifactCard = item.IsArtifact();
    d.stackCount = std::max(1, item.stackCount);
    d.upgradeCount = item.upgradeCount();
    // The list, and the older single form mirroring its first entry.
    d.singleSpellExtraCharges = charges;
    d.singleSpellExtraCharge = !charges.empty();
    d.singleSpellExtraChargeName = charges.empty() ? std::string() : charges.front().spellName;
    d.singleSpellExtraChargeCount = charges.empty() ? 0 : charges.front().count;
    d.slotIndex = slotIndex;
    return d;
}

Item SoulArmoryManager::CreateItemFromData(const ItemData& data) {
    // Without a saved level the upgrade count gives it: 4 upgrades mean level 5.
    const int startLevel = data.cLvl > 0 ? data.cLvl : data.upgradeCount + 1;
    const BigDouble current = !IsBlank(data.soulPowerStr) ? BigDouble::ParseOrZero(data.soulPowerStr)
                                                          : BigDouble(static_cast<double>(data.soulPower));
    Item item(data.attack, data.attackSpeed, data.critChance, data.critDamage, data.finalDamage, data.rarity, current,
              data.cardType, startLevel);
    CardFields::Copy(data, item, CardFields::All);
    // Worked out after the field copy, so this value stands over anything the copy brought.
    item.baseSoulPower = CardRecords::ResolveStoredBaseSoulPower(data, current, startLevel);
    if (!IsBlank(data.name)) item.name = data.name;
    item.dropWorldClvl = std::max(0, data.dropWorldClvl);
    // A record with just the total gets it as its primary part, the one the card view draws and
    // CountActiveStatLines counts first.
    if (item.spellDamageGlobal > 0.0f && !(item.spellDamageGlobalPrimary > 0.0f))
        item.spellDamageGlobalPrimary = item.spellDamageGlobal;

    item.singleSpellExtraCharges = CardRecords::CreateSingleSpellExtraChargeEntryList(&data);
    item.singleSpellExtraCharge = !item.singleSpellExtraCharges.empty();
    item.singleSpellExtraChargeName = item.singleSpellExtraCharge ? item.singleSpellExtraCharges.front().spellName : "";
    item.singleSpellExtraChargeCount = item.singleSpellExtraCharge ? item.singleSpellExtraCharges.front().count : 0;

    item.isArtifactCard = CardRecords::IsArtifactItemData(data);
    if (item.isArtifactCard) item.cardType = CardType::Artifact;
    item.isPremiumArtifact = data.isPremiumArtifact || CardRecords::LooksLikeLegacyPremiumArtifactData(data);
    item.stackCount = std::max(1, data.stackCount);
    // Runs after the premium check, which reads the untouched record.
    if (item.isArtifactCard && item.artifactEffectType == ArtifactEffectType::None) {
        item.artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
        if (!(item.artifactEffectValue > 0.0f)) item.artifactEffectValue = 100.0f;
    }

    // The saved next stat, unless the card has no such line.
    if (item.statToUpgradeNext == StatType::None) {
        item.SelectNextStatToUpgrade();
    } else {
        // Asked once the fields above are settled, so a stat filled in during loading can be
        // found.
        const std::vector<StatType> available = item.GetAvailableStats();
        if (std::find(available.begin(), available.end(), item.statToUpgradeNext) == available.end())
            item.SelectNextStatToUpgrade();
    }

    if (!IsBlank(data.itemId)) item.itemId = data.itemId;
    // Comes last so that it cleans everything the copy carried over from the record.
    CardRecords::SanitizeLegacyEternalMythicData(item);
    return item;
}
