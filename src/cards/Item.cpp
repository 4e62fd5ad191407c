/*
 * Creates soul cards, copies them with their fields put in order, and raises one stat per level.
 * The stat is chosen ahead of time: Upgrade raises the one stored in statToUpgradeNext, then draws
 * the next from those the card has. The constructor makes no such choice, and a draw sees just the
 * stats present at that moment, so SelectNextStatToUpgrade belongs after the stats are filled in.
 */
#include "cards/Item.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/data/Hash.h"
#include "engine/data/TextFormat.h"

using engine::BigDouble;

namespace {

// Halves to even, at two decimals.
float RoundTo2(float value) {
    // So 0.125 becomes 0.12 and 0.375 becomes 0.38.
    return static_cast<float>(engine::text::RoundHalfToEven(static_cast<double>(value), 2));
}

bool Positive(const BigDouble& v) { return v > BigDouble(0.0); }

}  // namespace

// A start level below 2, negatives included, becomes 1. soulPower and baseSoulPower begin equal;
// Upgrade later adds to the first and leaves the second as the starting value.
Item::Item(int attack_, int attackSpeed_, float critChance_, float critDamage_, float finalDamage_, Rarity rarity_,
           BigDouble soulPower_, CardType cardType_, int startLevel)
    : itemId(engine::NewGuidHex()),
      cLvl(startLevel < 2 ? 1 : startLevel),
      name(GenerateName(rarity_)),
      rarity(rarity_),
      soulPower(soulPower_),
      baseSoulPower(soulPower_),
      cardType(cardType_),
      isArtifactCard(cardType_ == CardType::Artifact),
      attack(attack_),
      attackSpeed(attackSpeed_),
      critChance(critChance_),
      critDamage(critDamage_),
      finalDamage(finalDamage_) {}

// The copy keeps the source's itemId and gets a fresh one just when that is empty, so two items
// can share an id. The lock is not carried over.
Item Item::CopyOf(const Item& other) {
    Item copy = other;
    if (copy.itemId.empty()) copy.itemId = engine::NewGuidHex();
    copy.isLocked = false;
    copy.stackCount = std::max(1, other.stackCount);
    // A card without a positive base value takes its present soul power as the base.
    copy.baseSoulPower = Positive(other.baseSoulPower) ? other.baseSoulPower : other.soulPower;

    // The older single form first, so an empty list can fall back to it.
    copy.singleSpellExtraChargeCount = std::max(0, copy.singleSpellExtraChargeCount);
    // With the flag on, a missing count means one charge; with the flag off, the name is cleared
    // as well.
    if (copy.singleSpellExtraChargeCount < 1) {
        if (copy.singleSpellExtraCharge) {
            copy.singleSpellExtraChargeCount = 1;
        } else {
            copy.singleSpellExtraChargeName.clear();
            copy.singleSpellExtraChargeCount = 0;
        }
    }
    // A charge that names no spell can't be used, so it is dropped before it could reach the list.
    if (copy.singleSpellExtraCharge && copy.singleSpellExtraChargeName.empty()) {
        copy.singleSpellExtraCharge = false;
        copy.singleSpellExtraChargeCount = 0;
    }

    copy.singleSpellExtraCharges.clear();
    // Entries without a name or a positive count are left out. If none remain, the single form
    // becomes the list: flag on, name "X" and count 0 end up as one entry, X with count 1.
    for (const auto& e : other.singleSpellExtraCharges)
        if (!e.spellName.empty() && e.count > 0) copy.singleSpellExtraCharges.push_back(e);
    if (copy.singleSpellExtraCharges.empty() && copy.singleSpellExtraCharge && !copy.singleSpellExtraChargeName.empty())
        copy.singleSpellExtraCharges.push_back(
            {copy.singleSpellExtraChargeName, std::max(1, copy.singleSpellExtraChargeCount)});
    // The first entry is written back so that both forms agree: a list holding A with count 3 sets
    // the single name to A and its count to 3.
    if (!copy.singleSpellExtraCharges.empty()) {
        copy.singleSpellExtraCharge = true;
        copy.singleSpellExtraChargeName = copy.singleSpellExtraCharges.front().spellName;
        copy.singleSpellExtraChargeCount = copy.singleSpellExtraCharges.front().count;
    }
    return copy;
}

