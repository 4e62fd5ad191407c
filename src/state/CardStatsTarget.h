#pragma once
// What the equipped soul cards push into the archer and the castle. The field
// implements these; the armory reaches them through TargetRef (state/UpgradeStatsTarget.h).
#include "engine/data/BigDouble.h"

class ArcherCardStats {
public:
    virtual ~ArcherCardStats() = default;
    // Percents are whole percents; attack speed a whole percent too.
    virtual void ApplyBowCardStats(int attack, float critChance, float critDamage, float finalDamage, int attackSpeed,
                                   int accuracy, float attackDamagePercent) = 0;
    virtual void RemoveBowCardStats(int attack, float critChance, float critDamage, float finalDamage,
                                    int attackSpeed, int accuracy, float attackDamagePercent) = 0;
    virtual void AddCardAccuracy(int amount) = 0;
    virtual void RemoveCardAccuracy(int amount) = 0;
    virtual void SetExternalMythicDamagePercent(float bonusPercent) = 0;
    // The damage of one hit with everything applied, and the bare base it starts from.
    virtual engine::BigDouble CalculateFinalDamage() const = 0;
    virtual engine::BigDouble BaseDamage() const = 0;
};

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
