// The draws' pity counters: the forced rarity, the counting after a drop, and their keys.
#include "spells/SpellPity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/save/PPAdapter.h"
#include "spells/SpellSaveKeys.h"
#include "spells/SpellTuning.h"

using MyGame::PPAdapter;

namespace {

std::string PityKey(SpellRarity r) {
    return std::string(SpellSaveKeys::SpellPity.prefix) + std::string(SpellRarityName(r));
}

bool InPool(const std::vector<SpellRaritySpawnChance>& pool, SpellRarity r) {
    return std::any_of(pool.begin(), pool.end(), [r](const SpellRaritySpawnChance& c) { return c.rarity == r && c.chance > 0; });
}

}  // namespace

int SpellPity::Counter(SpellRarity rarity) const {
    auto at = counters_.find(rarity);
    return at == counters_.end() ? 0 : at->second;
}

void SpellPity::Set(SpellRarity rarity, int value) { counters_[rarity] = std::max(0, value); }

void SpellPity::Load(const SpellTuning& tuning) {
    // Clearing first drops counters for rarities below the current pityFromRarity, which the loop
    // would not overwrite.
    counters_.clear();
    for (int v = RarityValue(tuning.pityFromRarity); v <= RarityValue(SpellRarity::Mythic); ++v) {
        const auto r = static_cast<SpellRarity>(v);
        const int stored = tuning.pityPersistBetweenSessions ? PPAdapter::GetInt(PityKey(r), 0) : 0;
        counters_[r] = std::max(0, stored);
    }
}

void SpellPity::Save(const SpellTuning& tuning) const {
    if (!tuning.pityPersistBetweenSessions) return;
    for (const auto& [rarity, count] : counters_) PPAdapter::SetInt(PityKey(rarity), count);
    PPAdapter::Save();
}

void SpellPity::Reset(const SpellTuning& tuning) {
    for (int v = RarityValue(tuning.pityFromRarity); v <= RarityValue(SpellRarity::Mythic); ++v) {
        const auto r = static_cast<SpellRarity>(v);
        counters_[r] = 0;
        if (tuning.pityPersistBetweenSessions) PPAdapter::DeleteKey(PityKey(r));
    }
    if (tuning.pityPersistBetweenSessions) PPAdapter::Save();
}

int SpellPity::CapFor(SpellRarity rarity, const std::vector<SpellRaritySpawnChance>& pool) {
    float sum = 0, chance = 0;
    for (const auto& c : pool) {
        if (c.chance > 0) sum += c.chance;
        if (c.rarity == rarity) chance = c.chance;
    }
    // A rarity missing from the pool, or listed without a positive weight, gets the largest int as
    // its cap, and the division below never sees a zero sum or share.
    if (!(sum > 0) || !(chance > 0)) return 2147483647;
    // The floor on the share and the clamp on the result keep the cast inside int. With weights 7
    // and 3, the second rarity has a share of 0.3, and 1 / 0.3 = 3.33 rounds up to a cap of 4.
    const double share = std::max(static_cast<double>(chance) / sum, 0.000001);
    return static_cast<int>(std::clamp(std::ceil(1.0 / share), 1.0, 1000000.0));
}

std::optional<SpellRarity> SpellPity::Forced(const SpellTuning& tuning,
                                             const std::vector<SpellRaritySpawnChance>& pool) const {
    std::optional<SpellRarity> forced;
    for (int v = RarityValue(tuning.pityFromRarity); v <= RarityValue(SpellRarity::Mythic); ++v) {
        const auto r = static_cast<SpellRarity>(v);
        const bool inCatalogue = std::any_of(tuning.spells.begin(), tuning.spells.end(),
                                             [r](const SpellRef& s) { return s && s->rarity == r; });
        if (!InPool(pool, r) || !inCatalogue) continue;
        // With a cap of 4, three draws without the rarity make the fourth one forced. The loop
        // climbs, so a higher due rarity overwrites a lower one.
        if (Counter(r) >= CapFor(r, pool) - 1) forced = r;
    }
    return forced;
}

void SpellPity::AfterDrop(const SpellTuning& tuning, SpellRarity dropped,
                          const std::vector<SpellRaritySpawnChance>& pool) {
    for (int v = RarityValue(tuning.pityFromRarity); v <= RarityValue(SpellRarity::Mythic); ++v) {
        const auto r = static_cast<SpellRarity>(v);
        // Rarities outside this pool keep their count, since this draw could not have given them.
        if (!InPool(pool, r)) continue;
        // If Legendary and Mythic are both due and Mythic drops, Legendary still counts up, so it
        // is due again on the next draw from the same pool.
        Set(r, r == dropped ? 0 : Counter(r) + 1);
    }
}
