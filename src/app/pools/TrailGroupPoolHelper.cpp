/*
 * Handles all trails and particle systems below an object as one group: start, stop, clear, or let
 * them fade out before release. EnsureCache collects them once, along with the longest time any of
 * them needs to fade. DetachAndRelease uses that time to wait between stopping emission and
 * telling the caller that the object is free.
 */
#include "app/pools/TrailGroupPoolHelper.h"

#include <algorithm>

#include "app/boot/SafeRoutineRunner.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

void TrailGroupPoolHelper::OnCloned(const engine::CloneMap& map) {
    for (auto& t : _trails) t = map.Map(t);
    for (auto& p : _particles) p = map.Map(p);
}

void TrailGroupPoolHelper::Awake() { EnsureCache(); }

void TrailGroupPoolHelper::EnsureCache() {
    // Children added after a successful search are not picked up. A group found empty is searched
    // again on the next call.
    if (!_trails.empty() || !_particles.empty()) return;
    for (auto* t : gameObject()->GetComponentsInChildren<engine::TrailRenderer>(includeInactiveChildren))
        _trails.emplace_back(t);
    for (auto* p : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(includeInactiveChildren))
        _particles.emplace_back(p);
    _maxFadeWait = 0;
    for (auto& t : _trails) _maxFadeWait = std::max(_maxFadeWait, std::max(0.0f, t->time));
    // Example: a trail time of 0.5 and a system with duration 1 and longest lifetime 2 give a wait
    // of 3.
    for (auto& p : _particles) _maxFadeWait = std::max(_maxFadeWait, p->main.duration + p->main.startLifetime.max);
}

void TrailGroupPoolHelper::ResetAndStart() {
    EnsureCache();
    for (auto& ref : _trails)
        if (auto* t = ref.get()) {
            t->Clear();
            t->emitting = true;
        }
    for (auto& ref : _particles)
        if (auto* p = ref.get()) {
            p->Clear(true);
            p->Play(true);
        }
}

void TrailGroupPoolHelper::StopEmitting() {
    for (auto& ref : _trails)
        if (auto* t = ref.get()) t->emitting = false;
    for (auto& ref : _particles)
        if (auto* p = ref.get()) p->Stop(true, engine::StopBehavior::StopEmitting);  // living particles finish
}

void TrailGroupPoolHelper::ClearAll() {
    for (auto& ref : _trails)
        if (auto* t = ref.get()) t->Clear();
    for (auto& ref : _particles)
        if (auto* p = ref.get()) p->Clear(true);
}

void TrailGroupPoolHelper::DetachAndRelease(float extraDelay, std::function<void()> onReleased, bool unscaledTime) {
    EnsureCache();
    // Each call takes a new number, and both deferred steps compare theirs with the latest. A
    // second call thus cancels the first one's remaining steps, including its onReleased.
    const int version = ++_releaseVersion;
    const float wait = std::max(0.0f, std::max(0.0f, extraDelay) + _maxFadeWait);
    engine::Ref<TrailGroupPoolHelper> self(this);
    SafeRoutineRunner::CallNextFrame([self, version, wait, unscaledTime, onReleased = std::move(onReleased)]() mutable {
        TrailGroupPoolHelper* h = self.get();
        // If the helper was destroyed meanwhile, the release ends here and onReleased is never
        // called.
        if (!h || h->_releaseVersion != version) return;
        h->transform().SetParent(DetachParent(), true);
        h->StopEmitting();
        SafeRoutineRunner::Delay(
            wait,
            [self, version, onReleased = std::move(onReleased)] {
                TrailGroupPoolHelper* helper = self.get();
                if (!helper || helper->_releaseVersion != version) return;
                helper->ClearAll();
                if (onReleased) onReleased();
            },
            unscaledTime);
    });
}
