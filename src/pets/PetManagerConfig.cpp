// Repairs of the designer's pet configuration: every pass is idempotent, so running it
// on repaired data changes nothing.
#include <algorithm>

#include "engine/math/Mathf.h"
#include "pets/PetManagerBody.h"

// Supplies default values and brings designer-edited lists into the shape later code can rely on:
// sorted, free of duplicates, complete and within limits. The Ensure methods share a pattern:
// clamp or drop bad entries, fill in what is missing, then sort where order counts. Lists are
// walked from the back when entries are erased, so that the indexes still to be visited stay
// valid.
float PetManagerBody::GetDefaultGradeWeight(PetStatGrade grade) {
    switch (grade) {
        case PetStatGrade::E: return 40;
        case PetStatGrade::D: return 28;
        case PetStatGrade::C: return 18;
        case PetStatGrade::B: return 12;
        case PetStatGrade::A: return 7;
        case PetStatGrade::S: return 4;
        case PetStatGrade::SPlus: return 2;
        case PetStatGrade::SPlusPlus: return 1;
    }
    return 1;
}

void PetManagerBody::EnsureBondGrowthTierIntegrity() {
    auto& tiers = bondGrowthTiers;
    if (tiers.empty()) tiers = {{0, 1.45f}, {10, 1.25f}, {20, 1.1f}, {30, 1.0f}};
    // Clamping comes before the sort and the duplicate check because it can create duplicates:
    // starts of -5 and 0 both end up at 0.
    for (PetBondGrowthTier& t : tiers) {
        t.startBondLevel = std::max(0, t.startBondLevel);
        t.growthMultiplier = std::max(0.0f, t.growthMultiplier);
    }
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const PetBondGrowthTier& a, const PetBondGrowthTier& b) { return a.startBondLevel < b.startBondLevel; });
    // The stable sort keeps equal starts in their listed order and the later one is erased, so the
    // first listed tier wins.
    for (size_t i = tiers.size(); i-- > 1;)
        if (tiers[i].startBondLevel == tiers[i - 1].startBondLevel) tiers.erase(tiers.begin() + static_cast<std::ptrdiff_t>(i));
    if (tiers.empty())
        tiers.push_back({0, 1.0f});
    else if (tiers.front().startBondLevel > 0)
        tiers.insert(tiers.begin(), PetBondGrowthTier{0, std::max(0.0f, tiers.front().growthMultiplier)});
    int maxLevel = bondProgressBarMaxLevel;
    // The bar has to reach the last tier: with the default tiers its maximum becomes at least 30.
    for (const PetBondGrowthTier& t : tiers) maxLevel = std::max(maxLevel, t.startBondLevel);
    bondProgressBarMaxLevel = std::max(1, maxLevel);
}

namespace {

// Weight 1 and multiplier 1 already satisfy the limits in EnsureStatConfigIntegrity, which matters
// because these templates are appended after its repair loop has run.
PetStatTemplateRef DefaultTemplate(const char* label, StatType stat, float min, float max, float growth, int decimals) {
    auto t = std::make_shared<PetStatTemplate>();
    t->label = label;
    t->statType = stat;
    t->displaySuffix = "%";
    t->minValue = min;
    t->maxValue = max;
    t->baseGrowthPerBond = growth;
    t->valueMultiplier = 1;
    t->decimalPlaces = decimals;
    t->prefixPlusSign = true;
    t->useThousandsSeparator = false;
    t->weight = 1;
    t->roundToInt = false;
    return t;
}

bool HasTemplate(const std::vector<PetStatTemplateRef>& list, StatType stat) {
    return std::any_of(list.begin(), list.end(), [stat](const PetStatTemplateRef& t) { return t && t->statType == stat; });
}

}  // namespace

