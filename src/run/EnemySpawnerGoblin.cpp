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
    StopRoutine(goblin.Routine());
    goblin.BeginFromBase();
    goblin.Routine() = StartRoutine(GoblinSpawnRoutine());
}

// Worlds 1 and 2 always show one at the start of wave 3.
void EnemySpawnerBody::SpawnBonusGoblin() { SpawnGoblin(); }

engine::Routine EnemySpawnerBody::GoblinSpawnRoutine() {
    goblin.ClearSinceIncrease();
    for (;;) {
        co_await engine::WaitForSeconds(goblinCheckInterval);
        if (!RollGoblin()) break;
    }
    goblin.Routine() = {};
}

bool EnemySpawnerBody::RollGoblin() {
    if (isPrestigeBoost || prestigeSuspended) {
        goblin.StartOver();
        return true;
    }
    // Between a castle death and its recovery there is no roll; the routine carries on,
    // so goblins come back with the run.
    if (gameOver) return true;
    const float r = engine::Random::value();
    if (goblin.Due(r) && !bossTimerActive) {
        SpawnGoblin();
        // Without a goblin template nothing came, and the chance keeps growing.
        if (goblinPrefab) {
            goblin.StartOver();
            return true;
        }
    }
    goblin.NoteMissedRoll(goblinCheckInterval, goblinChanceIncreaseInterval);
    return true;
}
