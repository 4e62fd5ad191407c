/*
 * Stops a released trail's emission, waits for its points to fade, then clears it and returns the
 * object to the pool. Enabling clears old points and emits again, so a reused trail draws no
 * streak from its last place.
 */
#include "combat/feedback/TrailFader.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/TrailRenderer.h"

void TrailFader::Awake() {
    if (!tr) tr = GetComponent<engine::TrailRenderer>();
}

void TrailFader::OnEnable() {
    if (engine::TrailRenderer* trail = tr.get()) {
        trail->Clear();
        trail->emitting = true;
    }
}

void TrailFader::OnDisable() {
    if (engine::TrailRenderer* trail = tr.get()) trail->emitting = false;
    routine.reset();
}

void TrailFader::OnCloned(const engine::CloneMap& map) {
    tr = map.Map(tr);
    routine.reset();
}

void TrailFader::BeginFadeAndReturn(float overrideExtra) {
    if (routine.Running()) StopRoutine(routine);
    if (!isActiveAndEnabled()) return;
    float extra = overrideExtra >= 0.0f ? overrideExtra : extraDelay;
    routine = StartRoutine(FadeAndReturn(extra));
}

engine::Routine TrailFader::FadeAndReturn(float extra) {
    engine::TrailRenderer* trail = tr.get();
    if (trail) trail->emitting = false;
    // A point lifetime of 0.5 plus an extra of 0.3 waits 0.8 seconds.
    float wait = std::max(0.0f, trail ? trail->time : 0.0f) + extra;
    if (useUnscaledTime) co_await engine::WaitForSecondsRealtime(wait);
    else co_await engine::WaitForSeconds(wait);
    // The trail is fetched again because it may have gone during the wait.
    if (engine::TrailRenderer* t = tr.get()) t->Clear();
    routine.reset();
    if (PoolManager* pools = PoolManager::Instance) pools->ReturnToPool(gameObject());
}
