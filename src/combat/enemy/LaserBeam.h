#pragma once
// A purely visual tether from its object to the castle: a line from here to
// the castle and a stream of particles along it. It deals no damage. Without a
// castle it shows nothing; without particles it draws only the line.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class LineRenderer;
class ParticleSystem;
}  // namespace engine

class LaserBeam : public engine::Behaviour<LaserBeam> {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::ParticleSystem> lightningParticles;

    void Start() override;
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;
};
