#pragma once
// A pooled tap effect at every touch that begins, drawn on a screen-space
// canvas. The effect returns itself to its pool (e.g. PooledVfxAutoReturn).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
}  // namespace engine

class TouchParticleSpawner : public engine::Behaviour<TouchParticleSpawner> {
public:
    engine::Ref<engine::GameObject> particlePrefab;
    engine::Ref<engine::Canvas> overlayCanvas;
    std::string poolTag = "TapVFX";

    void SpawnParticleAtScreenPosition(engine::Vector2 screenPos);

    void Awake() override;
    void Update() override;
    // Update only answers taps with a ripple.
    unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Ref<engine::RectTransform> parentRectTransform;
};
