// The roll of a freshly drawn soul card: stat lines from the type's pool, values inside
// the world's ranges with a rarity floor, grades, a prefix for Legendary cards and the
// soul power the grades are worth.
#include "cards/Card.h"

#include <algorithm>
#include <cmath>

#include "cards/CardFields.h"
#include "cards/CardHooks.h"
#include "cards/StatRollConfig.h"
#include "engine/core/Random.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "spells/SpellManager.h"
#include "state/RunView.h"

using engine::BigDouble;

namespace {

// Nearest, halves to even (the default rounding mode).
float RoundTo(float value, int decimals) {
    // An exact half goes to the even digit: 0.125 at two decimals becomes 0.12.
    return static_cast<float>(engine::text::RoundHalfToEven(static_cast<double>(value), decimals));
}
int RoundWhole(float value) { return engine::Mathf::RoundToInt(value); }

// Without a run, rolls use the ranges of world 1.
int CurrentWorld() {
    const RunView* run = RunView::Current();
    return run ? run->WorldNumber() : 1;
}

// The grade the soul power counts, over a plain [low, high] range.
std::string SoulGrade(float value, float low, float high) {
    // An empty range would divide by zero below. CalculateSoulPower passes one at world 1, where a
    // range from 1 to the world number is [1, 1], and the value then grades "E".
    if (low >= high) return "E";
    const float t = (value - low) / (high - low);
    if (t < 0) return "E";
    // The steps are eighths of the range, and a value above the range still earns the top grade.
    // For example, 8 in [1, 15] gives 7 / 14 = 0.5, an "A".
    if (t > 1 || t >= 0.875f) return "SS";
    if (t >= 0.75f) return "S+";
    if (t >= 0.625f) return "S";
    if (t >= 0.5f) return "A";
    if (t >= 0.375f) return "B";
    if (t >= 0.25f) return "C";
    if (t >= 0.125f) return "D";
    return "E";
}

}  // namespace

// The floor is a share of the stat's range, not an absolute value. WeightedRoll starts there, so a
// Legendary roll in [10, 50] cannot fall below 20.
float Card::RarityValueFloor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return 0.0f;
        case Rarity::Uncommon: return 0.05f;
        case Rarity::Rare: return 0.10f;
        case Rarity::Epic: return 0.18f;
        case Rarity::Legendary: return 0.25f;
    }
    return 0.0f;
}

// The count includes the core stat. Legendary has no more lines than Epic; it can get a prefix
// instead. Eternal rolls do not use this number.
int Card::RarityStatLineCount(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return 1;
        case Rarity::Uncommon: return 2;
        case Rarity::Rare: return 3;
        case Rarity::Epic:
        case Rarity::Legendary: return 4;
    }
    return 1;
}

// Scales the whole soul power result, including the part a card gets without any graded stat.
// Common and Uncommon share one factor, so between them only the number and quality of lines make
// a difference.
float Card::RaritySoulPowerFactor(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common:
        case Rarity::Uncommon: return 0.4f;
        case Rarity::Rare: return 0.6f;
        case Rarity::Epic: return 0.8f;
        case Rarity::Legendary: return 1.0f;
    }
    return 0.2f;
}

// Each grade is worth 12.5 points more than the one below, up to 100 for both "SS" and "S++". An
// empty or unknown grade is worth 0, so it adds nothing to the sum.
float Card::GradeValue(const std::string& grade) {
    static const std::pair<const char*, float> kValues[] = {{"E", 12.5f}, {"D", 25},  {"C", 37.5f},
                                                            {"B", 50},    {"A", 62.5f}, {"S", 75},
                                                            {"S+", 87.5f}, {"SS", 100}, {"S++", 100}};
    for (const auto& [name, value] : kValues)
        if (grade == name) return value;
    return 0.0f;
}

