// The bonus goblin: a roll every few seconds of game time, a chance that grows while
// no goblin shows up, and the placing at one end of its lane.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "run/EnemySpawnerBody.h"
#include "run/GoblinMovement.h"

void EnemySpawnerBody::SpawnGoblin() {
    if (!goblinPrefab) return;  // the chance keeps growing: nothing was placed
    const float x = engine::Random::value() > 0.5f ? -GoblinMovement::XEdge : GoblinMovement::XEdge;
    engine::GameObject* goblin = SpawnViaPool(goblinPrefab.get(), {x, GoblinMovement::LaneY, 0}, world.get());
    if (!goblin) return;
    if (auto* movement = goblin->GetComponent<GoblinMovement>()) movement->ResetForSpawn(true);
}

void EnemySpawnerBody::StartBonusGoblinRoutine() {
    StopRoutine(goblinSpawnCoroutine);
    currentGoblinSpawnChance = goblinSpawnChance;
    goblinSpawnCoroutine = StartRoutine(GoblinSpawnRoutine());
}

// Worlds 1 and 2 always show one at the start of wave 3.
void EnemySpawnerBody::SpawnBonusGoblin() { SpawnGoblin(); }

engine::Routine EnemySpawnerBody::GoblinSpawnRoutine() {
    goblinTimeSinceLastChanceIncrease = 0;
    for (;;) {
        co_await engine::WaitForSeconds(goblinCheckInterval);
        if (!RollGoblin()) break;
    }
    goblinSpawnCoroutine = {};
}

bool EnemySpawnerBody::RollGoblin() {
    if (isPrestigeBoost || prestigeSuspended) {
        ResetGoblinSpawnProgress();
        return true;
    }
    // Between a castle death and its recovery there is no roll; the routine carries on,
    // so goblins come back with the run.
    if (gameOver) return true;
    const float r = engine::Random::value();
    if (r < currentGoblinSpawnChance && !bossTimerActive) {
        SpawnGoblin();
        // Without a goblin template nothing came, and the chance keeps growing.
        if (goblinPrefab) {
            ResetGoblinSpawnProgress();
            return true;
        }
    }
    goblinTimeSinceLastChanceIncrease += goblinCheckInterval;
    if (goblinTimeSinceLastChanceIncrease >= goblinChanceIncreaseInterval) {
        currentGoblinSpawnChance = std::clamp(currentGoblinSpawnChance + goblinSpawnChance, 0.0f, 1.0f);
        goblinTimeSinceLastChanceIncrease = 0;
    }
    return true;
}
