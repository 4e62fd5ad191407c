#pragma once
// One summon's roll: the rarities a draw may give, the pet or stone stack a summon rolls
// from the current pet draw level's table (the last table's Legendary chance capped, the
// pity forcing a rarity at its cap), the mythic awakening stones and their pity, and the
// stone amounts. A view made per call over the manager's tuning, pity counters and level
// manager (the manager keeps no reference: a cloned manager rolls with its own); the
// counters it moves are saved as they move. Included only by the pets' own sources (and
// their tests).
//
//   PetSummonRoll roll(tuning, pity, levelManager);
//   DrawReward reward = roll.GetRandomReward(roll.GetUnlockedRaritiesForDraw());
//   reward = roll.ResolveAwakeningMythicStoneReward(reward, dropped);
//   roll.UpdateAwakeningMythicPityAfterSummon(dropped);
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "pets/PetManager.h"

class LevelManager;
class PetPity;

class PetSummonRoll {
public:
    using DrawReward = PetManager::DrawReward;
    using DrawRewardKind = PetManager::DrawRewardKind;
    static constexpr PetRarity MaxPetDrawRarity = PetRarity::Legendary;
    static constexpr float MaxLegendarySpawnChanceAtMaxTier = 2;

    // The level manager may be none; a mythic check without one looks for the running one
    // and keeps it.
    PetSummonRoll(const PetTuning& tuning, PetPity& pity, engine::Ref<LevelManager>& levelManager)
        : t_(tuning), pity_(pity), level_(levelManager) {}

    // The pet draw level's rarities (the catalogue's without a level manager), those a draw
    // may give, once each; Common when none is left.
    std::vector<PetRarity> GetUnlockedRaritiesForDraw() const;
    DrawReward GetRandomReward(const std::vector<PetRarity>& unlockedRarities);
    DrawReward ResolveAwakeningMythicStoneReward(const DrawReward& reward, bool& droppedAwakeningMythic);
    void UpdateAwakeningMythicPityAfterSummon(bool droppedAwakeningMythic);
    int GetBondingStoneAmountForRarity(PetRarity rarity) const;
    DrawReward CreateBondingStoneReward(PetRarity rarity, const std::optional<std::vector<PetRaritySpawnChance>>& dropPool) const;
    DrawReward CreateMythicAwakeningStoneReward(const std::optional<std::vector<PetRaritySpawnChance>>& dropPool) const;
    PetRarity GetRandomRarityFromPoolWeights(const std::vector<PetRaritySpawnChance>& pool,
                                             const std::vector<PetRarity>& unlockedRarities) const;
    PetRarity GetRandomRarityFromCandidateCounts(const std::vector<PetRef>& candidates,
                                                 const std::vector<PetRarity>& unlockedRarities) const;
    static PetRarity GetFallbackStoneRarity(const std::vector<PetRarity>& unlockedRarities);

    // --- pity ---
    std::optional<PetRarity> GetForcedRarityByPity(const std::vector<PetRaritySpawnChance>& pool) const;
    void UpdatePityAfterDrop(PetRarity dropped, const std::vector<PetRaritySpawnChance>& pool);
    static int GetPityCapForRarity(PetRarity rarity, const std::vector<PetRaritySpawnChance>& pool);

    // --- mythic awakening stones ---
    bool IsAwakeningMythicEnabledForCurrentPetLevel();
    bool ShouldForceAwakeningMythicByPity();
    bool RollAwakeningMythicFromStoneChance() const;

    static bool IsHighRarity(PetRarity rarity) { return rarity >= PetRarity::Legendary; }
    static bool IsSupportedDrawRarity(PetRarity rarity) { return rarity <= MaxPetDrawRarity; }

private:
    const PetTuning& t_;
    PetPity& pity_;
    engine::Ref<LevelManager>& level_;
};
