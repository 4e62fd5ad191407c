#pragma once
// What the equipped pets push into the castle. The field implements
// these with its pet calls; the pets reach them through TargetRef
// (state/UpgradeStatsTarget.h). Each remove takes back exactly what the matching apply
// gave.
#include "engine/data/BigDouble.h"

class CastlePetStats {
public:
    virtual ~CastlePetStats() = default;
    virtual void ApplyArmorCardStats(const engine::BigDouble& flatHP, float percentHP, const engine::BigDouble& flatRegen,
                                     float percentRegen, const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                                     float soulPowerChance) = 0;
    virtual void RemoveArmorCardStats(const engine::BigDouble& flatHP, float percentHP, const engine::BigDouble& flatRegen,
                                      float percentRegen, const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                                      float soulPowerChance) = 0;
};