std::string Item::GenerateName(Rarity rarity) {
    std::string name(RarityName(rarity));
    // A rarity without a name shows its number instead, so value 9 gives "9 Soul Card".
    if (name.empty()) name = std::to_string(static_cast<int>(rarity));
    return name + " Soul Card";
}

bool Item::IsLegacyMythicTemplateCard() const {
    const int e = static_cast<int>(mythicEffect);
    return isMythicEffectCard && e >= 1 && e <= 3;
}

float Item::GetLinearUpgradeIncrementPercentage() const {
    switch (rarity) {
        case Rarity::Common: return 0.06f;
        case Rarity::Uncommon: return 0.08f;
        case Rarity::Rare: return 0.10f;
        case Rarity::Epic: return 0.12f;
        case Rarity::Legendary: return 0.14f;
    }
    // Rarities not listed above grow by 10% per level.
    return 0.10f;
}

// Raises the stored stat, then the level, then draws the next stat. The earlier level-ups must be
// counted before cLvl changes, because c divides them out. With a rate of 0.10, a fractional stat
// of 2.0 goes to 2.2 at n = 0, and at n = 1 it gains 0.10 * 2.2 / 1.1 = 0.2 again, giving 2.4.
void Item::Upgrade(const BigDouble& paidSoulPower) {
    const float a = GetLinearUpgradeIncrementPercentage();
    const int n = upgradeCount();
    // v / c is the stat before any level-up, so every level adds the same amount.
    const float c = 1.0f + a * static_cast<float>(n);
    auto whole = [&](int& v) {
        // Whole stats round the step up: 20 at a rate of 0.06 gives 1.2, so 2 is added.
        const float step = std::ceil(a * (static_cast<float>(v) / c));
        // Converting NaN or infinity to int is undefined in C++, so such a step counts as 1.
        v += std::isfinite(step) ? std::max(1, static_cast<int>(step)) : 1;
    };
    auto frac = [&](float& v) { v += a * (v / c); };
    auto big = [&](BigDouble& v) {
        const double d = static_cast<double>(a) * n + 1.0;
        v = v + (v / BigDouble(d)) * BigDouble(static_cast<double>(a));
    };

    switch (statToUpgradeNext) {
        case StatType::Attack: whole(attack); break;
        case StatType::AttackSpeed: whole(attackSpeed); break;
        case StatType::Accuracy: whole(accuracy); break;
        case StatType::CritChance: frac(critChance); break;
        case StatType::CritDamage: frac(critDamage); break;
        case StatType::FinalDamage: frac(finalDamage); break;
        case StatType::MaxHPPercent: frac(maxHPPercent); break;
        case StatType::LifeRegenPercent: frac(lifeRegenPercent); break;
        case StatType::ThornsDamage: frac(thornsDamagePercent); break;
        case StatType::SoulPowerChance: frac(soulPowerChance); break;
        case StatType::AbilityHaste: frac(abilityHaste); break;
        case StatType::SingleSpellDamage: frac(singleSpellDamageValue); break;
        case StatType::AttackDamagePercent: frac(attackDamagePercent); break;
        case StatType::SpellPenetration: frac(spellPenetration); break;
        case StatType::FlatHP: big(flatHP); break;
        case StatType::LifeRegenFlat: big(lifeRegenFlat); break;
        case StatType::LifeOnHit: big(lifeOnHit); break;
        // This stat is the sum of two parts, and a level-up raises one of them. Variant 1 means
        // the secondary part, which is also taken when there is no primary.
        case StatType::SpellDamageGlobal: {
            const bool secondaryUp = spellDamageGlobalSecondary > 0.0f;
            bool useSecondary = (statToUpgradeNextVariant == 1 && secondaryUp) ||
                                (spellDamageGlobalPrimary <= 0.0f && secondaryUp);
            float* part = useSecondary ? &spellDamageGlobalSecondary : &spellDamageGlobalPrimary;
            float* other = useSecondary ? &spellDamageGlobalPrimary : &spellDamageGlobalSecondary;
            if (*part <= 0.0f && *other > 0.0f) part = other;
            if (*part > 0.0f) {
                *part = RoundTo2(*part + a * *part / c);
                // The total is rebuilt from the parts. At a rate of 0.10 and n = 0, parts 0.10 and
                // 0.05 with the primary chosen become 0.11 and 0.05, total 0.16.
                spellDamageGlobal = RoundTo2(spellDamageGlobalPrimary + spellDamageGlobalSecondary);
            }
            break;
        }
        default: break;  // stats a level-up does not raise
    }

    // Level and soul power rise even when the switch raised nothing, as with StatType::None.
    cLvl += 1;
    soulPower = soulPower + paidSoulPower;
    SelectNextStatToUpgrade();
}