// Ten world numbers form one world, with stages 1 to 10. World number 1 gives 11, 10 gives 20, 11
// gives 21 and 25 gives 35. Numbers below 1 give 0, which KeptItem relies on when there is no run.
int Card::ComputeClvlFromWorldNumber(int worldNumber) {
    if (worldNumber < 1) return 0;
    const int world = (worldNumber - 1) / 10 + 1;
    const int stage = (worldNumber - 1) % 10 + 1;
    return world * 10 + stage;
}

// Builds a separate Item from the numbers on the card, then lays the rolled item's fields over
// them. Being a new object, it does not change when this card is rolled again.
std::shared_ptr<Item> Card::KeptItem() const {
    auto item = std::make_shared<Item>(attack, attackSpeed, critChance, critDamage, finalDamage, cardRarity, soulPower,
                                       cardType, 1);
    item->accuracy = accuracy;
    item->attackDamagePercent = attackDamagePercent;
    const Item* rolled = boundItem.get();
    // Without a rolled item only the card's own numbers are available, and the drop level is
    // worked out here: 0 outside a run, not the world 1 that rolling falls back to.
    if (!rolled) {
        const int world = RunView::Current() ? RunView::Current()->WorldNumber() : 0;
        item->dropWorldClvl = ComputeClvlFromWorldNumber(world);
        return item;
    }
    // The rolled card's accuracy is the true one; the view may show a rounded value.
    const unsigned kind = cardType == CardType::Spell   ? CardFields::Spell
                          : cardType == CardType::Armor ? CardFields::Armor
                                                        : 0u;
    // This has to follow the assignments above, so that the rolled values replace the shown ones.
    // The Roll group is copied for every type; only spells and armor add a group of their own.
    CardFields::Copy(*rolled, *item, CardFields::Roll | kind);
    if (cardType == CardType::Spell)
        for (const auto& entry : rolled->singleSpellExtraCharges)
            if (!entry.spellName.empty() && entry.count > 0) item->singleSpellExtraCharges.push_back(entry);
    return item;
}

// The exponent bends the distribution: a factor above 1 pulls rolls towards the low end, one below
// 1 towards the high end. For a Rare card in [10, 50] with factor 2 and a draw of 0.5, t is 0.1 +
// 0.25 * 0.9 = 0.325 and the result is 23.
float Card::WeightedRoll(float min, float max, float factor) const {
    // An empty or reversed range returns its lower end without drawing a random number.
    if (min >= max) return min;
    const float u = engine::Random::value();
    const float floor = RarityValueFloor(cardRarity);
    const float t = std::clamp(floor + std::pow(u, factor) * (1.0f - floor), 0.0f, 1.0f);
    return min + (max - min) * t;
}

// Takes a copy without duplicates or None, so the caller's list need not outlive the call. Null
// clears the exclusions.
void Card::SetEternalExcludedPrimaryStats(const std::vector<StatType>* stats) {
    eternalExcludedPrimaryStats.clear();
    if (!stats) return;
    for (StatType s : *stats)
        if (s != StatType::None &&
            std::find(eternalExcludedPrimaryStats.begin(), eternalExcludedPrimaryStats.end(), s) ==
                eternalExcludedPrimaryStats.end())
            eternalExcludedPrimaryStats.push_back(s);
}

// Clears only the fields on the card itself; the bound item keeps its values. CalculateSoulPower
// reads the bow stats from these fields, so a leftover from an earlier roll would count towards
// the new one.
void Card::ResetViewStats() {
    attack = attackSpeed = accuracy = 0;
    critChance = critDamage = finalDamage = attackDamagePercent = 0;
    maxHPPercent = lifeRegenPercent = thornsDamagePercent = soulPowerChance = 0;
    spellDamageGlobal = abilityHaste = spellPenetration = singleSpellDamageValue = 0;
    flatHP = lifeRegenFlat = lifeOnHit = BigDouble(0.0);
    soulPower = BigDouble(0.0);
    singleSpellName.clear();
    singleSpellExtraChargeName.clear();
    singleSpellExtraCharge = false;
    singleSpellExtraChargeCount = 0;
}

