#pragma once
// A pooled object with one trail: on release it leaves its parent, stops
// drawing new trail, and goes back to the pool once the trail has faded.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

class TrailPoolHelper : public engine::Behaviour<TrailPoolHelper> {
public:
    bool returnDelayUnscaled = false;
    bool clearOnEnable = true;

    void DetachAndRelease(float delay);

    void Awake() override;
    void OnEnable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Ref<engine::TrailRenderer> _trail;
    engine::Ref<engine::ParticleSystem> _ps;
};
