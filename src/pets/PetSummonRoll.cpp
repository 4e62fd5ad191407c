/*
 * Draws one summon reward, a pet or stones, and keeps the pity counters that guarantee rare
 * results. GetRandomReward works from the spawn table row of the current pet level, and without a
 * usable row picks evenly among the pets of the unlocked rarities. Only the table path reads and
 * moves the rarity counters. The awakening step is separate: ResolveAwakeningMythicStoneReward may
 * replace a finished reward, and UpdateAwakeningMythicPityAfterSummon then counts the summon, in
 * that order because the first reads the counter the second changes.
 */
#include "pets/PetSummonRoll.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "armory/LevelManager.h"
#include "engine/core/Random.h"
#include "pets/PetPity.h"

// --- the rarities and the roll ------------------------------------------------------------------

std::vector<PetRarity> PetSummonRoll::GetUnlockedRaritiesForDraw() const {
    std::vector<PetRarity> raw;
    auto catalogueRarities = [this] {
        std::vector<PetRarity> out;
        for (const PetRef& p : t_.allPets)
            if (p && std::find(out.begin(), out.end(), p->rarity) == out.end()) out.push_back(p->rarity);
        return out;
    };
    if (level_)
        raw = level_->GetUnlockedPetRarities();
    else
        raw = catalogueRarities();
    // An empty list from the level manager also falls back to the rarities found in the catalogue.
    if (raw.empty()) raw = catalogueRarities();
    std::vector<PetRarity> out;
    for (PetRarity r : raw)
        if (IsSupportedDrawRarity(r) && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    // The result is never empty, so a draw has at least Common to work with.
    if (out.empty()) out.push_back(PetRarity::Common);
    return out;
}

PetSummonRoll::DrawReward PetSummonRoll::GetRandomReward(const std::vector<PetRarity>& unlockedRarities) {
    if (t_.allPets.empty()) return {};
    std::vector<PetRef> candidates;
    for (const PetRef& p : t_.allPets)
        if (p && IsSupportedDrawRarity(p->rarity)) candidates.push_back(p);
    // Pets of unsupported rarities become candidates only when the catalogue holds no others. With
    // no pets at all the default reward goes back.
    if (candidates.empty())
        for (const PetRef& p : t_.allPets)
            if (p) candidates.push_back(p);
    if (candidates.empty()) return {};

    const bool stoneDrops = t_.allowBondingStoneDrops && t_.bondingStoneDropWeight > 0;
    const float w = stoneDrops ? t_.bondingStoneDropWeight : 0.0f;

    std::vector<PetRarity> source = unlockedRarities;
    // An empty unlocked list means no restriction: the rarities of all candidates count as
    // unlocked.
    if (source.empty())
        for (const PetRef& p : candidates) source.push_back(p->rarity);
    std::vector<PetRarity> U;
    for (PetRarity r : source)
        if (IsSupportedDrawRarity(r) && std::find(U.begin(), U.end(), r) == U.end()) U.push_back(r);
    if (U.empty()) U.push_back(PetRarity::Common);
    auto inU = [&](PetRarity r) { return std::find(U.begin(), U.end(), r) != U.end(); };

    if (!t_.spawnConfigurations.empty() && level_) {
        const int last = static_cast<int>(t_.spawnConfigurations.size()) - 1;
        // Levels count from 1 and rows from 0, and levels beyond the table stay on the last row:
        // with 5 rows, level 1 reads row 0 and level 9 reads row 4.
        const int i = std::clamp(level_->currentPetLevel - 1, 0, last);
        std::vector<PetRaritySpawnChance> P;
        for (const PetRaritySpawnChance& e : t_.spawnConfigurations[static_cast<size_t>(i)].spawnChances) {
            // Dropped entries leave their weight out of T, so the rest grow in proportion. With
            // weights 70, 25 and 5 and the third rarity locked, T is 95 and the first comes up in
            // 70 of 95 draws.
            if (e.chance <= 0 || !inU(e.rarity) || e.rarity > PetRarity::Legendary) continue;
            float chance = e.chance;
            if (i == last && e.rarity == PetRarity::Legendary && chance >= MaxLegendarySpawnChanceAtMaxTier)
                chance = MaxLegendarySpawnChanceAtMaxTier;
            P.push_back({e.rarity, chance});
        }
        if (!P.empty()) {
            float T = 0;
            for (const auto& e : P) T += e.chance;
            // Stones take the part of the range above T, a share of w / (T + w): T = 100 and w =
            // 25 give 20 percent. This return comes before the pity steps, so a stone draw neither
            // uses nor moves the rarity counters.
            if (stoneDrops && engine::Random::Range(0.0f, T + w) > T)
                return CreateBondingStoneReward(GetRandomRarityFromPoolWeights(P, U), P);
            // The first entry is the default in case float rounding leaves the running sum just
            // under r.
            PetRarity drawn = P.front().rarity;
            std::optional<PetRarity> forced = t_.pityEnabled ? GetForcedRarityByPity(P) : std::nullopt;
            if (forced) {
                drawn = *forced;
            } else {
                const float r = engine::Random::Range(0.0f, T);
                float sum = 0;
                // Walks the running sum until it reaches r: for weights 70, 25, 5 and r = 80 the
                // sums are 70, then 95, so the second entry is drawn.
                for (const auto& e : P) {
                    sum += e.chance;
                    if (sum >= r) {
                        drawn = e.rarity;
                        break;
                    }
                }
            }
            // A drawn rarity that no candidate has is lowered one step at a time, at most to
            // Common.
            auto hasRarity = [&](PetRarity r) {
                return std::any_of(candidates.begin(), candidates.end(), [r](const PetRef& p) { return p->rarity == r; });
            };
            while (!hasRarity(drawn) && drawn > PetRarity::Common) drawn = static_cast<PetRarity>(static_cast<int>(drawn) - 1);
            std::vector<PetRef> L;
            for (const PetRef& p : candidates)
                if (p->rarity == drawn) L.push_back(p);
            // Pity is counted with the lowered rarity, so a counter resets only for the rarity
            // finally settled on.
            if (t_.pityEnabled) UpdatePityAfterDrop(drawn, P);
            if (L.empty()) L = candidates;
            const PetRef pet = L[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(L.size())))];
            return DrawReward{DrawRewardKind::Pet, pet, drawn, 0, 0, P, false, nullptr};
        }
    }

    // Without a table row each pet is equally likely, so a rarity's chance follows its number of
    // pets.
    std::vector<PetRef> C;
    for (const PetRef& p : candidates)
        if (inU(p->rarity)) C.push_back(p);
    if (C.empty()) C = candidates;
    const int n = static_cast<int>(C.size());
    const float N = static_cast<float>(std::max(n, 1));
    // Here the stone weight is measured against the pet count: 20 pets and w = 5 give stones 5
    // times in 25.
    if (stoneDrops && engine::Random::Range(0.0f, N + w) > N) {
        const PetRarity rarity = GetRandomRarityFromCandidateCounts(C, U);
        return DrawReward{DrawRewardKind::BondingStones, nullptr, rarity, GetBondingStoneAmountForRarity(rarity), 0,
                          std::nullopt, false, nullptr};
    }
    const PetRef pet = n > 0 ? C[static_cast<size_t>(engine::Random::Range(0, n))] : nullptr;
    return DrawReward{DrawRewardKind::Pet, pet, pet ? pet->rarity : PetRarity::Common, 0, 0, std::nullopt, false, nullptr};
}

