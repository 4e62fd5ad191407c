#pragma once
// What the equipped bow and armour (and the collections' summed levels) may push into
// the castle. The field implements these; the armory reaches them
// through TargetRef (state/UpgradeStatsTarget.h), which reads as none once the
// implementing component is gone.
#include "engine/data/BigDouble.h"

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
