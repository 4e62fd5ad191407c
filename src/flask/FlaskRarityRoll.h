#pragma once
// The normal draw's rarity roll: each level's rates (a slow charge raises the legendary
// rate toward the late-game floor at the lower rates' cost), the level's unlocked
// rarities, and the legendary pity: the level's base legendary rate added per batch
// without a legendary, up to a full weight, cleared by a legendary, kept in the store.
// Owned by the flask, which hands it the tuning per call; included only by the flask's
// own sources (and their tests).
//
//   RaritySpawnChances rates = FlaskRarityRoll::EffectiveChances(tuning, &config.chances, minutes, eternal);
//   Rarity r = roll.Roll(rates, &config, baseLegendary);
//   roll.GrowPity(legendaryDealt, baseLegendary, !tuning.levelConfigs.empty());
#include "cards/SoulCardTypes.h"
#include "flask/FlaskLevelConfig.h"

struct FlaskTuning;

class FlaskRarityRoll {
public:
    // The level's rates as drawn: `minutesPerCharge` is that level's charge time.
    static RaritySpawnChances EffectiveChances(const FlaskTuning& tuning, const RaritySpawnChances* source,
                                               float minutesPerCharge, bool eternal);
    static void RemoveChanceFromLowerRarities(RaritySpawnChances& chances, float amount);
    // Takes what it can from the chance; returns what is still to be taken.
    static float RemoveChance(float& chance, float amount);
    static bool HasRarityUnlocked(const FlaskLevelConfig& config, Rarity rarity);

    float PityBonusPercent() const { return pityBonusPercent_; }
    void Load();
    // A prestige: the stored pity goes, with no save of its own.
    void ForgetForPrestige();
    // One card's rarity: the level's gated rates with the pity on the legendary base
    // (`baseLegendary`, 0 when the level gives none). A legendary clears the pity.
    Rarity Roll(const RaritySpawnChances& rates, const FlaskLevelConfig* config, float baseLegendary);
    // After a batch: no legendary adds the level's base to the pity (never past 100).
    void GrowPity(bool legendaryDrawn, float baseLegendaryForLevel, bool hasLevels);

private:
    void Save() const;

    float pityBonusPercent_ = 0;
};
