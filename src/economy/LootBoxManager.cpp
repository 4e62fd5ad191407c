/*
 * Keeps the list of live chests, oldest first, and sets a tinted one on the field when a template
 * is given. A spawn first sweeps out chests that left the field, then makes room at the front,
 * then appends. The thief's counters live here too, and a refund writes the streak back to the
 * save.
 */
#include "economy/LootBoxManager.h"

#include <algorithm>

#include "app/pools/PoolUtils.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/render/SpriteRenderer.h"

namespace {
const MyGame::SaveTable<> saves("LootBoxManager", {LootBoxManager::SpecialEnemyOpenStreakKey});
}  // namespace

void LootBoxManager::SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier) {
    // Opened chests have left the field; of the rest, the oldest makes room.
    std::erase_if(chests, [](const PlacedChest& c) {
        // A chest that is only counted has onField false, so the sweep keeps it and it leaves as
        // the oldest.
        return c.onField && (!c.object || !c.object->activeInHierarchy());
    });
    if (static_cast<int>(chests.size()) >= MaxLiveChests) {
        if (chests.front().object) PoolUtils::DespawnOrDestroy(chests.front().object.get());
        chests.erase(chests.begin());
    }
    engine::GameObject* object = nullptr;
    if (chestPrefab) {
        object = PoolUtils::Spawn(chestPrefab.get(), position, 0.0f, nullptr);
        if (object) {
            if (auto* box = object->GetComponent<LootBox>()) box->tier = tier;
            if (auto* look = object->GetComponentInChildren<engine::SpriteRenderer>(true))
                look->color = tier == LootBox::LootBoxTier::Gold ? goldTint : silverTint;
        }
    }
    chests.push_back({position, tier, object, object != nullptr});
}

void LootBoxManager::RefundSpecialEnemySpawn(int previousOpenStreak) {
    if (SaveSlotManager::IsSlotTransitioning() || SaveSlotManager::AreWritesSuppressed()) return;
    specialEnemyOpenStreak = std::max(0, previousOpenStreak);
    // With a cap of 3, two appearances become one and zero stays zero; the inner max keeps the
    // upper bound from falling below the lower, as std::clamp requires.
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
