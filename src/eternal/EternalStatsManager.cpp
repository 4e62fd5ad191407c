#include "eternal/EternalStatsManager.h"

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "EternalStatsManager.Reset",
                              [] { EternalStatsManager::Instance = nullptr; });
}

float EternalStatsManager::GetStatValue(std::string_view statId) const {
    if (EnemyMovement::IsEternalWaveActive()) return 0.0f;
    auto it = statValues.find(std::string(statId));
    return it == statValues.end() ? 0.0f : it->second;
}

void EternalStatsManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void EternalStatsManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
