#pragma once
// What the soul flask pushes into the castle (its buffs) and reads back
// from the castle (the soul power chance its armour and pets carry). The field
// implements these; the flask holds them through TargetRef (state/UpgradeStatsTarget.h).

class CastleFlaskStats {
public:
    virtual ~CastleFlaskStats() = default;
    // Fractions of the maximum health.
    virtual void SetFlaskMaxHealthPermanentBonus(float bonus) = 0;
    virtual void SetFlaskMaxHealthTemporaryBonus(float bonus) = 0;
    // The soul power chance the castle's armour cards and pets add (a fraction).
    virtual float ArmorSoulPowerChance() const = 0;
};
