#pragma once
// Sends a short-lived effect back to its pool (or destroys it when it is not
// pooled) a fixed time after it appears.
#include "app/pools/PoolManager.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class SelfDestruct : public engine::Behaviour<SelfDestruct>, public PoolManager::IPoolable {
public:
    float destroyAfterSeconds = 0.6f;  // game time
    engine::RoutineHandle _despawnRoutine;

    void StartTimer();
    void StopTimer();
    void DespawnNow();

    void OnSpawnedFromPool() override { StartTimer(); }
    void OnDespawnedToPool() override { StopTimer(); }
    void OnEnable() override { StartTimer(); }
    void OnDisable() override { StopTimer(); }
    void OnCloned(const engine::CloneMap&) override { _despawnRoutine.reset(); }

private:
    engine::Routine DespawnAfter(float seconds);
};