// The bound item must exist, and both callers create it first. An effect or a positive value
// already on the item is kept, and nothing here is random.
void Card::AssignArtifact(int world) {
    ResetViewStats();
    Item& item = *boundItem;
    item.cardType = CardType::Artifact;
    item.isArtifactCard = true;
    item.isPremiumArtifact = false;
    if (item.artifactEffectType == ArtifactEffectType::None)
        item.artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    if (item.artifactEffectValue <= 0) item.artifactEffectValue = 100;
    item.dropWorldClvl = ComputeClvlFromWorldNumber(world);
    item.rarity = cardRarity;
    // Artifacts carry no soul power and have no stat to upgrade.
    item.soulPower = item.baseSoulPower = BigDouble(0.0);
    item.statToUpgradeNext = StatType::None;
    item.statToUpgradeNextVariant = 0;
    soulPower = BigDouble(0.0);
}

void Card::AssignRandomStats() {
    // Cleared before any branch, so that after a normal roll the caller does not see the stat of
    // an earlier eternal one.
    lastEternalRolledPrimaryStat = StatType::None;
    if (useEternalWaveRules) {
        AssignRandomStatsEternal();
        return;
    }
    // A gamble card returns before anything on it or its item is changed.
    if (isGambleCard) return;
    if (boundItem)
        boundItem->cardType = cardType;
    else
        boundItem = std::make_shared<Item>(0, 0, 0, 0, 0, cardRarity, BigDouble(0.0), cardType, 1);
    boundItem->isArtifactCard = cardType == CardType::Artifact;

    const int world = CurrentWorld();
    if (cardType == CardType::Artifact) {
        AssignArtifact(world);
        return;
    }
    int lines = RarityStatLineCount(cardRarity);
    boundItem->dropWorldClvl = ComputeClvlFromWorldNumber(world);
    ResetViewStats();

    // The core stat, then distinct picks from the type's secondary pool.
    const bool coinLow = cardType != CardType::None && engine::Random::value() < 0.5f;
    StatType core = StatType::None;
    std::vector<StatType> pool;
    switch (cardType) {
        case CardType::Bow:
            core = coinLow ? StatType::Attack : StatType::AttackDamagePercent;
            pool = {coinLow ? StatType::AttackDamagePercent : StatType::Attack,
                    StatType::AttackSpeed,
                    StatType::CritChance,
                    StatType::CritDamage,
                    StatType::FinalDamage,
                    StatType::Accuracy,
                    StatType::SoulPowerChance};
            break;
        case CardType::Armor:
            core = coinLow ? StatType::FlatHP : StatType::MaxHPPercent;
            pool = {coinLow ? StatType::MaxHPPercent : StatType::FlatHP,
                    StatType::LifeRegenFlat,
                    StatType::LifeRegenPercent,
                    StatType::LifeOnHit,
                    StatType::ThornsDamage,
                    StatType::SoulPowerChance,
                    StatType::Accuracy};
            break;
        case CardType::Spell:
            core = coinLow ? StatType::SpellDamageGlobal : StatType::AbilityHaste;
            pool = {coinLow ? StatType::AbilityHaste : StatType::SpellDamageGlobal,
                    StatType::SpellPenetration,
                    StatType::SingleSpellDamage,
                    StatType::SingleSpellExtraCharge,
                    StatType::SoulPowerChance,
                    StatType::Accuracy};
            break;
        default: pool = {StatType::SoulPowerChance, StatType::Accuracy}; break;
    }
    // The core uses up one line, so a Rare card has the core and two picks.
    if (core != StatType::None) {
        AssignStat(core, world, nullptr);
        --lines;
    }
    // Running out of stats ends the loop early: the default pool holds two, so four lines still
    // give two stats.
    for (; lines > 0 && !pool.empty(); --lines) {
        const int index = engine::Random::Range(0, static_cast<int>(pool.size()));
        const StatType stat = pool[static_cast<size_t>(index)];
        // Removing the pick keeps the lines distinct.
        pool.erase(pool.begin() + index);
        AssignStat(stat, world, nullptr);
    }

    LegendaryPrefix prefix = LegendaryPrefix::None;
    float prefixValue = 0;
    // The rarity test comes first, so other cards draw no random numbers for a prefix.
    const bool hasPrefix = cardRarity == Rarity::Legendary && RollLegendaryPrefix(prefix, prefixValue);
    // All lines must be assigned by now, because the soul power is summed from the values they
    // left on the card and the item. The prefix has no part in it.
    CalculateSoulPower(world);
    if (hasPrefix) {
        boundItem->legendaryPrefix = prefix;
        boundItem->legendaryPrefixValue = prefixValue;
        boundItem->ratingLegendaryPrefix = "SS";
    }
    boundItem->SelectNextStatToUpgrade();
}

