#pragma once
// What the equipped soul cards push into the castle. The field
// implements these; the armory reaches them through TargetRef (state/UpgradeStatsTarget.h).
#include "engine/data/BigDouble.h"

class CastleCardStats {
public:
    virtual ~CastleCardStats() = default;
    virtual void ApplyArmorCardStats(const engine::BigDouble& flatHP, float percentHP,
                                     const engine::BigDouble& flatRegen, float percentRegen,
                                     const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                                     float soulPowerChance) = 0;
    virtual void RemoveArmorCardStats(const engine::BigDouble& flatHP, float percentHP,
                                      const engine::BigDouble& flatRegen, float percentRegen,
                                      const engine::BigDouble& lifeOnHit, float thornsDamagePercent,
                                      float soulPowerChance) = 0;
    virtual void SetExternalMythicMaxHealthPercent(float value) = 0;
};
