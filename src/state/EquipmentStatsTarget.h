#pragma once
// What the equipped bow and armour (and the collections' summed levels) may push into
// the archer and the castle. The field implements these; the armory reaches them
// through TargetRef (state/UpgradeStatsTarget.h), which reads as none once the
// implementing component is gone.
#include "engine/data/BigDouble.h"

class ArcherEquipmentStats {
public:
    virtual ~ArcherEquipmentStats() = default;
    // The equipped bow's damage factor (kept at 0 or more).
    virtual void SetBowDamageMultiplier(float multiplier) = 0;
    // The bow collection's level factor (kept at 1 or more).
    virtual void SetGlobalBowFinalDamageMult(float mult) = 0;
};

class CastleEquipmentStats {
public:
    virtual ~CastleEquipmentStats() = default;
    // The equipped armour's maximum-health factor; the health ratio is kept.
    virtual void SetArmorMultiplier(const engine::BigDouble& factor) = 0;
    // Flat armour from the armour collection's summed levels.
    virtual void SetArmorFromLevels(int armorAmount) = 0;
    // The damage reduction a flat armour gives, without changing anything.
    virtual float DamageReductionForArmor(int flatArmor) const = 0;
};