// Writes one stat with its grade to the bound item, and the bow stats and accuracy to the card's
// own fields too. An override replaces only the random roll: it is still rounded, and graded
// against the same world.
void Card::AssignStat(StatType stat, int world, const float* overrideValue) {
    if (!boundItem) return;
    Item& item = *boundItem;
    // An extra charge has no rolled value or grade, so it is handled before the range lookup, and
    // an override is ignored.
    if (stat == StatType::SingleSpellExtraCharge) {
        const bool hadFlag = item.singleSpellExtraCharge;
        item.singleSpellExtraCharge = true;
        if (item.singleSpellExtraChargeName.empty()) item.singleSpellExtraChargeName = GetSingleSpellStatTargetName();
        int count = item.singleSpellExtraChargeCount;
        // An item that has the flag but no count is taken to hold one charge already. A fresh item
        // goes to 1, a flagged one without a count to 2, and a count of 2 to 3.
        if (count < 1) count = hadFlag ? 1 : 0;
        item.singleSpellExtraChargeCount = std::max(1, count + 1);
        return;
    }
    // Stats outside this list leave before a range is looked up or a random number drawn. A new
    // stat needs a case both here and in the switch below.
    switch (stat) {
        case StatType::Attack:
        case StatType::AttackSpeed:
        case StatType::CritChance:
        case StatType::CritDamage:
        case StatType::FinalDamage:
        case StatType::Accuracy:
        case StatType::AttackDamagePercent:
        case StatType::FlatHP:
        case StatType::MaxHPPercent:
        case StatType::LifeRegenFlat:
        case StatType::LifeRegenPercent:
        case StatType::LifeOnHit:
        case StatType::ThornsDamage:
        case StatType::SoulPowerChance:
        case StatType::SpellDamageGlobal:
        case StatType::AbilityHaste:
        case StatType::SingleSpellDamage:
        case StatType::SpellPenetration: break;
        default: return;  // never rolled
    }
    float v = 0;
    if (overrideValue) {
        v = *overrideValue;
    } else {
        const auto [min, max] = StatRollConfig::GetRange(stat, world);
        v = WeightedRoll(min, max, distributionFactor);
    }
    // Grades are taken from the rounded value that is stored, not from the raw roll, so the letter
    // agrees with the number on the item.
    auto grade = [&](float value) { return StatRollConfig::Grade(value, stat, world); };
    switch (stat) {
        case StatType::Attack:
            attack = item.attack = RoundWhole(v);
            item.ratingAttack = grade(static_cast<float>(item.attack));
            break;
        case StatType::AttackSpeed:
            // Rounding could otherwise leave 0, which CalculateSoulPower treats as a stat the card
            // does not have.
            attackSpeed = item.attackSpeed = std::max(1, RoundWhole(v));
            item.ratingAttackSpeed = grade(static_cast<float>(item.attackSpeed));
            break;
        case StatType::CritChance:
            critChance = item.critChance = RoundTo(v, 2);
            item.ratingCritChance = grade(item.critChance);
            break;
        case StatType::CritDamage:
            critDamage = item.critDamage = RoundTo(v, 2);
            item.ratingCritDamage = grade(item.critDamage);
            break;
        case StatType::FinalDamage:
            finalDamage = item.finalDamage = RoundTo(v, 2);
            item.ratingFinalDamage = grade(item.finalDamage);
            break;
        case StatType::Accuracy:
            accuracy = item.accuracy = RoundWhole(v);
            item.ratingAccuracy = grade(static_cast<float>(item.accuracy));
            break;
        case StatType::AttackDamagePercent:
            attackDamagePercent = item.attackDamagePercent = RoundTo(v, 2);
            item.ratingAttackDamagePercent = grade(item.attackDamagePercent);
            break;
        case StatType::FlatHP: {
            const float r = RoundTo(v, 2);
            item.flatHP = BigDouble(static_cast<double>(r));
            item.ratingFlatHP = grade(r);
            break;
        }
        case StatType::MaxHPPercent:
            // The value is a fraction that CalculateSoulPower multiplies by 100, so it needs more
            // decimals than the stats kept in percent: 0.0325 counts there as 3.25.
            item.maxHPPercent = RoundTo(v, 6);
            item.ratingMaxHPPercent = grade(item.maxHPPercent);
            break;
        case StatType::LifeRegenFlat: {
            const float r = RoundTo(v, 2);
            item.lifeRegenFlat = BigDouble(static_cast<double>(r));
            item.ratingLifeRegenFlat = grade(r);
            break;
        }
        case StatType::LifeRegenPercent:
            item.lifeRegenPercent = RoundTo(v, 6);
            item.ratingLifeRegenPercent = grade(item.lifeRegenPercent);
            break;
        case StatType::LifeOnHit: {
            const float r = RoundTo(v, 2);
            item.lifeOnHit = BigDouble(static_cast<double>(r));
            item.ratingLifeOnHit = grade(r);
            break;
        }
        case StatType::ThornsDamage:
            item.thornsDamagePercent = static_cast<float>(std::max(1, RoundWhole(v)));
            item.ratingThornsDamage = grade(item.thornsDamagePercent);
            break;
        case StatType::SoulPowerChance:
            item.soulPowerChance = RoundTo(v, 6);
            item.ratingSoulPowerChance = grade(item.soulPowerChance);
            break;
        case StatType::SpellDamageGlobal: {
            const float r = RoundTo(v, 2);
            // Two rolls are kept apart, each with its own grade, beside their total. Rolling 12.5
            // and then 7.25 gives primary 12.5, secondary 7.25 and a total of 19.75. Once both
            // places are filled, a further roll changes nothing.
            if (item.spellDamageGlobal <= 0) {
                item.spellDamageGlobal = item.spellDamageGlobalPrimary = r;
                item.spellDamageGlobalSecondary = 0;
                item.ratingSpellDamageGlobal = grade(r);
                item.ratingSpellDamageGlobalSecondary.clear();
            } else if (item.spellDamageGlobalSecondary <= 0) {
                item.spellDamageGlobalSecondary = r;
                item.ratingSpellDamageGlobalSecondary = grade(r);
                item.spellDamageGlobal = RoundTo(item.spellDamageGlobal + r, 2);
            }
            break;
        }
        case StatType::AbilityHaste:
            item.abilityHaste = RoundTo(v, 2);
            item.ratingAbilityHaste = grade(item.abilityHaste);
            break;
        case StatType::SingleSpellDamage:
            // The spell is picked once, so a later roll adds to the same spell. The grade is that
            // of the sum, not of the last roll.
            if (item.singleSpellName.empty()) item.singleSpellName = GetSingleSpellStatTargetName();
            item.singleSpellDamageValue = RoundTo(item.singleSpellDamageValue + RoundTo(v, 2), 2);
            item.ratingSingleSpellDamage = grade(item.singleSpellDamageValue);
            break;
        case StatType::SpellPenetration:
            item.spellPenetration = RoundTo(v, 2);
            item.ratingSpellPenetration = grade(item.spellPenetration);
            break;
        default: break;
    }
}

