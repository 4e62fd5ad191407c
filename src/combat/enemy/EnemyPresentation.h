#pragma once
// An enemy's sprite starts every spawn fully opaque (a death fades it out).
// The enemy sets its sprite renderer and animator itself, in the frame it
// decides: they are the only record of its facing, sorting and animation state.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SpriteRenderer;
}  // namespace engine

class EnemyPresentation : public engine::Behaviour<EnemyPresentation> {
public:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Ref<engine::SpriteRenderer> sprite_;
};
