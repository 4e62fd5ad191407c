/*
 * Runs a pooled trail through its cycle: the components are looked up on waking, leftovers are
 * wiped on enabling, and a release detaches on the next frame and returns the object after a
 * delay. Both deferred steps hold the helper through a Ref and do nothing once it is gone.
 */
#include "app/pools/TrailPoolHelper.h"

#include "app/boot/SafeRoutineRunner.h"
#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

void TrailPoolHelper::OnCloned(const engine::CloneMap& map) {
    _trail = map.Map(_trail);
    _ps = map.Map(_ps);
}

void TrailPoolHelper::Awake() {
    _trail = GetComponent<engine::TrailRenderer>();
    _ps = GetComponent<engine::ParticleSystem>();
}

void TrailPoolHelper::OnEnable() {
    if (!clearOnEnable) return;
    if (auto* trail = _trail.get()) {
        trail->Clear();
        trail->emitting = true;
    }
    if (auto* ps = _ps.get()) {
        ps->Clear(true);
        ps->Play(true);
    }
}

void TrailPoolHelper::DetachAndRelease(float delay) {
    engine::Ref<TrailPoolHelper> self(this);
    // Read here, so a change of the setting before the next frame does not affect this release.
    const bool unscaled = returnDelayUnscaled;
    SafeRoutineRunner::CallNextFrame([self, delay, unscaled] {
        TrailPoolHelper* h = self.get();
        if (!h) return;
        h->transform().SetParent(nullptr, true);
        if (auto* trail = h->_trail.get()) trail->emitting = false;
        if (auto* ps = h->_ps.get()) ps->Stop(true, engine::StopBehavior::StopEmitting);
        SafeRoutineRunner::Delay(
            delay,
            [self] {
                TrailPoolHelper* helper = self.get();
                if (!helper) return;
                // With no pool to go back to, the detached object is destroyed instead of staying
                // in the scene.
                if (!PoolManager::Instance) {
                    engine::Destroy(helper->gameObject());
                    return;
                }
                if (auto* trail = helper->_trail.get()) trail->Clear();
                if (auto* ps = helper->_ps.get()) ps->Clear(true);
                PoolManager::Instance->ReturnToPool(helper->gameObject());
            },
            unscaled);
    });
}