PetSummonRoll::DrawReward PetSummonRoll::CreateBondingStoneReward(
    PetRarity rarity, const std::optional<std::vector<PetRaritySpawnChance>>& dropPool) const {
    return DrawReward{DrawRewardKind::BondingStones, nullptr, rarity, GetBondingStoneAmountForRarity(rarity), 0, dropPool,
                      false, nullptr};
}

PetSummonRoll::DrawReward PetSummonRoll::CreateMythicAwakeningStoneReward(
    const std::optional<std::vector<PetRaritySpawnChance>>& dropPool) const {
    // The range is repaired before rolling: the minimum is at least 1 and the maximum at least the
    // minimum, so 3 to 2 always gives 3. The + 1 makes the maximum itself reachable.
    const int x = std::max(t_.awakeningMythicStoneAmountRange.x, 1);
    const int y = std::max(t_.awakeningMythicStoneAmountRange.y, x);
    return DrawReward{DrawRewardKind::AwakeningStones, nullptr, PetRarity::Mythic, 0, engine::Random::Range(x, y + 1),
                      dropPool, false, nullptr};
}

// Takes the rarity's base amount, or the general minimum if the rarity has no entry, scales it and
// rolls within a spread. Base 10, multiplier 1.5 and spread 50 give a = 15, low = 7 and high = 23,
// both ends included.
int PetSummonRoll::GetBondingStoneAmountForRarity(PetRarity rarity) const {
    int base = std::max(t_.bondingStoneDropAmountRange.x, 1);
    for (const PetRarityBondingStoneReward& e : t_.bondingStoneAmountByRarity)
        if (e.rarity == rarity) {
            base = std::max(e.baseAmount, 1);
            break;
        }
    float m = level_ ? level_->GetPetParagonStoneMultiplier() : 1.0f;
    // The multiplier can raise the amount but not lower it.
    m = std::max(m, 1.0f);
    const int a = std::max(1, static_cast<int>(std::nearbyint(m * static_cast<float>(base))));
    const float s = static_cast<float>(std::clamp(t_.bondingStoneAmountSpreadPercent, 0, 100)) / 100.0f;
    const int low = std::max(static_cast<int>(std::floor(static_cast<float>(a) * (1 - s))), 1);
    const int high = std::max(static_cast<int>(std::ceil(static_cast<float>(a) * (1 + s))), low);
    return engine::Random::Range(low, high + 1);
}

