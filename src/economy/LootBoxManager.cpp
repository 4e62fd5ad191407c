#include "economy/LootBoxManager.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
const MyGame::SaveTable<> saves("LootBoxManager", {LootBoxManager::SpecialEnemyOpenStreakKey});
}  // namespace

void LootBoxManager::SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier) {
    if (static_cast<int>(chests.size()) >= MaxLiveChests) chests.erase(chests.begin());
    chests.push_back({position, tier});
}

void LootBoxManager::RefundSpecialEnemySpawn(int previousOpenStreak) {
    if (SaveSlotManager::IsSlotTransitioning() || SaveSlotManager::AreWritesSuppressed()) return;
    specialEnemyOpenStreak = std::max(0, previousOpenStreak);
    specialEnemySpawnsToday = std::clamp(specialEnemySpawnsToday - 1, 0, std::max(0, maxSpecialEnemySpawnsPerDay));
    MyGame::PPAdapter::SetInt(SpecialEnemyOpenStreakKey, specialEnemyOpenStreak);
    MyGame::PPAdapter::Save();
}

void LootBoxManager::Awake() {
    if (!ClaimInstance()) return;
}

void LootBoxManager::OnDestroy() {
    ReleaseInstance();
}
