#pragma once
// Carries an enemy's driven state onto its sprite and animator each frame:
// facing, sorting layer and order, animator flags "isDead" and "canAttack",
// and the playback speed.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine
class EnemyBody;

class EnemyPresentation : public engine::Behaviour<EnemyPresentation> {
public:
    void Awake() override;
    // Every spawn shows the sprite fully opaque again.
    void OnEnable() override;
    void LateUpdate() override;

private:
    engine::Ref<EnemyBody> enemy_;
    engine::Ref<engine::SpriteRenderer> sprite_;
    engine::Ref<engine::Animator> animator_;
};
