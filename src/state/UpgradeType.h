#pragma once
// The gold stat upgrades. The values are stored with upgrade levels, so they
// never change; the names form the save keys.
#include <string_view>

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

// "Attack", "AttackSpeed", ... as written in save keys and row names; "" outside the enumeration.
constexpr std::string_view UpgradeTypeName(UpgradeType type) {
    switch (type) {
        case UpgradeType::Attack: return "Attack";
        case UpgradeType::AttackSpeed: return "AttackSpeed";
        case UpgradeType::Health: return "Health";
        case UpgradeType::HealthRegen: return "HealthRegen";
        case UpgradeType::CriticalChance: return "CriticalChance";
        case UpgradeType::CriticalDamage: return "CriticalDamage";
        case UpgradeType::ArcherRange: return "ArcherRange";
        case UpgradeType::GoldReward: return "GoldReward";
    }
    return "";
}