PetRarity PetSummonRoll::GetRandomRarityFromPoolWeights(const std::vector<PetRaritySpawnChance>& pool,
                                                     const std::vector<PetRarity>& unlockedRarities) const {
    float total = 0;
    for (const auto& e : pool)
        if (e.chance > 0) total += e.chance;
    // A pool without positive weight skips the roll and takes the fallback below.
    if (total > 0) {
        const float r = engine::Random::Range(0.0f, total);
        float sum = 0;
        for (const auto& e : pool) {
            if (e.chance <= 0) continue;
            sum += e.chance;
            if (sum >= r) return e.rarity;
        }
    }
    return GetFallbackStoneRarity(unlockedRarities);
}

PetRarity PetSummonRoll::GetRandomRarityFromCandidateCounts(const std::vector<PetRef>& candidates,
                                                         const std::vector<PetRarity>& unlockedRarities) const {
    if (candidates.empty()) return GetFallbackStoneRarity(unlockedRarities);
    std::map<PetRarity, int> counts;
    int total = 0;
    for (const PetRef& p : candidates)
        if (p) {
            ++counts[p->rarity];
            ++total;
        }
    if (total == 0) return GetFallbackStoneRarity(unlockedRarities);
    const int r = engine::Random::Range(0, total);
    int sum = 0;
    // With counts 3 and 1, r runs from 0 to 3: 0 to 2 give the first rarity and 3 the second. The
    // strict comparison matters, since >= would give the first rarity no share beyond its count
    // minus one.
    for (const auto& [rarity, count] : counts) {
        sum += count;
        if (sum > r) return rarity;
    }
    return GetFallbackStoneRarity(unlockedRarities);
}

PetRarity PetSummonRoll::GetFallbackStoneRarity(const std::vector<PetRarity>& unlockedRarities) {
    if (unlockedRarities.empty()) return PetRarity::Common;
    return unlockedRarities[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(unlockedRarities.size())))];
}

// --- pity ---------------------------------------------------------------------------------------

int PetSummonRoll::GetPityCapForRarity(PetRarity rarity, const std::vector<PetRaritySpawnChance>& pool) {
    // In double, as W / c (the inverse of the share taken in one division) with a tiny slack:
    // 2 in 98 is exactly 49, where 1 / (2 / 98) lands a hair above and rounds up to 50.
    double W = 0, c = 0;
    for (const auto& e : pool) {
        if (e.chance > 0) W += static_cast<double>(e.chance);
        if (e.rarity == rarity) c = static_cast<double>(e.chance);
    }
    // A rarity without weight gets the largest int, a cap its counter won't reach in practice.
    if (W <= 0 || c <= 0) return 2147483647;
    // Limiting the quotient before the cast keeps a tiny weight from overflowing int.
    const double cap = std::ceil(std::min(W / c, 1000000.0) - 1e-9);
    return static_cast<int>(std::clamp(cap, 1.0, 1000000.0));
}

