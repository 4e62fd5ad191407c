#pragma once
// The gold stat upgrades. The values are stored with upgrade levels, so they
// never change.
enum class UpgradeType {
    Attack = 0,
    AttackSpeed = 1,
    Health = 2,
    HealthRegen = 3,
    CriticalChance = 4,
    CriticalDamage = 5,
    ArcherRange = 6,
    GoldReward = 7,
};
