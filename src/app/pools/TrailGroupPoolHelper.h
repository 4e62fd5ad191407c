#pragma once
// A pooled object with several trails and particle systems: on release it is
// detached into the world so its trails fade where they are (moving with the
// shaken field), then cleared and handed to the caller's return action.
// Only a later release cancels an earlier one still waiting.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
class TrailRenderer;
class Transform;
}  // namespace engine

class TrailGroupPoolHelper : public engine::Behaviour<TrailGroupPoolHelper> {
public:
    bool includeInactiveChildren = true;

    void ResetAndStart();
    void DetachAndRelease(float extraDelay, std::function<void()> onReleased, bool unscaledTime);

    // Longest time a trail or particle of this object may still show.
    float MaxFadeWait() {
        EnsureCache();
        return _maxFadeWait;
    }
    int ReleaseVersion() const { return _releaseVersion; }
    // Where a released object waits: the field's world root, else the shaken world, else the scene top.
    static engine::Transform* DetachParent() { return detachParent ? detachParent() : nullptr; }
    // Filled by the "RunHooks" scene part (src/run/RunHooksScenePart.cpp), which knows the field.
    static inline engine::Transform* (*detachParent)() = nullptr;

    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void EnsureCache();
    void StopEmitting();
    void ClearAll();

    std::vector<engine::Ref<engine::TrailRenderer>> _trails;
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    float _maxFadeWait = 0;
    int _releaseVersion = 0;
};
