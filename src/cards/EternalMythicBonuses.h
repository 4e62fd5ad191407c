#pragma once
// The sums of the equipped eternal mythic effects, in whole percents: future eternal souls,
// damage and health (all 0 outside the eternal slot). Owned by the soul armory, which
// hands in the equipped cards; the damage and health sums go to the archer's and the
// castle's stats. Included only by the soul cards' own sources (and their tests).
//
//   bonuses.Restate(equipped, IsEternalWaveActive());   // cleaned, summed, stated
#include <array>
#include <memory>

class Item;

class EternalMythicBonuses {
public:
    using Loadout = std::array<std::shared_ptr<Item>, 3>;

    // The equipped cards' mythic effects summed afresh, each effect's value at least 0;
    // all 0 when `eternal` is false.
    void Sum(const Loadout& equipped, bool eternal);
    // In the eternal slot the equipped cards' older mythic amounts are cleaned first; then the
    // sums, and the damage and health sums stated for the archer and the castle.
    void Restate(const Loadout& equipped, bool eternal);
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