// Under eternal rules a damage spell among the active ones is preferred. If there is none, any
// damage spell in the tuning can be picked, and "Meteor" is the last resort without a spell
// manager, a candidate or a name.
std::string Card::GetSingleSpellStatTargetName() const {
    std::string name;
    if (const SpellManager* spells = SpellManager::Instance) {
        std::vector<SpellRef> choices;
        if (useEternalWaveRules)
            for (const SpellRef& s : spells->GetEternalActiveSpells())
                if (s && s->isDamageSpell) choices.push_back(s);
        if (choices.empty())
            for (const SpellRef& s : spells->Tuning().spells)
                if (s && s->isDamageSpell) choices.push_back(s);
        if (!choices.empty())
            name = choices[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(choices.size())))]->spellName;
    }
    return name.empty() ? "Meteor" : name;
}

// Adds up grade points and turns them into the card's soulPower; the bound item's own field is not
// written here. The bow stats and accuracy come from the card's fields, the armor and spell stats
// from the item, so both must be filled first.
void Card::CalculateSoulPower(int world) {
    const float w = static_cast<float>(world);
    float sum = 0;
    auto add = [&](float value, float low, float high) {
        // Zero means that the card lacks the stat. A stat it does have earns at least the 12.5
        // points of an "E", even below the range.
        if (value > 0) sum += GradeValue(SoulGrade(value, low, high));
    };
    add(static_cast<float>(attack), 1, w);
    add(static_cast<float>(attackSpeed), 1, 15);
    add(critChance, 1, w);
    add(critDamage, 1, w);
    add(finalDamage, 1, w);
    add(static_cast<float>(accuracy), 15 * w, 40 * w);
    add(attackDamagePercent, 1, w);
    const Item& item = *boundItem;
    if (item.cardType == CardType::Armor) {
        add(static_cast<float>(item.flatHP.ToDouble()), 1, w);
        add(static_cast<float>(item.lifeRegenFlat.ToDouble()), 1, w);
        add(item.maxHPPercent * 100, 1, w);
        add(item.lifeRegenPercent * 100, 1, w);
        add(static_cast<float>(item.lifeOnHit.ToDouble()), 1, w);
        add(item.thornsDamagePercent, 1, 10 * w);
        add(item.soulPowerChance * 100, 1, w);
    } else if (item.cardType == CardType::Spell) {
        // The two rolls are graded one by one. Adding the total as well would count them twice.
        add(item.spellDamageGlobalPrimary, 1, w);
        add(item.spellDamageGlobalSecondary, 1, w);
        add(item.abilityHaste, 1, w);
        // Unlike the other stats here, penetration is graded by the roll configuration and not
        // over a plain range.
        if (item.spellPenetration > 0)
            sum += GradeValue(StatRollConfig::Grade(item.spellPenetration, StatType::SpellPenetration, world));
        add(item.singleSpellDamageValue, 1, w);
    }
    // The added 1.0 gives a card without points its rarity factor times the world number. A
    // Legendary card with 150 points, a weight of 1 and world 20 gets 1.0 * (1.5 + 1) * 20 = 50.
    // Fractions round up, and the minimum applies last.
    const double x = RaritySoulPowerFactor(cardRarity) * (sum / 100.0 * soulPowerRatingWeight + 1.0) * w;
    soulPower = BigDouble(std::max(static_cast<double>(MinNormalRunSoulPower), std::ceil(x)));
}

