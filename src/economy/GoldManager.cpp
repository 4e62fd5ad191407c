#include "economy/GoldManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/math/Mathf.h"
#include "eternal/EternalRunModifierService.h"
#include "run/EnemySpawner.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "GoldManager.Reset",
                              [] { GoldManager::Instance = nullptr; });

engine::BigDouble Times(const engine::BigDouble& amount, float factor) {
    float f = std::max(0.0f, factor);
    return engine::Mathf::Approximately(f, 1.0f) ? amount : amount * static_cast<double>(f);
}
}  // namespace

int GoldManager::CurrentWorld() const {
    return EnemySpawner::Instance ? std::max(1, EnemySpawner::Instance->worldNumber) : 1;
}

engine::BigDouble GoldManager::GetWorldGoldBase(int world) const {
    return world <= turboWorlds ? engine::BigDouble(turboFactor) : engine::BigDouble::One;
}

engine::BigDouble GoldManager::AddGold(bool isBoss, bool isGoblin, bool isEventEnemy, bool isEventGoblin,
                                       float enemyTypeMultiplier) {
    engine::BigDouble amount;
    if (isEventEnemy && isEventGoblin) {
        amount = GetGoldPerMinute() * static_cast<double>(eventGoblinGoldMinutes);
    } else if (isGoblin && !isBoss && !isEventEnemy) {
        amount = GetGoldPerMinute() * static_cast<double>(goblinGoldMultiplier * std::max(0.0f, goblinGoldMinutes));
    } else {
        int w = CurrentWorld();
        double k = isEventEnemy ? 50.0 * w : (isBoss ? 2.0 * w : 1.0);
        amount = GetWorldGoldBase(w) * engine::BigDouble::Pow(engine::BigDouble(goldGrowthFactor), w - 1) * k *
                 static_cast<double>(goldBonusMultiplier);
    }
    amount = Times(amount, enemyTypeMultiplier);
    amount = Times(amount, EternalRunModifierService::GetGoldRewardMultiplier());
    currentGold += amount;
    OnGoldChanged.Raise(currentGold);
    return amount;
}

void GoldManager::ShowGoldGain(const engine::BigDouble&, engine::Vector3) { ++goldGainTextsShown; }

int GoldManager::GetExpectedWaveEnemyCount(int world, int wave) const {
    int base = EnemySpawner::Instance ? EnemySpawner::Instance->baseEnemies : fallbackBaseEnemiesForGpm;
    int n = std::max(1, base + std::max(world, 1));
    double factor = wave == 1 ? 0.25 : wave == 2 ? 0.5 : wave == 3 ? 0.75 : 1.0;
    int c = static_cast<int>(std::ceil(n * factor));
    if (wave <= 3) return std::max(c, 5);
    if (wave == 4) return world / 10 + std::max(0, c - 4 * (world / 10));
    return c;
}

float GoldManager::GetExpectedWorldDurationSeconds(int killsPerWorld) const {
    const EnemySpawner* run = EnemySpawner::Instance;
    float spacing = run ? std::max(0.01f, run->betweenEnemies) : 0.5f;
    float gaps = 4.0f * (run ? std::max(0.0f, run->waveInterval) : 12.0f);
    return std::max(1.0f, spacing * static_cast<float>(killsPerWorld) + gaps + estimatedBossFightSecondsForGpm);
}

engine::BigDouble GoldManager::GetGoldPerMinute() const {
    if (!EnemySpawner::Instance)
        return baseGoldReward * static_cast<double>(goldBonusMultiplier) *
               static_cast<double>(fallbackWavesPerMinute * static_cast<float>(fallbackBaseEnemiesForGpm + 1));
    int w = std::max(1, EnemySpawner::Instance->worldNumber);
    int kills = 0;
    for (int wave = 1; wave <= 4; ++wave) kills += GetExpectedWaveEnemyCount(w, wave);
    kills = std::max(1, kills);
    double t = GetExpectedWorldDurationSeconds(kills);
    engine::BigDouble perKill = GetWorldGoldBase(w) * engine::BigDouble::Pow(engine::BigDouble(goldGrowthFactor), w - 1) *
                                static_cast<double>(goldBonusMultiplier);
    engine::BigDouble boss = perKill * (2.0 * w);
    return perKill * (60.0 / t * kills) + boss * (60.0 / t);
}

void GoldManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void GoldManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
