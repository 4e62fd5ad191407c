/*
 * Plays the particle system when the object is enabled and sends the object back once the system
 * reports that it has stopped. The subscription lasts from OnEnable to OnDisable.
 */
#include "app/pools/PooledVfxAutoReturn.h"

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

// Points a clone at the particle system among its own parts instead of the template's.
void PooledVfxAutoReturn::OnCloned(const engine::CloneMap& map) { ps = map.Map(ps); }

void PooledVfxAutoReturn::Awake() {
    if (!ps) ps = GetComponent<engine::ParticleSystem>();
    if (!ps) ps = GetComponentInChildren<engine::ParticleSystem>(true);
    if (!ps) return;
    // A looping system never stops, so it would never come back.
    ps->main.loop = false;
}

void PooledVfxAutoReturn::OnEnable() {
    engine::ParticleSystem* system = ps.get();
    if (!system) return;
    stoppedSub_ = system->stopped.Subscribe([this](engine::ParticleSystem*) { OnSystemStopped(); });
    system->Clear(true);
    if (playOnEnable) system->Play(true);
}

void PooledVfxAutoReturn::OnDisable() {
    // Dropped before the Stop below, so that stopping the system here cannot call OnSystemStopped
    // and return the object a second time.
    stoppedSub_.Reset();
    if (engine::ParticleSystem* system = ps.get()) {
        system->Stop(true, engine::StopBehavior::StopEmittingAndClear);
        system->Clear(true);
    }
}

void PooledVfxAutoReturn::OnSystemStopped() {
    if (PoolManager::Instance && !PoolManager::IsShuttingDown)
        PoolManager::Instance->ReturnToPool(gameObject());
    else
        engine::Destroy(gameObject());
}