// Both outputs are reset before anything can fail, so they hold None and 0 when the database or an
// entry is missing. An entry whose own prefix is None also counts as a failure.
bool Card::RollLegendaryPrefix(LegendaryPrefix& prefix, float& value) const {
    prefix = LegendaryPrefix::None;
    value = 0;
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    const LegendaryPrefixData* data = db ? db->GetRandomPrefix() : nullptr;
    if (!data) return false;
    float v = engine::Random::Range(data->minValue, data->maxValue);
    // Whole-number prefixes round down, so a draw of 4.8 gives 4.
    if (data->valueIsInteger) v = std::floor(v);
    prefix = data->prefixEnum;
    value = v;
    return prefix != LegendaryPrefix::None;
}

// Fills the card with one kind of content: an artifact, a mythic effect, a spell offer, a prefix
// or a single primary stat. The branches return in that order, so moving one changes which wins.
void Card::AssignRandomStatsEternal() {
    lastEternalRolledPrimaryStat = StatType::None;
    if (isGambleCard) return;
    if (!boundItem) boundItem = std::make_shared<Item>(0, 0, 0, 0, 0, cardRarity, BigDouble(0.0), cardType, 1);
    Item& item = *boundItem;
    item.isArtifactCard = cardType == CardType::Artifact;

    int world = CurrentWorld();
    // The hook can replace the world number used for the drop level, ranges and grades below.
    // Without the flask manager or the hook, the run's own number stands.
    if (flaskManagerInstance && CardHooks::eternalStatWorldNumber) world = CardHooks::eternalStatWorldNumber(world);
    if (cardType == CardType::Artifact) {
        AssignArtifact(world);
        return;
    }
    item.isArtifactCard = item.isPremiumArtifact = false;
    item.cardType = cardType;
    item.rarity = cardRarity;
    // Soul power stays 0 on this path, which does not call CalculateSoulPower.
    item.soulPower = item.baseSoulPower = BigDouble(0.0);
    item.dropWorldClvl = ComputeClvlFromWorldNumber(world);
    ResetViewStats();
    // The item may come from an earlier roll, so the marks of each special kind are cleared before
    // a new one is chosen. Otherwise a card could stay a spell offer or a mythic card beside its
    // new content.
    item.legendaryPrefix = LegendaryPrefix::None;
    item.legendaryPrefixValue = 0;
    item.ratingLegendaryPrefix.clear();
    item.isSpellUnlockCard = item.isSpellUpgradeStone = false;
    item.spellUnlockName.clear();
    item.spellUpgradeName.clear();
    item.isMythicEffectCard = false;
    item.mythicEffect = EternalMythicEffect::None;
    item.mythicEffectValue = 0;
    item.mythicGoldMinutes = 0;
    item.mythicBoomerangExtraBounces = item.mythicPiercingExtraArrows = 0;
    item.mythicGrenadeSizePercent = 0;

    if (forceEternalMythicCard) {
        AssignForcedMythicEffectCard();
        return;
    }
    // Legendary cards get no primary stat here. A forced spell offer comes first for spell cards,
    // and when no spell can be offered the card falls back to a prefix.
    if (cardRarity == Rarity::Legendary) {
        if (forceEternalSpellOfferCard && cardType == CardType::Spell && TryAssignSpellUnlockCard()) return;
        LegendaryPrefix prefix;
        float value;
        if (RollLegendaryPrefix(prefix, value)) {
            item.legendaryPrefix = prefix;
            item.legendaryPrefixValue = value;
            item.ratingLegendaryPrefix = "SS";
        }
        return;
    }

    std::vector<StatType> pool;
    switch (cardType) {
        case CardType::Bow:
            pool = {StatType::Attack,      StatType::AttackSpeed, StatType::CritChance,          StatType::CritDamage,
                    StatType::FinalDamage, StatType::Accuracy,    StatType::AttackDamagePercent};
            break;
        case CardType::Armor:
            pool = {StatType::FlatHP,           StatType::MaxHPPercent, StatType::LifeRegenFlat,
                    StatType::LifeRegenPercent, StatType::LifeOnHit,    StatType::ThornsDamage};
            break;
        case CardType::Spell:
            pool = {StatType::SpellDamageGlobal, StatType::AbilityHaste, StatType::SingleSpellDamage,
                    StatType::SingleSpellExtraCharge};
            break;
        default: break;
    }
    if (!eternalExcludedPrimaryStats.empty()) {
        std::vector<StatType> kept;
        for (StatType s : pool)
            if (std::find(eternalExcludedPrimaryStats.begin(), eternalExcludedPrimaryStats.end(), s) ==
                eternalExcludedPrimaryStats.end())
                kept.push_back(s);
        // If the exclusions would empty the pool, they are ignored and the full pool is used.
        if (!kept.empty()) pool = std::move(kept);
    }
    // Types without a pool end here, with None as the last rolled stat.
    if (pool.empty()) return;
    const StatType stat = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
    if (stat == StatType::SingleSpellExtraCharge) {
        AssignStat(stat, world, nullptr);
    } else {
        const auto [min, max] = StatRollConfig::GetRange(stat, world);
        // The multiplier acts after the roll and nothing clamps the product to the range: a roll
        // of 30 in [10, 50] with a multiplier of 2 is stored as 60. A multiplier below 0.01 counts
        // as 0.01.
        const float value = std::max(eternalRollMultiplier, 0.01f) * WeightedRoll(min, max, distributionFactor);
        AssignStat(stat, world, &value);
    }
    lastEternalRolledPrimaryStat = stat;
    item.SelectNextStatToUpgrade();
}

