#include "economy/LootBoxManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "LootBoxManager.Reset",
                              [] { LootBoxManager::Instance = nullptr; });
}

void LootBoxManager::SpawnLootBox(engine::Vector3 position, LootBox::LootBoxTier tier) {
    if (static_cast<int>(chests.size()) >= MaxLiveChests) chests.erase(chests.begin());
    chests.push_back({position, tier});
}

void LootBoxManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void LootBoxManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