void PetManagerBody::EnsureStatConfigIntegrity() {
    EnsureTypeStatPresetIntegrity();

    std::stable_sort(statSlotUnlocks.begin(), statSlotUnlocks.end(),
                     [](const PetStarUnlockEntry& a, const PetStarUnlockEntry& b) { return a.starLevel < b.starLevel; });
    if (statSlotUnlocks.empty()) statSlotUnlocks = {{2, 1}, {3, 2}, {4, 3}, {5, 4}};

    // The loop below dereferences each entry without a check, so null entries have to go first.
    RemoveNullEntries(statTemplates);
    MigrateLegacyPetStatTemplates();
    for (size_t i = statTemplates.size(); i-- > 0;) {
        PetStatTemplate& t = *statTemplates[i];
        if (IsStatTypeDisabledForPets(t.statType)) {
            statTemplates.erase(statTemplates.begin() + static_cast<std::ptrdiff_t>(i));
            // Skip the rest at once: the erase may have released the last reference to the
            // template behind t.
            continue;
        }
        t.weight = std::max(1, t.weight);
        t.decimalPlaces = std::clamp(t.decimalPlaces, 0, 4);
        // Must precede the growth fallback. A reversed pair such as 20 and 1 would otherwise give
        // a negative range, which the fallback turns into a growth of 0.
        if (t.minValue > t.maxValue) std::swap(t.minValue, t.maxValue);
        if (engine::Mathf::Approximately(t.valueMultiplier, 0.0f)) t.valueMultiplier = 1;
        if (t.baseGrowthPerBond <= 0)
            t.baseGrowthPerBond = std::max(0.0f, t.maxValue - t.minValue) / static_cast<float>(LegacyTemplateGrowthLevels);
        if (t.statType == StatType::FinalDamage) {
            t.minValue = std::max(t.minValue, DefaultFinalDamagePetBaseValue);
            // The fallback above still yields 0 when minimum and maximum are equal, so this stat
            // has its own default growth.
            if (t.baseGrowthPerBond <= 0) t.baseGrowthPerBond = DefaultFinalDamagePetGrowthPerBond;
        }
        if (t.statType == StatType::PassiveCooldown) {
            // Maximum and growth are fixed here whatever the configuration says; of the range only
            // the minimum stays adjustable, within 0 to 40.
            t.maxValue = 40;
            t.minValue = std::clamp(t.minValue, 0.0f, 40.0f);
            t.baseGrowthPerBond = PassiveCooldownGrowthPerUpgradePercent;
        }
    }
    if (!HasTemplate(statTemplates, StatType::PassiveCooldown))
        statTemplates.push_back(DefaultTemplate("Pet Passive CDR", StatType::PassiveCooldown, 1, 40, 0.1f, 1));
    // The range of 19 divided by a growth of 0.19 makes 100 plain growth steps from minimum to
    // maximum.
    if (!HasTemplate(statTemplates, StatType::AttackDamagePercent))
        statTemplates.push_back(DefaultTemplate("Attack DMG", StatType::AttackDamagePercent, 1, 20, 0.19f, 2));
}

void PetManagerBody::EnsureGradeWeightsIntegrity() {
    std::set<PetStatGrade> met;
    for (size_t i = gradeWeights.size(); i-- > 0;) {
        PetStatGradeWeight& w = gradeWeights[i];
        // Walking from the back makes the last listed duplicate win, the opposite of the bond
        // growth tiers: A with 7 followed by A with 9 keeps 9.
        if (met.count(w.grade)) {
            gradeWeights.erase(gradeWeights.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        met.insert(w.grade);
        if (w.weight < 0) w.weight = 0;
    }
    // Grades missing from the list get their default, while one listed with weight 0 keeps it. A
    // new grade would need this bound raised and a case in GetDefaultGradeWeight.
    for (int g = 0; g <= 7; ++g) {
        const auto grade = static_cast<PetStatGrade>(g);
        if (!met.count(grade)) gradeWeights.push_back({grade, GetDefaultGradeWeight(grade)});
    }
    std::stable_sort(gradeWeights.begin(), gradeWeights.end(),
                     [](const PetStatGradeWeight& a, const PetStatGradeWeight& b) { return a.grade < b.grade; });
}

void PetManagerBody::EnsureBondingStoneAmountConfigIntegrity() {
    if (pityFromRarity > PetRarity::Legendary) pityFromRarity = PetRarity::Legendary;
    if (minRarityForDrawSpawnEffect > PetRarity::Legendary) minRarityForDrawSpawnEffect = PetRarity::Legendary;
    const int minAtStart = bondingStoneDropAmountRange.x;
    std::set<PetRarity> met;
    auto& list = bondingStoneAmountByRarity;
    for (size_t i = list.size(); i-- > 0;) {
        PetRarityBondingStoneReward& r = list[i];
        // Rewards cover Common to Legendary, so Mythic entries are dropped along with out-of-range
        // values. Of duplicates the last listed one stays.
        if (r.rarity == PetRarity::Mythic || r.rarity > PetRarity::Mythic || r.rarity < PetRarity::Common ||
            met.count(r.rarity)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        met.insert(r.rarity);
        r.baseAmount = std::max(1, r.baseAmount);
    }
    for (int v = 0; v <= static_cast<int>(PetRarity::Legendary); ++v) {
        const auto rarity = static_cast<PetRarity>(v);
        // A missing rarity starts from the low end of the general drop range, but with at least 1
        // stone.
        if (!met.count(rarity)) list.push_back({rarity, std::max(1, minAtStart)});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const PetRarityBondingStoneReward& a, const PetRarityBondingStoneReward& b) { return a.rarity < b.rarity; });
    bondingStoneAmountSpreadPercent = std::clamp(bondingStoneAmountSpreadPercent, 0, 100);
    awakeningMythicFromStoneChancePercent = std::clamp(awakeningMythicFromStoneChancePercent, 0.0f, 100.0f);
    awakeningMythicPityCapSummons = std::max(1, awakeningMythicPityCapSummons);
    // The lower end is settled first because the upper end is measured against it: 5 to 3 becomes
    // 5 to 5, and 0 to 0 becomes 1 to 1.
    awakeningMythicStoneAmountRange.x = std::max(1, awakeningMythicStoneAmountRange.x);
    awakeningMythicStoneAmountRange.y = std::max(awakeningMythicStoneAmountRange.x, awakeningMythicStoneAmountRange.y);
}
