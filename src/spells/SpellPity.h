#pragma once
// The spell draws' pity: a counter per rarity from the tuning's first pity rarity up to
// Mythic (draws since that rarity last dropped), read from the store when the tuning keeps
// them between sessions. A rarity whose counter reaches its cap less one is forced, the
// cap being one over its share of the draw's pool. Owned by the spell manager, which
// checks the save slot before a save; included only by the spells' own sources (and tests).
//
//   pity.Load(tuning);
//   auto forced = pity.Forced(tuning, pool);
//   pity.AfterDrop(tuning, dropped, pool);  pity.Save(tuning);
#include <map>
#include <optional>
#include <vector>

#include "armory/SpellRarity.h"
#include "spells/SpellRecords.h"

struct SpellTuning;

class SpellPity {
public:
    // The counters afresh: the stored ones (0 when the tuning does not keep them).
    void Load(const SpellTuning& tuning);
    // Writes every counter (only when the tuning keeps them).
    void Save(const SpellTuning& tuning) const;
    // Every counter of the pity's range to 0, and their stored keys gone.
    void Reset(const SpellTuning& tuning);
    int Counter(SpellRarity rarity) const;
    // Never below 0.
    void Set(SpellRarity rarity, int value);

    // The draws a rarity needs at most: one over its share of the pool's weights.
    static int CapFor(SpellRarity rarity, const std::vector<SpellRaritySpawnChance>& pool);
    // The highest rarity due (in the pool and the catalogue, at its cap less one); none when none is.
    std::optional<SpellRarity> Forced(const SpellTuning& tuning, const std::vector<SpellRaritySpawnChance>& pool) const;
    // The dropped rarity's counter to 0, every other one in the pool up by one (not saved).
    void AfterDrop(const SpellTuning& tuning, SpellRarity dropped, const std::vector<SpellRaritySpawnChance>& pool);

private:
    std::map<SpellRarity, int> counters_;
};