void Card::AssignForcedMythicEffectCard() {
    if (!boundItem) return;
    Item& item = *boundItem;
    // The card and its item are both raised to Legendary, whatever rarity was drawn, so that the
    // two agree.
    cardRarity = item.rarity = Rarity::Legendary;
    item.isMythicEffectCard = true;
    item.mythicEffectValue = 0;
    item.mythicGoldMinutes = 0;
    item.mythicBoomerangExtraBounces = item.mythicPiercingExtraArrows = 0;
    item.mythicGrenadeSizePercent = 0;
    EternalMythicEffect effect = forcedEternalMythicEffect;
    if (effect == EternalMythicEffect::None) {
        static constexpr EternalMythicEffect kCurrent[] = {
            EternalMythicEffect::FutureEternalSouls, EternalMythicEffect::DoubleDamage,
            EternalMythicEffect::DoubleHealth, EternalMythicEffect::Gold24Hours};
        // The upper bound is exclusive and has to match the length of the array above.
        effect = kCurrent[engine::Random::Range(0, 4)];
    }
    // These three effects are turned into DoubleDamage even when they were asked for by name.
    if (effect == EternalMythicEffect::BoomerangExtraBounces || effect == EternalMythicEffect::PiercingExtraArrows ||
        effect == EternalMythicEffect::GrenadeSizePercent)
        effect = EternalMythicEffect::DoubleDamage;
    item.mythicEffect = effect;
    // Gold is stored as minutes, 24 * 60 = 1440, and its value stays 0; the other effects store
    // 100 and leave the minutes at 0.
    if (effect == EternalMythicEffect::Gold24Hours)
        item.mythicGoldMinutes = 1440;
    else if (effect != EternalMythicEffect::None)
        item.mythicEffectValue = 100;
    item.statToUpgradeNext = StatType::None;
    item.statToUpgradeNextVariant = 0;
}

