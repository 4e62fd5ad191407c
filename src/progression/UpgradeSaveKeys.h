#pragma once
// The stat upgrades' saved values: one int level per row, in the save slot of
// the moment ("save_UpgradeLevel_Attack" in the normal slot,
// "save_eternal_UpgradeLevel_Attack" in the eternal one). An absent key reads
// as level 0. GoldReward has no row and no key.
#include <array>
#include <string_view>

#include "app/save/SaveTable.h"
#include "state/UpgradeType.h"

namespace UpgradeSaveKeys {

struct Entry {
    UpgradeType type;
    MyGame::SaveKey<int> level;
};

inline constexpr std::array<Entry, 7> Levels = {{
    {UpgradeType::Attack, {"UpgradeLevel_Attack", 0}},
    {UpgradeType::AttackSpeed, {"UpgradeLevel_AttackSpeed", 0}},
    {UpgradeType::Health, {"UpgradeLevel_Health", 0}},
    {UpgradeType::HealthRegen, {"UpgradeLevel_HealthRegen", 0}},
    {UpgradeType::CriticalChance, {"UpgradeLevel_CriticalChance", 0}},
    {UpgradeType::CriticalDamage, {"UpgradeLevel_CriticalDamage", 0}},
    {UpgradeType::ArcherRange, {"UpgradeLevel_ArcherRange", 0}},
}};

// The key of a row's level; none for a type without a row.
constexpr const MyGame::SaveKey<int>* LevelKey(UpgradeType type) {
    for (const Entry& e : Levels)
        if (e.type == type) return &e.level;
    return nullptr;
}

}  // namespace UpgradeSaveKeys
