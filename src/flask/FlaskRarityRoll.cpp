/*
 * Turns a level's rates into one rarity per card and keeps the legendary pity between batches.
 * EffectiveChances works on a copy of the level's rates, Roll weighs them against each other with
 * the pity added, and GrowPity runs after the batch. Load has to come before the first Roll, or
 * the stored pity is not counted.
 */
#include "flask/FlaskRarityRoll.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "engine/core/Random.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/FlaskTuning.h"

RaritySpawnChances FlaskRarityRoll::EffectiveChances(const FlaskTuning& tuning, const RaritySpawnChances* source,
                                                     float minutesPerCharge, bool eternal) {
    RaritySpawnChances chances;
    if (!source) return chances;
    chances = *source;
    if (!tuning.useDynamicSoulChargeCapacity || eternal || !tuning.increaseLegendaryChanceForLongChargeDurations ||
        !(chances.legendaryChance > 0))
        return chances;
    // Slow charges make each draw rarer, so their legendary chance rises toward a floor.
    const float t =
        std::clamp(minutesPerCharge / std::max(tuning.legendaryChanceMaxBonusAtMinutes, 1.0f), 0.0f, 1.0f);
    const float legendary = chances.legendaryChance;
    // The max keeps a rate already above the floor from being lowered. With a rate of 1, a floor
    // of 5 and t at 0.5, raised is 3 and the lower rarities give up 2.
    const float target = std::max(legendary, tuning.lateGameLegendaryChancePercent);
    const float raised = legendary + (target - legendary) * t;
    const float amount = std::max(raised - legendary, 0.0f);
    if (!(amount > 0)) return chances;
    chances.legendaryChance = raised;
    RemoveChanceFromLowerRarities(chances, amount);
    return chances;
}

float FlaskRarityRoll::RemoveChance(float& chance, float amount) {
    if (!(chance > 0) || !(amount > 0)) return std::max(amount, 0.0f);
    // With a chance of 3 and an amount of 5, the chance drops to 0 and 2 is returned for the next
    // rarity.
    const float taken = std::min(chance, amount);
    chance -= taken;
    return amount - taken;
}

void FlaskRarityRoll::RemoveChanceFromLowerRarities(RaritySpawnChances& chances, float amount) {
    // Epic pays first and common last. What even common cannot cover is dropped, so the sum may
    // grow; Roll draws against the sum, not against 100.
    amount = RemoveChance(chances.epicChance, amount);
    amount = RemoveChance(chances.rareChance, amount);
    amount = RemoveChance(chances.uncommonChance, amount);
    RemoveChance(chances.commonChance, amount);
}

bool FlaskRarityRoll::HasRarityUnlocked(const FlaskLevelConfig& config, Rarity rarity) {
    return std::find(config.unlockedRarities.begin(), config.unlockedRarities.end(), rarity) !=
           config.unlockedRarities.end();
}

void FlaskRarityRoll::Load() { pityBonusPercent_ = FlaskSaveKeys::LegendaryPityBonusPercent.Get(); }

void FlaskRarityRoll::ForgetForPrestige() {
    pityBonusPercent_ = 0;
    FlaskSaveKeys::LegendaryPityBonusPercent.Delete();
}

void FlaskRarityRoll::Save() const {
    FlaskSaveKeys::LegendaryPityBonusPercent.Set(pityBonusPercent_);
    MyGame::PPAdapter::Save();
}

Rarity FlaskRarityRoll::Roll(const RaritySpawnChances& chances, const FlaskLevelConfig* config, float base) {
    auto gate = [config](float chance, Rarity r) { return config && HasRarityUnlocked(*config, r) ? chance : 0.0f; };
    // The pity counts only on a level with a base of its own: base 0 gives weight 0 however large
    // the pity is.
    const float legendary = base > 0 ? std::clamp(base + pityBonusPercent_, 0.0f, 100.0f) : 0.0f;
    const float common = gate(chances.commonChance, Rarity::Common);
    const float uncommon = gate(chances.uncommonChance, Rarity::Uncommon);
    const float rare = gate(chances.rareChance, Rarity::Rare);
    const float epic = gate(chances.epicChance, Rarity::Epic);
    const float total = legendary + common + uncommon + rare + epic;
    if (!(total > 0)) return Rarity::Common;

    // Weights are relative. With common 60, uncommon 25, rare 10, epic 4 and legendary 1, an x of
    // 87 passes common, leaves 27 against 25, then 2 against 10: Rare.
    const float x = engine::Random::Range(0.0f, total);
    Rarity result = Rarity::Legendary;
    if (x < common) result = Rarity::Common;
    else if (x - common < uncommon) result = Rarity::Uncommon;
    else if (x - common - uncommon < rare) result = Rarity::Rare;
    else if (x - common - uncommon - rare < epic) result = Rarity::Epic;
    // x can land on the very top of the range; it belongs to the highest rarity that has a
    // weight, never to one the level cannot give (a zero-weight Legendary would also wipe the pity).
    const float weights[5] = {common, uncommon, rare, epic, legendary};
    // Steps down one rarity at a time, so the enum values must match the order of weights. Common
    // ends the loop whatever its weight.
    while (result != Rarity::Common && !(weights[static_cast<int>(result)] > 0))
        result = static_cast<Rarity>(static_cast<int>(result) - 1);
    if (result == Rarity::Legendary) {
        // Cleared at once, so the next card of the same batch already rolls without the pity.
        pityBonusPercent_ = 0;
        Save();
    }
    return result;
}

void FlaskRarityRoll::GrowPity(bool legendaryDrawn, float baseLegendaryForLevel, bool hasLevels) {
    if (legendaryDrawn || !hasLevels || !(baseLegendaryForLevel > 0)) return;
    pityBonusPercent_ = std::min(pityBonusPercent_ + baseLegendaryForLevel, 100.0f);
    Save();
}
