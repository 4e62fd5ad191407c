/*
 * Runs one despawn timer per effect; enabling and pool spawning both start it, so StartTimer first
 * stops the earlier one.
 */
#include "combat/feedback/SelfDestruct.h"

#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"

void SelfDestruct::StartTimer() {
    StopTimer();
    if (destroyAfterSeconds <= 0.0f) {
        DespawnNow();
        return;
    }
    if (isActiveAndEnabled()) _despawnRoutine = StartRoutine(DespawnAfter(destroyAfterSeconds));
}

void SelfDestruct::StopTimer() {
    if (_despawnRoutine.Running()) StopRoutine(_despawnRoutine);
    _despawnRoutine.reset();
}

engine::Routine SelfDestruct::DespawnAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Despawning can call back into StopTimer, which must not find and stop the routine running
    // here.
    _despawnRoutine.reset();
    DespawnNow();
}

void SelfDestruct::DespawnNow() {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    PoolManager* pools = PoolManager::Instance;
    if (pools && GetComponent<PooledId>()) pools->Despawn(gameObject());
    else engine::Destroy(gameObject());
}