// Each failure returns before the card or item is changed, so the caller can still give the same
// card a prefix.
bool Card::TryAssignSpellUnlockCard() {
    const SpellManager* spells = SpellManager::Instance;
    if (!boundItem || !spells) return false;
    SpellRef spell;
    bool upgrade = false;
    // A spell chosen by name counts only while the forced offer is on. Otherwise a free slot leads
    // to an unlock, and full slots lead to an upgrade.
    if (forcedEternalSpellName.empty() || !forceEternalSpellOfferCard) {
        if (spells->GetEternalActiveSpellCount() < spells->GetEternalActiveSlotCount()) {
            spell = spells->GetRandomEternalUnlockCandidate();
        } else {
            spell = spells->GetRandomEternalUpgradeCandidate();
            upgrade = true;
        }
    } else {
        spell = spells->GetSpellByName(forcedEternalSpellName);
        upgrade = forcedEternalSpellUpgrade;
    }
    if (!spell) return false;
    Item& item = *boundItem;
    cardRarity = item.rarity = Rarity::Legendary;
    // Exactly one of the two marks is set, and the name belonging to the other is emptied.
    item.isSpellUnlockCard = !upgrade;
    item.spellUnlockName = upgrade ? "" : spell->spellName;
    item.isSpellUpgradeStone = upgrade;
    item.spellUpgradeName = upgrade ? spell->spellName : "";
    item.statToUpgradeNext = StatType::None;
    item.statToUpgradeNextVariant = 0;
    return true;
}