// Lists stats already above zero, so a level-up strengthens what a card has and doesn't add a new
// kind. Unlock cards, upgrade stones and artifacts return an empty list.
std::vector<StatType> Item::GetAvailableStats() const {
    std::vector<StatType> stats;
    if (isSpellUnlockCard || isSpellUpgradeStone || IsArtifact()) return stats;
    auto add = [&](bool present, StatType s) {
        if (present) stats.push_back(s);
    };
    add(attack > 0, StatType::Attack);
    add(attackSpeed > 0, StatType::AttackSpeed);
    add(critChance > 0, StatType::CritChance);
    add(critDamage > 0, StatType::CritDamage);
    add(finalDamage > 0, StatType::FinalDamage);
    add(accuracy > 0, StatType::Accuracy);
    add(attackDamagePercent > 0, StatType::AttackDamagePercent);
    if (cardType == CardType::Spell) {
        add(spellDamageGlobal > 0, StatType::SpellDamageGlobal);
        add(abilityHaste > 0, StatType::AbilityHaste);
        add(spellPenetration > 0, StatType::SpellPenetration);
        // Needs the spell's name as well, since the bonus applies to that one spell.
        add(singleSpellDamageValue > 0 && !singleSpellName.empty(), StatType::SingleSpellDamage);
    } else if (cardType == CardType::Armor) {
        add(Positive(flatHP), StatType::FlatHP);
        add(maxHPPercent > 0, StatType::MaxHPPercent);
        add(Positive(lifeRegenFlat), StatType::LifeRegenFlat);
        add(lifeRegenPercent > 0, StatType::LifeRegenPercent);
        add(Positive(lifeOnHit), StatType::LifeOnHit);
        add(thornsDamagePercent > 0, StatType::ThornsDamage);
    }
    add(soulPowerChance > 0, StatType::SoulPowerChance);
    return stats;
}

void Item::SelectNextStatToUpgrade() {
    // Reset first, or a 1 left from an earlier draw would stay with a stat that has no variants.
    statToUpgradeNextVariant = 0;
    const std::vector<StatType> stats = GetAvailableStats();
    if (stats.empty()) {
        statToUpgradeNext = StatType::None;
        return;
    }
    // The upper bound is exclusive: three stats give index 0, 1 or 2.
    statToUpgradeNext = stats[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(stats.size())))];
    if (statToUpgradeNext != StatType::SpellDamageGlobal) return;
    // With both parts present either is equally likely; with just the secondary the variant is 1,
    // otherwise it stays 0.
    if (spellDamageGlobalPrimary > 0 && spellDamageGlobalSecondary > 0)
        statToUpgradeNextVariant = engine::Random::value() < 0.5f ? 0 : 1;
    else if (spellDamageGlobalSecondary > 0)
        statToUpgradeNextVariant = 1;
}
