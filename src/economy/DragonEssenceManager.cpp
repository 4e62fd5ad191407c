#include "economy/DragonEssenceManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "DragonEssenceManager.Reset",
                              [] { DragonEssenceManager::Instance = nullptr; });
}

void DragonEssenceManager::Add(int amount) {
    dragonEssence += amount;
    OnDragonEssenceChanged.Raise(dragonEssence);
}

void DragonEssenceManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void DragonEssenceManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
