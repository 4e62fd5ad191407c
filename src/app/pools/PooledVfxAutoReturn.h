#pragma once
// A pooled one-shot particle effect that goes back to its pool by itself
// once its particle system has stopped and its last particle is gone.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
}

class PooledVfxAutoReturn : public engine::Behaviour<PooledVfxAutoReturn> {
public:
    engine::Ref<engine::ParticleSystem> ps;  // found on wake when empty
    bool playOnEnable = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void OnSystemStopped();
    engine::Subscription stoppedSub_;
};