// Rarities are checked in ascending order and a later match overwrites an earlier one, so when
// several are due the highest is forced.
std::optional<PetRarity> PetSummonRoll::GetForcedRarityByPity(const std::vector<PetRaritySpawnChance>& pool) const {
    if (t_.pityFromRarity > PetRarity::Legendary) return std::nullopt;
    std::optional<PetRarity> forced;
    for (int v = static_cast<int>(t_.pityFromRarity); v <= static_cast<int>(PetRarity::Legendary); ++v) {
        const auto r = static_cast<PetRarity>(v);
        auto entry = std::find_if(pool.begin(), pool.end(), [r](const PetRaritySpawnChance& e) { return e.rarity == r; });
        if (entry == pool.end() || entry->chance <= 0) continue;
        // A rarity without any pet is not forced, as the draw could not deliver it.
        if (std::none_of(t_.allPets.begin(), t_.allPets.end(), [r](const PetRef& p) { return p && p->rarity == r; })) continue;
        // The counter holds the misses so far, so with a cap of 20 a count of 19 forces the 20th
        // draw.
        if (pity_.Counter(r) >= GetPityCapForRarity(r, pool) - 1) forced = r;
    }
    return forced;
}

// Only the dropped rarity's counter resets; a higher drop still counts as a miss for the lower
// ones. Rarities without weight in the pool keep their count until they can drop again.
void PetSummonRoll::UpdatePityAfterDrop(PetRarity dropped, const std::vector<PetRaritySpawnChance>& pool) {
    for (int v = static_cast<int>(t_.pityFromRarity); v <= static_cast<int>(PetRarity::Legendary); ++v) {
        const auto r = static_cast<PetRarity>(v);
        auto entry = std::find_if(pool.begin(), pool.end(), [r](const PetRaritySpawnChance& e) { return e.rarity == r; });
        if (entry == pool.end() || entry->chance <= 0) continue;
        pity_.Set(r, dropped == r ? 0 : pity_.Counter(r) + 1);
    }
    pity_.Save(t_);
}


// --- mythic awakening stones --------------------------------------------------------------------

bool PetSummonRoll::IsAwakeningMythicEnabledForCurrentPetLevel() {
    // The level manager is looked up on first need and kept; while there is none the feature
    // counts as off.
    if (!level_) level_ = LevelManager::Instance;
    return level_ && level_->IsAwakeningMythicEnabledForCurrentPetLevel();
}

// A cap of 1 or less forces the reward on every summon, since a count of 0 already meets it.
bool PetSummonRoll::ShouldForceAwakeningMythicByPity() {
    return IsAwakeningMythicEnabledForCurrentPetLevel() && t_.awakeningMythicPityEnabled &&
           pity_.AwakeningMythic() >= std::max(t_.awakeningMythicPityCapSummons, 1) - 1;
}

bool PetSummonRoll::RollAwakeningMythicFromStoneChance() const {
    const float p = std::clamp(t_.awakeningMythicFromStoneChancePercent, 0.0f, 100.0f) / 100.0f;
    return p > 0 && engine::Random::value() < p;
}

// Pity can replace any reward, a pet included, while the percentage chance is tried only on
// bonding stones and works with pity off. The flag dropped reports the replacement, which the pity
// update needs to choose between reset and count.
PetSummonRoll::DrawReward PetSummonRoll::ResolveAwakeningMythicStoneReward(const DrawReward& reward, bool& dropped) {
    dropped = false;
    if (!IsAwakeningMythicEnabledForCurrentPetLevel()) return reward;
    if (ShouldForceAwakeningMythicByPity() ||
        (reward.Kind == DrawRewardKind::BondingStones && RollAwakeningMythicFromStoneChance())) {
        dropped = true;
        return CreateMythicAwakeningStoneReward(reward.DropPool);
    }
    return reward;
}

void PetSummonRoll::UpdateAwakeningMythicPityAfterSummon(bool droppedAwakeningMythic) {
    // While pity or the feature is off the count stands still and resumes from there.
    if (!t_.awakeningMythicPityEnabled || !IsAwakeningMythicEnabledForCurrentPetLevel()) return;
    // Stopping one below the largest int keeps the next + 1 from overflowing.
    pity_.SetAwakeningMythic(droppedAwakeningMythic ? 0 : std::min(pity_.AwakeningMythic() + 1, 2147483646));
    pity_.SaveAwakeningMythic(t_);
}

