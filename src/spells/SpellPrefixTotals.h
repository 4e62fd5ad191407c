#pragma once
// The worn legendary prefixes' totals for the spells, derived as one record from the stat
// ledger's prefix rows (each clamped to what its spell takes).
struct SpellPrefixTotals {
    float meteorOverloadBonus = 0;
    float biggerCraterBonus = 0;
    int piercingArrowExtraArrows = 0;
    int boomerangExtraBounces = 0;
    bool boomerangCanApplyBurn = false;
    float blackHoleDamageSoakBonus = 0, blackHoleBiggerCenterBonus = 0;
    bool lightningForkOnHit = false;
    float fireTrapSnareDuration = 0, fireTrapSizeBonus = 0;
    float tornadoSlowPercent = 0;
    float tornadoLiftDurationSeconds = 0;        // the largest worn
    float enemyAttackSpeedSlowAffixPercent = 0;  // the largest worn
    bool thornedBulwarkEquipped = false;
    float thornedBulwarkBonusPercent = 0;
    int thornGrowthBonusStacks = 0;  // the largest worn
};
