#pragma once
// The sums of the equipped eternal mythic effects, in whole percents: future eternal souls,
// damage and health (all 0 outside the eternal slot). Owned by the soul armory, which
// hands in the equipped cards and gives the damage and health sums to the archer's and the
// castle's stats; included only by the soul cards' own sources (and their tests).
//
//   bonuses.Sum(equipped, IsEternalWaveActive());
//   ArcherStats::SetExternalMythicDamagePercent(bonuses.DamagePercent());
#include <array>
#include <memory>

class Item;

class EternalMythicBonuses {
public:
    using Loadout = std::array<std::shared_ptr<Item>, 3>;

    // The equipped cards' mythic effects summed afresh, each effect's value at least 0;
    // all 0 when `eternal` is false.
    void Sum(const Loadout& equipped, bool eternal);
    float FutureSoulsPercent() const { return futureSouls_; }
    float DamagePercent() const { return damage_; }
    float HealthPercent() const { return health_; }
    // What future eternal souls are multiplied by: 1 plus the souls bonus (never below 1).
    float FutureSoulsMultiplier() const;

private:
    float futureSouls_ = 0.0f;
    float damage_ = 0.0f;
    float health_ = 0.0f;
};
